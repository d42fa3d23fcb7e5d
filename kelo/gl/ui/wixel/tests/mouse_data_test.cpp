/*
 * Checks that the mouse_data constructor puts its arguments in the right fields, against an object
 * filled by hand.
 */
#include "kelo/gl/ui/wixel/mouse_data.h"

#include <gtest/gtest.h>

namespace kelo::wixel {
namespace {

TEST(mouse_data, constructor_stores_each_argument_in_its_field)
{
    const mouse_data m(1, 2, 3, 4, 0, 5, 77, "name", false, true, false, true);
    mouse_data expected;
    expected.x = 1;
    expected.y = 2;
    expected.width = 3;
    expected.height = 4;
    expected.button = 0;
    expected.action = 5;
    expected.item_id = 77;
    expected.name = "name";
    // The second and fourth flags are the ones passed as true, so they must land in these two
    // fields.
    expected.ctrl = true;
    expected.shift = true;
    EXPECT_EQ(m, expected);
}

}  // namespace
}  // namespace kelo::wixel
