#include "kelo/gl/ui/wixel/color_picker.h"
#include "kelo/gl/ui/wixel/pan_zoom_slider.h"
#include "kelo/gl/ui/wixel/slider.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

namespace kelo::wixel {
namespace {

// Drawn under Xvfb into a 64 x 64 window, without fragment programs.
class slider_draw_test : public test::wixel_fixture {
protected:
    static constexpr int size = 64;

    void SetUp() override
    {
        test::wixel_fixture::SetUp();
        if (!window_.ready())
            return;
        kelo::test::prepare_canvas(size, size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, size, size, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    kelo::test::rgba at(int x, int y) { return kelo::test::read_pixel(x, size - 1 - y); }

    kelo::test::gl_test_window window_{size, size};
};

TEST_F(slider_draw_test, bar_fills_in_proportion_to_the_value)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    slider s("", 1, 0.5, 0.0, 1.0);
    s.set_show_value(false);
    s.set_size(40, 14);
    s.draw({2, 2}, 1.0f);
    glFinish();
    // Fill 19 pixels from x 3 in grey 0.32; the rest of the track 0.1176; a black edge.
    EXPECT_TRUE(kelo::test::near_colour(at(10, 8), {82, 82, 82, 255})) << at(10, 8);
    EXPECT_TRUE(kelo::test::near_colour(at(30, 8), {30, 30, 30, 255})) << at(30, 8);
    EXPECT_TRUE(kelo::test::near_colour(at(2, 8), {0, 0, 0, 255})) << at(2, 8);
}

TEST_F(slider_draw_test, a_vertical_scroll_bar_runs_down)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    std::unique_ptr<slider> bar = make_scroll_bar_slider(true);
    bar->set_size(60, 10);
    bar->draw({2, 2}, 1.0f);
    glFinish();
    // Buttons of 15 at both ends; from 15, a thumb in grey 0.4 as long as a
    // button (a fifth of the 30-pixel track would be 6), then the track.
    EXPECT_TRUE(kelo::test::near_colour(at(7, 19), {102, 102, 102, 255})) << at(7, 19);
    EXPECT_TRUE(kelo::test::near_colour(at(7, 30), {102, 102, 102, 255})) << at(7, 30);
    EXPECT_TRUE(kelo::test::near_colour(at(7, 40), {45, 45, 45, 255})) << at(7, 40);
    EXPECT_TRUE(kelo::test::near_colour(at(19, 7), {0, 0, 0, 255})) << at(19, 7);
}

TEST_F(slider_draw_test, a_scroll_bar_too_short_for_a_thumb_draws_only_its_track_between_the_buttons)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    std::unique_ptr<slider> bar = make_scroll_bar_slider(false);
    bar->set_size(40, 10);
    bar->draw({2, 2}, 1.0f);
    glFinish();
    // Buttons of 15 leave a 10-pixel track, shorter than the least thumb:
    // all of it in the track's grey, none in the thumb's 0.4.
    for (int x = 18; x <= 25; ++x)
        EXPECT_TRUE(kelo::test::near_colour(at(x, 7), {45, 45, 45, 255})) << x << ": " << at(x, 7);
}

TEST_F(slider_draw_test, pan_zoom_shows_range_and_knobs)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    pan_zoom_slider s(1, 0.2, 0.6, 0.0, 1.0);
    s.set_size(112, 10);
    s.draw({0, 40}, 1.0f);
    glFinish();
    EXPECT_TRUE(kelo::test::near_colour(at(40, 45), {77, 77, 77, 255})) << at(40, 45);  // the range
    EXPECT_TRUE(kelo::test::near_colour(at(23, 45), {255, 255, 255, 255})) << at(23, 45);  // the low knob
    EXPECT_TRUE(kelo::test::near_colour(at(12, 45), {51, 51, 51, 255})) << at(12, 45);  // the track
}

TEST_F(slider_draw_test, colour_picker_swatch_shows_the_colour)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    text_.has_fonts = false;
    color_picker p("", invalid_id);
    p.set_color({1, 0, 0, 1});
    p.draw({0, 0}, 1.0f);
    glFinish();
    EXPECT_TRUE(kelo::test::near_colour(at(30, 20), {255, 0, 0, 255})) << at(30, 20);
    EXPECT_TRUE(kelo::test::near_colour(at(5, 20), {0, 0, 0, 255})) << at(5, 20);
}

}  // namespace
}  // namespace kelo::wixel
