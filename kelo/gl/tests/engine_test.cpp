/*
 * Checks the engine's table of graphic states and then its drawing and state calls. The table
 * tests need no window and look at the returned enum and the log. The drawing tests share a
 * fixture that opens a 64 by 64 window and prepares a canvas; they draw shapes and read single
 * pixels back, picking points inside and just outside each shape, or ask GL for the state
 * directly.
 */
#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using kelo::gl::engine;
using kelo::test::gl_test_window;
using kelo::test::log_capture;
using kelo::test::read_pixel;
using kelo::test::rgba;

TEST(engine, graphic_states_translate_to_their_gl_enums)
{
    struct case_ {
        int state;
        std::uint32_t gl_enum;
    };
    const case_ cases[] = {
        {2, GL_BLEND},
        {3, GL_DEPTH_TEST},
        {4, GL_SCISSOR_TEST},
        {5, GL_LINE_SMOOTH},
        {6, GL_POLYGON_SMOOTH},
        {7, GL_POINT_SMOOTH},
        {8, GL_TEXTURE_2D},
        {9, GL_TEXTURE_RECTANGLE},
        {10, GL_POLYGON_OFFSET_LINE},
        {11, GL_MULTISAMPLE},
        {12, GL_CULL_FACE},
        {13, GL_LIGHTING},
        {14, GL_LINE_STIPPLE},
        {16, GL_CURRENT_COLOR},
        {17, GL_COLOR_CLEAR_VALUE},
        {18, GL_LINE_WIDTH},
        {19, GL_POINT_SIZE},
        {20, GL_POLYGON_MODE},
        {21, GL_LINE_STIPPLE_PATTERN},
        {22, GL_BLEND_SRC},
        {23, GL_BLEND_DST},
        {24, GL_VIEWPORT},
        {25, GL_TEXTURE_MIN_FILTER},
        {26, GL_TEXTURE_MAG_FILTER},
        {27, GL_NEAREST},
        {28, GL_LINEAR},
        {29, GL_DEPTH_FUNC},
        {30, GL_COLOR_WRITEMASK},
    };
    // The capture spans the whole loop, so a warning for any listed state fails the test.
    log_capture capture;
    for (const case_& c : cases)
        EXPECT_EQ(engine::translate_graphic_state_to_gl(c.state), c.gl_enum) << c.state;
    EXPECT_TRUE(capture.take().empty());
}

TEST(engine, a_state_outside_the_table_is_warned_about_and_gives_the_invalid_enum)
{
    // These are the numbers around the table: 0 and 1 lie below it, 15 is the gap between 14 and
    // 16, 31 is one past the end, and -4 is negative.
    for (int state : {0, 1, 15, 31, -4}) {
        log_capture capture;
        EXPECT_EQ(engine::translate_graphic_state_to_gl(state), static_cast<std::uint32_t>(GL_INVALID_ENUM));
        const auto messages = capture.take();
        ASSERT_EQ(messages.size(), 1u) << state;
        EXPECT_EQ(messages[0].message,
                  "engine::translate_graphic_state_to_gl() : graphic state not translated yet : " +
                      std::to_string(state));
        EXPECT_EQ(messages[0].level, kelo::log_level::warning);
        EXPECT_EQ(messages[0].module, "global.graphics");
    }
}

// The window is a member, so it exists before SetUp runs and is closed after each test.
class engine_drawing : public testing::Test {
protected:
    static constexpr int size = 64;
    void SetUp() override
    {
        // Without a window there is no context to prepare, so SetUp leaves early. Each test must
        // therefore begin with KELO_REQUIRE_GL_WINDOW before it touches GL.
        if (!window_.ready())
            return;
        kelo::test::prepare_canvas(size, size);
    }
    engine& gl_engine() { return *engine::instance(); }
    gl_test_window window_{size, size};
};

TEST_F(engine_drawing, a_rectangle_is_filled_in_the_current_colour_and_nothing_else_is)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    gl_engine().set_color(1.0f, 0.5f, 0.0f, 1.0f);
    // The arguments are x, y, width and height, so the rectangle covers x 8 to 24 and y 8 to 40.
    // Pixel (16, 24) is inside, (30, 24) is beyond its right edge and (16, 44) beyond its end in
    // y.
    gl_engine().draw_rect(8, 8, 16, 32);
    // 0.5 * 255 is 127.5, which may round either way, hence a comparison by nearness.
    EXPECT_TRUE(near_colour(read_pixel(16, 24), rgba{255, 128, 0, 255})) << read_pixel(16, 24);
    EXPECT_TRUE(near_colour(read_pixel(30, 24), rgba{0, 0, 0, 255})) << read_pixel(30, 24);
    EXPECT_TRUE(near_colour(read_pixel(16, 44), rgba{0, 0, 0, 255})) << read_pixel(16, 44);

    gl_engine().set_color(0, 0, 1, 1);
    // Unlike draw_rect, this takes two opposite corners: 40 to 56 both ways, with (48, 48) in the
    // middle.
    gl_engine().draw_box(40, 40, 56, 56);
    // The slanted side runs along x + y = 60: (42, 2) adds up to 44 and is inside, (58, 18) to 76
    // and is outside.
    gl_engine().draw_triangle(40, 0, 60, 0, 40, 20);
    EXPECT_TRUE(near_colour(read_pixel(48, 48), rgba{0, 0, 255, 255}));
    EXPECT_TRUE(near_colour(read_pixel(42, 2), rgba{0, 0, 255, 255}));
    EXPECT_TRUE(near_colour(read_pixel(58, 18), rgba{0, 0, 0, 255}));
}

TEST_F(engine_drawing, a_fan_fills_its_sector_and_a_fan_of_equal_angles_draws_nothing)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    gl_engine().set_color(1, 1, 1, 1);
    log_capture capture;
    // Equal start and end angles leave no sector, so one message is logged and the canvas stays
    // black.
    gl_engine().draw_fan(32, 32, 20, 10, 45, 45);
    EXPECT_EQ(capture.count_containing("draw_fan : a sector needs"), 1);
    EXPECT_TRUE(near_colour(read_pixel(40, 28), rgba{0, 0, 0, 255}));

    // 0 to 90 degrees with y pointing down: the quarter below and right of the
    // centre in these bottom-up pixel coordinates.
    gl_engine().draw_fan(32, 32, 20, 10, 0, 90);
    // The three pixels lie 8 across and 8 up or down from the centre, about 11.3 away, so only
    // their direction decides which one is filled.
    EXPECT_TRUE(near_colour(read_pixel(40, 24), rgba{255, 255, 255, 255})) << read_pixel(40, 24);
    EXPECT_TRUE(near_colour(read_pixel(40, 40), rgba{0, 0, 0, 255}));
    EXPECT_TRUE(near_colour(read_pixel(24, 24), rgba{0, 0, 0, 255}));
}

TEST_F(engine_drawing, push_ortho_draws_in_its_own_units_and_pop_ortho_restores_both_matrices)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    GLfloat projection_before[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_before);
    // The unit square now spans the canvas, so a rectangle from 0.5 with size 0.5 covers pixels 32
    // to 64 both ways: (48, 48) is in it and (16, 16) isn't.
    gl_engine().push_ortho(0, 1, 0, 1, -1, 1);
    gl_engine().set_color(0, 1, 0, 1);
    gl_engine().draw_rect(0.5f, 0.5f, 0.5f, 0.5f);
    gl_engine().pop_ortho();
    EXPECT_TRUE(near_colour(read_pixel(48, 48), rgba{0, 255, 0, 255}));
    EXPECT_TRUE(near_colour(read_pixel(16, 16), rgba{0, 0, 0, 255}));

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat projection_after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_after);
    // Exact equality holds because the saved matrix comes back as it was and isn't computed again.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projection_after[i], projection_before[i]) << i;
}

TEST_F(engine_drawing, the_state_setters_switch_gl_state)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    gl_engine().set_blend(true);
    gl_engine().set_depth_test(true);
    gl_engine().set_line_smooth(true);
    gl_engine().set_line_width(3.0f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
    // Switching off is checked too, since a setter that ignored its argument would pass the first
    // half.
    gl_engine().set_blend(false);
    gl_engine().set_depth_test(false);
    gl_engine().set_line_smooth(false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
}

}  // namespace
