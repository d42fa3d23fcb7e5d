#include "kelo/system/error_string.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <type_traits>

namespace {

// The system chooses its text: it comes as outside text, so every place that
// shows or logs it quotes it.
static_assert(std::is_same_v<decltype(kelo::platform::error_string(0)), kelo::outside_text>);
static_assert(std::is_same_v<decltype(kelo::platform::last_error_string()), kelo::outside_text>);

TEST(error_string, starts_with_the_code_in_decimal_and_hexadecimal_then_the_system_text)
{
    EXPECT_EQ(kelo::platform::error_string(2).raw(), "err=2 (0x2) No such file or directory");
    EXPECT_EQ(kelo::platform::error_string(EACCES).raw(), "err=13 (0xD) Permission denied");
    errno = ENOTDIR;
    EXPECT_EQ(kelo::platform::last_error_string().raw(), "err=20 (0x14) Not a directory");
    EXPECT_EQ(kelo::platform::error_string(EACCES).bound(), kelo::outside_bound::name);
}

}  // namespace
