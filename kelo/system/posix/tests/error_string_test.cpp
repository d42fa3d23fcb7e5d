#include "kelo/system/error_string.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(error_string, starts_with_the_code_in_decimal_and_hexadecimal_then_the_system_text)
{
    EXPECT_EQ(kelo::platform::error_string(2), "err=2 (0x2) No such file or directory");
    EXPECT_EQ(kelo::platform::error_string(EACCES), "err=13 (0xD) Permission denied");
    errno = ENOTDIR;
    EXPECT_EQ(kelo::platform::last_error_string(), "err=20 (0x14) Not a directory");
}

}  // namespace
