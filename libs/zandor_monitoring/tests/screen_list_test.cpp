/*
 * Checks how usable_screens cuts each screen down to the part that the work areas leave free. The
 * table runs from one screen to two, with areas that are absent, match one screen, span both or
 * miss them all.
 */
#include "libs/zandor_monitoring/screen_list.h"

#include <gtest/gtest.h>

namespace kelo::test {
namespace {

// A panel takes its strip off the screen it stands on, and off no other.
TEST(screen_list, each_screen_keeps_the_part_its_displays_work_area_leaves_to_windows)
{
    // Rectangles are x, y, width, height: the right screen covers x from 1920 to 3200 and is 56
    // shorter than the left.
    const window_rect left{0, 0, 1920, 1080};
    const window_rect right{1920, 0, 1280, 1024};
    struct case_ {
        const char* what;
        std::vector<window_rect> screens;
        std::vector<window_rect> work_areas;
        std::vector<window_rect> usable;
    };
    // An area spanning both screens is cut to each: a height of 1040 trims the left screen from
    // 1080, but leaves the right one whole at 1024. An area that touches no screen counts as none,
    // so the screen is not reduced to nothing.
    const case_ cases[] = {
        {"no work area known", {left}, {}, {left}},
        {"a work area of the whole screen", {left}, {left}, {left}},
        {"a panel along the foot", {left}, {{0, 0, 1920, 1040}}, {{0, 0, 1920, 1040}}},
        {"a panel along the top and one on the left", {left}, {{48, 30, 1872, 1050}}, {{48, 30, 1872, 1050}}},
        {"two screens, a panel on the second",
         {left, right},
         {left, {1920, 0, 1280, 984}},
         {left, {1920, 0, 1280, 984}}},
        {"one work area over both screens, as a desktop publishes it",
         {left, right},
         {{0, 0, 3200, 1040}},
         {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}}},
        {"a work area off every screen", {left}, {{5000, 0, 100, 100}}, {left}},
        {"halves of a spanned display, a panel along its foot",
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
         {{0, 0, 3840, 1040}},
         {{0, 0, 1920, 1040}, {1920, 0, 1920, 1040}}},
    };
    for (const case_& c : cases)
        EXPECT_EQ(usable_screens(c.screens, c.work_areas), c.usable) << c.what;
}

}  // namespace
}  // namespace kelo::test
