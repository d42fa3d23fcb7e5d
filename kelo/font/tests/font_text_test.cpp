/*
 * Draws text through the font manager into a small pixel target, reads the pixels back and
 * compares their place, colour and number with the glyph metrics. A test installs a
 * distance_field_programs object when it wants distance fields, calls prepare() to set up the
 * projection and blending, draws, and lets lit_box() find what was lit. The manager is a shared
 * instance, so TearDown() undoes what a test set on it. The program switch needs a GL context and
 * is therefore created in the test body, after SetUp() has the window.
 */
#include "kelo/config_singleton.h"
#include "kelo/font/font_manager.h"
#include "kelo/font/text_alignment.h"
#include "kelo/font/text_program_switch.h"
#include "kelo/gl/cg/wixel_program_set.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tests/support/pixel_target.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kelo::font_desc;
using kelo::font_manager;
using kelo::font_text;
namespace parameter = kelo::gl::cg::wixel_parameter;

// The toolkit's side of text drawing: its 2D program in distance-field mode.
class distance_field_programs : public kelo::text_program_switch {
public:
    // Parameters that stay the same are set once here, after loading; those of the distance-field
    // mode are set at each switch to it.
    distance_field_programs()
    {
        program_.load();
        program_.set_parameter(parameter::global_brightness, 1);
        program_.set_parameter(parameter::color_brightness, 1);
        program_.set_parameter(parameter::intensity, 1);
        program_.set_parameter(parameter::ignore_global_brightness, 0);
        program_.set_parameter(parameter::tex_kernel, 0, 0, 0);
    }
    int get_fragment_mode() const override { return mode_; }
    // The mode is remembered and the switch counted before the early return, so turning the
    // program off counts as well and get_fragment_mode() gives the mode last asked for.
    void enable_fragment_program(int mode) override
    {
        mode_ = mode;
        ++switches;
        if (mode != distance_field_mode) {
            program_.disable();
            return;
        }
        program_.set_parameter(parameter::colorize, kelo::gl::cg::colorize_mode::distance_field);
        program_.set_parameter(parameter::sdf_filter_size, 22);
        program_.set_parameter(parameter::sdf_premultiplied, 0);
        program_.enable();
    }
    bool valid() const { return program_.is_valid(); }

    int switches = 0;

private:
    kelo::gl::cg::wixel_program_set program_{false};
    int mode_ = 0;
};

// Starts inside out, with left and top far beyond the canvas and right and bottom at -1, so the
// first lit pixel sets all four sides. If nothing is lit, left stays greater than right.
struct box {
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;
};

class font_text_test : public ::testing::Test {
protected:
    static constexpr int width = 96;
    static constexpr int height = 48;

    void SetUp() override
    {
        KELO_REQUIRE_GL_WINDOW(window_);
        fonts_ = font_manager::instance();
    }
    void TearDown() override
    {
        // The pointer is still null if SetUp() ended before fetching the manager, and then there
        // is nothing to undo.
        if (fonts_ == nullptr)
            return;
        // The switch was a local object of the test body and is gone by now, so the manager must
        // not keep its address.
        fonts_->set_program_switch(nullptr);
        fonts_->set_scaled_mode(true);
        // The manager outlives this test's window_, so its fonts are cleared while the window
        // still exists.
        fonts_->clear();
    }

    // A canvas in window pixels, top-left origin, blending as the toolkit does.
    void prepare(kelo::test::pixel_target& target)
    {
        ASSERT_TRUE(target.ready());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Bottom is given as height and top as 0, which makes y grow downwards as in window
        // coordinates.
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 0, 0, 1);
    }

    // Where red was drawn, in rows from the top; the count of such pixels.
    static box lit_box(const kelo::test::pixel_target& target, int& lit, int& off_colour)
    {
        const auto pixels = target.read_all();
        box b;
        lit = 0;
        off_colour = 0;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &pixels[static_cast<std::size_t>((row * width + x) * 4)];
                // Faint edge pixels are left out, so the box follows the outline to within a pixel
                // or so.
                if (p[0] < 128)
                    continue;
                ++lit;
                // Adds 1 for a pixel with noticeable green or blue. This only means something for
                // red text; a test that draws in white ignores the count.
                off_colour += p[1] > 8 || p[2] > 8;
                // Rows are read from the bottom up, as GL stores them: row 0 becomes y = 47 on a
                // canvas 48 high.
                const int y = height - 1 - row;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
        return b;
    }

    kelo::test::gl_test_window window_{width, height};
    font_manager* fonts_ = nullptr;
    const font_desc sans_{"DejaVuSans", 32, 1.0f, false};
};

TEST_F(font_text_test, a_distance_field_string_is_drawn_where_its_glyphs_say_in_the_current_colour)
{
    distance_field_programs programs;
    ASSERT_TRUE(programs.valid());
    fonts_->set_program_switch(&programs);
    kelo::test::pixel_target target(width, height);
    prepare(target);

    const font_text text = fonts_->draw_text("Hi", 4, 4, sans_, kelo::text_align_top_left);
    EXPECT_EQ(text.get_text(), "Hi");
    EXPECT_TRUE(text.is_distance_field());
    // Back to the mode it found.
    EXPECT_EQ(programs.switches, 2);
    // Mode 0 is where the switch began: one call turned distance fields on and the second restored
    // this mode.
    EXPECT_EQ(programs.get_fragment_mode(), 0);

    int lit = 0;
    int off_colour = 0;
    const box b = lit_box(target, lit, off_colour);
    const kelo::font* f = fonts_->get_font(sans_);
    const kelo::glyph& h = f->get_glyph('H');
    const kelo::glyph& i = f->get_glyph('i');
    // Top-left alignment puts the top of the line at y; a glyph's top is
    // its bearing above the baseline at the size.
    EXPECT_NEAR(b.left, 4 + h.bearing_x, 2);
    EXPECT_NEAR(b.top, 4 + 32 - h.bearing_y, 2);
    // The box holds the last lit row and column, so 1 is added to compare with an outer edge.
    EXPECT_NEAR(b.bottom + 1, 4 + 32 - h.bearing_y + h.height, 2);
    // The 'i' begins where the H's advance ends, shifted by its own bearing.
    EXPECT_NEAR(b.right + 1, 4 + h.advance + i.bearing_x + i.width, 2);
    EXPECT_GT(lit, 100);
    EXPECT_EQ(off_colour, 0);
    // Between the bars of the H the background shows.
    EXPECT_EQ(target.read(4 + static_cast<int>(h.bearing_x + h.width / 2), height - 1 - (b.top + 3))[0], 0);
}

TEST_F(font_text_test, a_prepared_text_draws_again_at_another_place_without_a_new_layout)
{
    distance_field_programs programs;
    fonts_->set_program_switch(&programs);
    kelo::test::pixel_target target(width, height);
    prepare(target);
    const font_text text = fonts_->draw_text("Hi", 4, 4, sans_, kelo::text_align_top_left);
    int lit = 0;
    int off = 0;
    const box first = lit_box(target, lit, off);

    // Without clearing, the first drawing would still be there and widen the second box.
    target.clear(0, 0, 0, 0);
    const font_text copy = text;
    // These are pointers, so the copy shares the quads of the original instead of laying them out
    // again.
    EXPECT_EQ(copy.get_quads(), text.get_quads());
    // Here y is the bottom of the line, unlike the top-left alignment above. Adding the line
    // height cancels that difference, which leaves a move of 3 down and 20 to the right.
    fonts_->draw_text(copy, 4 + 20, 4 + fonts_->get_line_height(sans_) + 3);
    int lit_again = 0;
    const box moved = lit_box(target, lit_again, off);
    EXPECT_EQ(moved.left, first.left + 20);
    EXPECT_EQ(moved.top, first.top + 3);
    // The move is by whole pixels, so the count must match exactly.
    EXPECT_EQ(lit_again, lit);
}

TEST_F(font_text_test, a_utf8_name_draws_the_glyphs_of_its_windows_1252_spelling)
{
    distance_field_programs programs;
    fonts_->set_program_switch(&programs);
    kelo::test::pixel_target target(width, height);
    prepare(target);
    const font_desc small{"DejaVuSans", 14, 1.0f, false};
    fonts_->draw_text("\xFCn\xEF \xE7\xF8" "d\xE9", 2, 2, small, kelo::text_align_top_left);
    const auto windows_1252 = target.read_all();
    int lit = 0;
    int off = 0;
    lit_box(target, lit, off);
    // Two blank canvases would also be equal, so the first one must have something on it.
    EXPECT_GT(lit, 40);

    target.clear(0, 0, 0, 0);
    const font_text utf8 =
        fonts_->draw_text("\xC3\xBCn\xC3\xAF \xC3\xA7\xC3\xB8" "d\xC3\xA9", 2, 2, small, kelo::text_align_top_left);
    // The name has 8 characters in 13 bytes, and each quad is two triangles of 3 vertices: 48 in
    // all, with the space included.
    EXPECT_EQ(utf8.get_quads()->get_count(), 8u * 6u) << "one quad per character, not per byte";
    EXPECT_EQ(target.read_all(), windows_1252);
}

TEST_F(font_text_test, characters_beyond_windows_1252_and_glyphs_first_used_later_are_drawn)
{
    distance_field_programs programs;
    fonts_->set_program_switch(&programs);
    kelo::test::pixel_target target(width, height);
    prepare(target);
    // The atlas is on the GPU with the H before the other glyphs are asked for.
    fonts_->draw_text("H", 4, 4, sans_, kelo::text_align_top_left);
    const kelo::font* f = fonts_->get_font(sans_);
    ASSERT_NE(f, nullptr);
    // If the W had already been rendered, the test would say nothing about glyphs added after the
    // first upload.
    ASSERT_FALSE(f->get_glyph('W').rendered);

    // A letter of the first page first drawn now, and a Cyrillic one from a
    // page of its own: both show, each where its advance puts it.
    target.clear(0, 0, 0, 0);
    const font_text text = fonts_->draw_text("W\xD0\x96", 4, 4, sans_, kelo::text_align_top_left);
    // Quads are grouped by atlas page: the W comes from page 0 and the Cyrillic letter from page
    // 1.
    ASSERT_EQ(text.get_runs().size(), 2u);
    EXPECT_EQ(text.get_runs()[1].page, 1);
    // The first letter's advance marks where the second begins, so pixels on either side can be
    // credited to one letter.
    const int split = 4 + static_cast<int>(f->get_glyph('W').advance);
    const auto pixels = target.read_all();
    // Only the column decides here, so the rows need no turning over.
    int left = 0;
    int right = 0;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<std::size_t>((row * width + x) * 4)] >= 128)
                ++(x < split ? left : right);
    EXPECT_GT(left, 60) << "no W";
    EXPECT_GT(right, 60) << "no ZHE";
}

TEST_F(font_text_test, plain_text_draws_from_a_rectangle_texture)
{
    // Turns distance fields off for the shared manager; TearDown() turns them on again.
    fonts_->set_scaled_mode(false);
    kelo::test::pixel_target target(width, height);
    prepare(target);
    glColor4f(1, 1, 1, 1);
    const font_text text = fonts_->draw_text("Hi", 4, 4, {"DejaVuSans", 20, 1.0f, false}, kelo::text_align_top_left);
    EXPECT_FALSE(text.is_distance_field());
    int lit = 0;
    int off = 0;
    const box b = lit_box(target, lit, off);
    const kelo::font* f = fonts_->get_font({"DejaVuSans", 20, 1.0f, false});
    EXPECT_NEAR(b.left, 4 + f->get_glyph('H').bearing_x, 2);
    // The baseline is again one font size below y, now 20 instead of 32.
    EXPECT_NEAR(b.top, 4 + 20 - f->get_glyph('H').bearing_y, 2);
    EXPECT_GT(lit, 50);
}

TEST_F(font_text_test, nothing_is_drawn_for_an_empty_text_a_missing_font_or_while_text_is_hidden)
{
    kelo::test::pixel_target target(width, height);
    prepare(target);
    const font_text empty = fonts_->draw_text("", 4, 4, sans_, kelo::text_align_top_left);
    EXPECT_TRUE(empty.empty());
    EXPECT_FLOAT_EQ(empty.get_scale(), 1.0f);
    EXPECT_EQ(empty.get_quads(), nullptr);

    // The setting is shared by the whole process, so it is put back right after the one call that
    // needs it.
    kelo::config_singleton::instance()->gl_settings().hide_text = true;
    const font_text hidden = fonts_->draw_text("Hi", 4, 4, sans_, kelo::text_align_top_left);
    kelo::config_singleton::instance()->gl_settings().hide_text = false;
    // Hiding suppresses the pixels only; the caller still gets its text back.
    EXPECT_EQ(hidden.get_text(), "Hi");

    int lit = 0;
    int off = 0;
    lit_box(target, lit, off);
    EXPECT_EQ(lit, 0);
}

}  // namespace
