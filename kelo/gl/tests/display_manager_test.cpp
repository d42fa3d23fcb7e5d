/*
 * Checks how display rectangles become screens and how a wide screen is split into parts by its
 * aspect ratio. Two tests hand fill a made-up list and so need no monitor; the last one lets the
 * manager find the real display and skips when there is none.
 */
#include "kelo/gl/display_manager.h"
#include "kelo/gl/tests/support/gl_test_window.h"

#include <gtest/gtest.h>

namespace {

using kelo::gl::display_manager;
using kelo::gl::display_modes;
using kelo::gl::platform::display_info;

// Makes the monitor rectangle equal to the display's own, as for a display that fills its monitor.
display_info display(int x, int y, int width, int height)
{
    display_info info;
    info.x = x;
    info.y = y;
    info.width = width;
    info.height = height;
    info.monitor_left = x;
    info.monitor_top = y;
    info.monitor_width = width;
    info.monitor_height = height;
    return info;
}

TEST(display_manager, spanned_displays_split_into_parts_of_a_common_ratio)
{
    struct case_ {
        int width;
        int height;
        int kind;
        std::size_t parts;
        std::uint32_t part_width;
    };
    // A part's width is the display's divided by the number of parts: 3840 / 1080 is 3.56, giving
    // two parts of 3840 / 2 = 1920. A ratio that fits no rule, or a height of 0, leaves one part
    // of full width and kind 0.
    const case_ cases[] = {
        {3840, 1080, 1, 2, 1920},  // 3.56: two 16:9 monitors
        {5760, 1080, 2, 3, 1920},  // 5.33: three
        {7680, 1080, 4, 4, 1920},  // 7.11: four
        {1920, 1080, 0, 1, 1920},  // 16:9 itself
        {1920, 1200, 0, 1, 1920},  // 1.6
        {1280, 1024, 0, 1, 1280},  // 1.25, the lower bound
        {1024, 768, 0, 1, 1024},   // 4:3, the upper bound of the first range
        {2560, 1080, 0, 1, 2560},  // 2.37 fits no rule
        {2560, 800, 1, 2, 1280},   // 3.2: two 16:10
        {1000, 1000, 0, 1, 1000},  // square fits no rule
        {1920, 0, 0, 1, 1920},     // no height
    };
    for (const auto& c : cases) {
        display_modes list;
        // The position 100, 50 is nonzero so that a part left at 0 would show up.
        display_manager::fill(list, {display(100, 50, c.width, c.height)});
        ASSERT_EQ(list.screens.size(), 1u) << c.width << "x" << c.height;
        const auto& screen = list.screens[0];
        EXPECT_EQ(screen.split_kind, c.kind) << c.width << "x" << c.height;
        ASSERT_EQ(screen.parts.size(), c.parts) << c.width << "x" << c.height;
        for (const auto& part : screen.parts) {
            EXPECT_EQ(part.width, c.part_width) << c.width << "x" << c.height;
            EXPECT_EQ(part.height, static_cast<std::uint32_t>(c.height));
            // Every part carries the display's own position and monitor rectangle.
            EXPECT_EQ(part.x, 100);
            EXPECT_EQ(part.y, 50);
            EXPECT_EQ(part.monitor_left, 100);
            EXPECT_EQ(part.monitor_width, c.width);
        }
    }
}

TEST(display_manager, a_new_list_holds_one_1024_by_768_screen_and_filling_replaces_it)
{
    display_modes list;
    ASSERT_EQ(list.screens.size(), 1u);
    EXPECT_EQ(list.screens[0].split_kind, 0);
    ASSERT_EQ(list.screens[0].parts.size(), 1u);
    EXPECT_EQ(list.screens[0].parts[0].width, 1024u);
    EXPECT_EQ(list.screens[0].parts[0].height, 768u);
    EXPECT_EQ(list.screens[0].parts[0].monitor_height, 768);

    display_manager::fill(list, {display(0, 0, 1920, 1080), display(1920, 0, 3840, 1080)});
    ASSERT_EQ(list.screens.size(), 2u);
    EXPECT_EQ(list.screens[1].parts.size(), 2u);
    // The second part keeps the display's x of 1920; it isn't moved on to 1920 + 1920 = 3840.
    EXPECT_EQ(list.screens[1].parts[1].x, 1920);

    // An empty list leaves no screen at all; the initial 1024 by 768 one doesn't come back.
    display_manager::fill(list, {});
    EXPECT_TRUE(list.screens.empty());
}

TEST(display_manager, the_virtual_screen_is_listed_as_one_display)
{
    std::string reason;
    if (!kelo::test::display_available(&reason))
        GTEST_SKIP() << reason;
    display_modes list;
    display_manager::instance()->fill(list);
    ASSERT_EQ(list.screens.size(), 1u);
    ASSERT_FALSE(list.screens[0].parts.empty());
    const auto& part = list.screens[0].parts[0];
    EXPECT_GT(part.width, 0u);
    EXPECT_GT(part.height, 0u);
    EXPECT_EQ(part.x, 0);
    EXPECT_EQ(part.y, 0);
}

}  // namespace
