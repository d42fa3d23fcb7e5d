/*
 * Checks the helpers that compute a widget's shapes and overlay strength as plain numbers, without
 * rendering. The shape writers fill a vertex array supplied by the caller, and build_rounded_end
 * also records on an owner item which ranges to draw and with which primitive. Its callers pass
 * the first free index and advance it by the returned count. The rectangle and alpha tests run
 * without the fixture, while those that build a test_item use it.
 */
#include "kelo/gl/ui/wixel/widget_look.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelo::wixel::widget_look {
namespace {

using widget_look_test = test::wixel_fixture;

// The arguments are left, top, width and height, so the far corner is 10 + 30 = 40 and 20 + 40 =
// 60. This corner order is what a triangle strip of four vertices needs to cover the rectangle.
TEST(widget_look, a_rectangle_is_top_left_bottom_left_top_right_bottom_right)
{
    gl::vertex_v2f quad[4];
    write_rectangle(quad, 10, 20, 30, 40);
    const float expected[4][2] = {{10, 20}, {10, 60}, {40, 20}, {40, 60}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].x, expected[i][0]) << i;
        EXPECT_EQ(quad[i].y, expected[i][1]) << i;
    }
    // The last argument insets each side: 10 + 2 = 12 on the left and 40 - 2 = 38 on the right.
    write_rectangle(quad, 10, 20, 30, 40, 2);
    EXPECT_EQ(quad[0].x, 12.0f);
    EXPECT_EQ(quad[0].y, 22.0f);
    EXPECT_EQ(quad[3].x, 38.0f);
    EXPECT_EQ(quad[3].y, 58.0f);

    gl::vertex_c4f_v2f coloured[4];
    write_rectangle(coloured, 0, 0, 1, 1, rgba{0.5, 0.25, 0.0, 1.0});
    EXPECT_EQ(coloured[3].r, 0.5f);
    EXPECT_EQ(coloured[3].g, 0.25f);
}

// Hover adds 0.25, and a press adds 0.25 only together with the focus. The 0.6 needs both the drop
// highlight and marks_drop; the highlight alone gives no overlay at all. The last argument scales
// the result, so hover at 0.5 is 0.125.
TEST(widget_look, the_overlay_alpha_follows_hover_press_focus_and_drop)
{
    struct case_ {
        overlay_state state;
        bool marks_drop;
        std::optional<float> alpha;
    };
    const case_ cases[] = {
        {{}, false, std::nullopt},
        {{true, false, false, false}, false, 0.25f},
        {{true, true, false, false}, false, 0.25f},  // pressed without the focus adds nothing
        {{true, true, true, false}, false, 0.5f},
        {{false, true, true, false}, false, 0.25f},
        {{true, true, true, true}, true, 0.6f},      // the drop term replaces the sum
        {{false, false, false, true}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overlay_alpha(c.state, c.marks_drop, 1.0f), c.alpha)
            << c.state.hover << c.state.pressed << c.state.focus << c.state.drop_highlight;
    }
    EXPECT_EQ(overlay_alpha({true, false, false, false}, false, 0.5f), 0.125f);
}

TEST_F(widget_look_test, the_rounded_end_writes_a_half_disc_and_a_rectangle)
{
    test::test_item owner("t", 1);
    std::vector<gl::vertex_c4f_v2f> vertices(120);
    const rgba red{1.0, 0.0, 0.0, 1.0};
    // The return value is the number of vertices written: 31 for the fan and 4 for the strip. The
    // fan goes round half a circle in 30 steps, so index 15 is its leftmost point, and the
    // rectangle begins at index 31.
    EXPECT_EQ(build_rounded_end(vertices, owner, red, 50, 20, 10, 50, 10, 30, 20, 0, 2), 35);
    // From the top of the circle through its leftmost point to its bottom.
    EXPECT_NEAR(vertices[0].x, 50.0f, 1e-4);
    EXPECT_NEAR(vertices[0].y, 10.0f, 1e-4);
    EXPECT_NEAR(vertices[15].x, 40.0f, 1e-4);
    EXPECT_NEAR(vertices[15].y, 20.0f, 1e-4);
    EXPECT_NEAR(vertices[30].x, 50.0f, 1e-4);
    EXPECT_NEAR(vertices[30].y, 30.0f, 1e-4);
    EXPECT_EQ(vertices[31].x, 50.0f);
    EXPECT_EQ(vertices[34].y, 30.0f);
    EXPECT_EQ(vertices[34].r, 1.0f);
    EXPECT_EQ(vertices[34].g, 0.0f);
    EXPECT_EQ(owner.get_vertex_group(2),
              (std::vector<draw_range>{{0, 31, triangle_fan}, {31, 4, triangle_strip}}));

    // The next shape starts at 35; radius 0 puts the fan on the centre.
    EXPECT_EQ(build_rounded_end(vertices, owner, red, 5, 6, 0, 0, 0, 1, 1, 35, 2), 35);
    for (int i = 35; i < 66; ++i) {
        EXPECT_EQ(vertices[static_cast<std::size_t>(i)].x, 5.0f);
        EXPECT_EQ(vertices[static_cast<std::size_t>(i)].y, 6.0f);
    }
    // Each call appends its two ranges to the group instead of replacing those already there.
    EXPECT_EQ(owner.get_vertex_group(2).size(), 4u);
}

// Starting at 10 the shape would need 10 + 35 = 45 places and the array has 40. It is refused as a
// whole: the count is 0 and the owner gets no draw range that would point at unwritten vertices.
TEST_F(widget_look_test, the_rounded_end_writes_nothing_past_the_array)
{
    test::test_item owner("t", 1);
    std::vector<gl::vertex_c4f_v2f> vertices(40);
    EXPECT_EQ(build_rounded_end(vertices, owner, white, 0, 0, 5, 0, 0, 1, 1, 10, 0), 0);
    EXPECT_EQ(owner.get_vertex_group_count(), 0u);
}

}  // namespace
}  // namespace kelo::wixel::widget_look
