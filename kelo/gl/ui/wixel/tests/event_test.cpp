#include "kelo/gl/ui/wixel/event.h"

#include <gtest/gtest.h>

namespace kelo::wixel {
namespace {

TEST(event, placeholder) { EXPECT_EQ(event().id, -1); }

}  // namespace
}  // namespace kelo::wixel
