/*
 * Checks where labels place their boxes and what labels, icons and lines really put on the screen.
 * The geometry tests compare computed boxes and vertex groups and read no pixels. The drawing
 * tests draw single items straight into a small window, then look at chosen pixels or count the
 * lit ones, with coordinates from the top left that at() turns round for the read. The last group
 * renders whole frames through the interface, with the labels inside a container. GL needs a ready
 * window, so SetUp touches GL state only when there is one and each drawing test starts by
 * requiring it.
 */
#include "kelo/gl/ui/wixel/icon.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/scissor_keeper.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using label_geometry_test = test::wixel_fixture;

TEST_F(label_geometry_test, frames_have_two_groups_and_the_edit_box_one)
{
    label l("abc", 1);
    l.init_buffers();
    l.set_label_icon(15);
    l.internal_update({0, 0}, 1.0f);
    ASSERT_EQ(l.get_vertex_group(0).size(), 1u);
    ASSERT_EQ(l.get_vertex_group(1).size(), 1u);
    EXPECT_EQ(l.get_vertex_group(1)[0].first, 4u);

    l.set_label_icon(46);
    l.internal_update({0, 0}, 1.0f);
    // Icon 46 stays set for the rest of the test, so the single group found after editing starts
    // comes from the edit box and not from a skin frame.
    EXPECT_EQ(l.get_vertex_group_count(), 0u);  // no background

    l.set_editable(true);
    l.set_edit_enable(true);
    l.internal_update({0, 0}, 1.0f);
    EXPECT_EQ(l.get_vertex_group(0).size(), 1u);
    EXPECT_TRUE(l.get_vertex_group(1).empty());
}

TEST_F(label_geometry_test, a_selection_over_three_lines_gets_three_boxes)
{
    label l("", 1);
    l.set_label_mode(2);
    // Offsets count the newlines: a is 0, the two newlines are 3 and 4, d is 5. Markers 1 and 7
    // therefore take in "bc", both newlines and "de".
    l.set_label("abc\n\ndef");
    l.set_text_alignment(1, 1);
    l.set_editable(true);
    l.set_edit_enable(true);
    l.set_markers(1, 7);  // from after 'a' to after 'de'
    // Each character is 7 pixels wide, text starts 4 pixels right of and 1 below the label's
    // corner, and lines are 14 apart. The first box is at x 10 + 4 + 7 = 21 because 'a' lies
    // before it; the later lines start at 14. Boxes are 16 high, so neighbouring ones overlap by 2
    // pixels.
    const std::vector<text_box> expected = {
        {10 + 4 + 7, 20 + 1, 14, 16},      // "bc"
        {10 + 4, 20 + 1 + 14, 1, 16},      // the empty line: 1 pixel
        {10 + 4, 20 + 1 + 28, 14, 16},     // "de"
    };
    EXPECT_EQ(l.marker_boxes({10, 20}), expected);

    l.set_markers(2, 2);  // no selection: the marker
    ASSERT_EQ(l.marker_boxes({0, 0}).size(), 1u);
    EXPECT_EQ(l.marker_boxes({0, 0})[0].width, 1);

    // Without a font there is nothing to measure the text with, so even the one-pixel marker goes
    // away. The markers are still at 2 and 2 here.
    text_.has_fonts = false;
    EXPECT_TRUE(l.marker_boxes({0, 0}).empty());
}

// Drawn under Xvfb: the items draw what they can into a 64 x 64 window.
class label_draw_test : public test::wixel_fixture {
protected:
    // Used for both sides of the window, for the projection and for the flip in at(), which must
    // agree or pixels are read from the wrong row.
    static constexpr int size = 64;

    void SetUp() override
    {
        test::wixel_fixture::SetUp();
        // Without a window there may be no GL context, so no GL call may follow. The tests deal
        // with that case themselves through KELO_REQUIRE_GL_WINDOW.
        if (!window_.ready())
            return;
        kelo::test::prepare_canvas(size, size);
        // UI pixels: origin top left, y down.
        glMatrixMode(GL_PROJECTION);
        // glOrtho multiplies the current matrix, so it has to start from the identity.
        glLoadIdentity();
        // Bottom is given as 64 and top as 0, which makes y grow downwards. GL still reads from
        // the bottom row, so at() maps UI row 0 to row 63.
        glOrtho(0, size, size, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // A pixel at UI coordinates.
    kelo::test::rgba at(int x, int y) { return kelo::test::read_pixel(x, size - 1 - y); }

    // One channel above 40 is enough; a value of exactly 40 counts as dark, and alpha is ignored.
    // The margin keeps the faintest glyph edges out of the count.
    static bool lit(const kelo::test::rgba& p) { return p.r > 40 || p.g > 40 || p.b > 40; }

    // Lit pixels inside the rectangle; every lit pixel outside it fails the test.
    int lit_pixels_only_inside(int left, int top, int right, int bottom)
    {
        // A stray pixel is reported with EXPECT, so the scan goes on and lists each one; only
        // pixels inside the rectangle are counted in the result.
        int inside = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (!lit(at(x, y)))
                    continue;
                // Right and bottom are exclusive: left 4 and right 34 cover the 30 columns 4 to
                // 33.
                const bool in_frame = x >= left && x < right && y >= top && y < bottom;
                EXPECT_TRUE(in_frame) << x << " " << y << " " << at(x, y);
                inside += in_frame ? 1 : 0;
            }
        return inside;
    }

    // A skin image of one colour for a type and state.
    void add_skin_image(std::int32_t type, std::int32_t state, int w, int h, std::array<std::uint8_t, 4> colour)
    {
        // Four bytes per pixel in RGBA order, so an 8 x 8 image takes 256 bytes.
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        auto t = std::make_unique<kelo::gl::texture_tiled>(false);
        t->allocate(w, h, pixels.data(), GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
        // The skin takes over the texture; the test keeps no pointer to it.
        ui().get_skin().set_texture(std::move(t), type, state);
    }

    // Draws the label with alpha blending, which smooth glyph edges need, and switches blending
    // off afterwards so that the next draw starts from the same state. glFinish waits until the
    // drawing is complete before pixels are read.
    void draw_blended(label& l, const point& at)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        l.draw(at, 1.0f);
        glDisable(GL_BLEND);
        glFinish();
    }

    // As a member the window is there before SetUp runs and is still there in TearDown. GoogleTest
    // builds a new fixture for each test, so no pixels carry over from one test to another.
    kelo::test::gl_test_window window_{size, size};
};

TEST_F(label_draw_test, an_error_frame_is_drawn_inside_the_label_only)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    label l("", 1);
    l.set_label_icon(16);
    l.set_auto_resize(false);
    // Placed at (2, 2), the label covers columns 2 to 21 and rows 2 to 11. The checks below take
    // its left edge, its middle, a far point, and column 23, just beyond the right edge.
    l.set_size(20, 10);
    l.draw({2, 2}, 1.0f);
    glFinish();
    EXPECT_TRUE(kelo::test::near_colour(at(2, 6), {230, 0, 0, 255})) << at(2, 6);
    EXPECT_TRUE(kelo::test::near_colour(at(12, 7), {84, 84, 84, 255})) << at(12, 7);
    EXPECT_TRUE(kelo::test::near_colour(at(30, 30), {0, 0, 0, 255})) << at(30, 30);
    EXPECT_TRUE(kelo::test::near_colour(at(23, 6), {0, 0, 0, 255})) << at(23, 6);
}

TEST_F(label_draw_test, without_font_or_texture_items_draw_what_they_can)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Must be set before the draw: the label has text, but only its white edit box can appear.
    text_.has_fonts = false;
    label l("text", 1);
    l.set_editable(true);
    l.set_auto_resize(false);
    l.set_size(20, 10);
    l.set_edit_enable(true);
    l.draw({0, 0}, 1.0f);
    glFinish();
    EXPECT_TRUE(kelo::test::near_colour(at(5, 5), {255, 255, 255, 255})) << at(5, 5);  // the edit box

    icon i("", 2);
    // The icon covers 30 to 39 in both directions, so (30, 35) is on its left edge and (35, 35)
    // inside it.
    i.set_size(10, 10);
    i.draw({30, 30}, 1.0f);  // no texture data: the placeholder
    glFinish();
    EXPECT_TRUE(kelo::test::near_colour(at(30, 35), {0, 0, 0, 255})) << at(30, 35);
    EXPECT_TRUE(kelo::test::near_colour(at(35, 35), {153, 153, 153, 255})) << at(35, 35);

    line bar("", 3);
    // The item is 8 pixels high, from row 50 to 57, but the bar is thinner than that: row 54 in
    // the middle is grey while row 51 stays black.
    bar.set_size(20, 8);
    bar.draw({0, 50}, 1.0f);
    glFinish();
    EXPECT_TRUE(kelo::test::near_colour(at(10, 54), {166, 166, 166, 255}, 4)) << at(10, 54);
    EXPECT_TRUE(kelo::test::near_colour(at(10, 51), {0, 0, 0, 255})) << at(10, 51);
}

TEST_F(label_draw_test, text_lines_are_written_inside_the_frame_and_not_past_the_clip)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Twelve wide letters need far more than the 30 pixels of the frame, so text would run out on
    // the right if nothing cut it.
    label l(std::string(12, 'W'), 1);
    l.set_auto_resize(false);
    l.set_size(30, 20);
    l.set_text_alignment(1, 1);
    l.set_text_color(white);
    // The container clips its children to their frames.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box is given from its bottom left corner. UI rows 4 to 23 of a 64 pixel window
    // become 64 - 4 - 20 = 40 as the lower edge, with a height of 20.
    glScissor(4, size - 4 - 20, 30, 20);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    l.draw({4, 4}, 1.0f);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glFinish();
    // Hides the fixture's function of the same name inside this test; the threshold is the same.
    const auto lit = [](const kelo::test::rgba& p) { return p.r > 40 || p.g > 40 || p.b > 40; };
    int inside = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool in_frame = x >= 4 && x < 34 && y >= 4 && y < 24;
            if (!lit(at(x, y)))
                continue;
            EXPECT_TRUE(in_frame) << x << " " << y << " " << at(x, y);
            inside += in_frame ? 1 : 0;
        }
    // A lower bound, since a label that draws nothing would also keep inside its frame.
    EXPECT_GT(inside, 20);
}

TEST_F(label_draw_test, a_label_clips_its_own_text_to_its_frame)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Gives the interface the same screen as the window, so that a clip worked out from the screen
    // size falls on the pixels that are read.
    ui().set_screen_size(size, size);
    label l(std::string(12, 'W'), 1);
    l.set_auto_resize(false);
    l.set_size(30, 20);
    l.set_text_alignment(1, 1);
    l.set_text_color(white);
    // Here the test sets no scissor itself, unlike the test before, so any cut at column 34 comes
    // from the label.
    draw_blended(l, {4, 4});
    EXPECT_GT(lit_pixels_only_inside(4, 4, 34, 24), 20);
    // The clip it made is gone again.
    kelo::gl::scissor_rect rect;
    // Starts as true so that the check passes only if the keeper really reports false. GL's own
    // flag is checked as well, because the keeper and GL each hold a state that could be left
    // behind.
    bool enabled = true;
    kelo::gl::scissor_keeper::instance()->get(rect, enabled);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(label_draw_test, an_empty_search_text_shows_its_placeholder)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    ui().set_screen_size(size, size);
    label l("", 1);
    l.set_auto_resize(false);
    l.set_size(60, 20);
    l.set_text_alignment(1, 1);
    l.set_text_color(white);
    draw_blended(l, {2, 2});
    // This draw must leave the canvas dark also for the next step: it is not cleared in between,
    // so the pixels counted later come from the placeholder alone.
    EXPECT_EQ(lit_pixels_only_inside(2, 2, 62, 22), 0) << "mode 0 shows no placeholder";

    l.set_label_mode(1, "Find");
    draw_blended(l, {2, 2});
    EXPECT_GT(lit_pixels_only_inside(2, 2, 62, 22), 10);
}

TEST_F(label_draw_test, error_and_search_fields_show_their_skin_icons)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    ui().set_screen_size(size, size);
    // Type 16 is the icon number given to the label below; state 1 is the one its error icon is
    // drawn from.
    add_skin_image(16, 1, 8, 8, {0, 255, 0, 255});
    label error("", 1);
    error.set_label_icon(16);
    error.set_auto_resize(false);
    error.set_size(40, 20);
    const auto box = error.state_icon_box({2, 2});
    // Stops the test here when there is no box, as the next check reads its value.
    ASSERT_TRUE(box.has_value());
    // The icon keeps 5 pixels from the right edge and is centred in height: x is 2 + 40 - 8 - 5 =
    // 29 and y is 2 + 10 - 4 = 8. The pixel (33, 12) is therefore in its middle.
    EXPECT_EQ(*box, (text_box{2 + 40 - 8 - 5, 2 + 10 - 4, 8, 8}));
    draw_blended(error, {2, 2});
    EXPECT_TRUE(kelo::test::near_colour(at(33, 12), {0, 255, 0, 255})) << at(33, 12);
    EXPECT_TRUE(kelo::test::near_colour(at(2, 12), {230, 0, 0, 255})) << at(2, 12);  // the frame

    // The states share one colour, so the pixels cannot tell them apart; search_state is checked
    // for that instead.
    for (std::int32_t state : {1, 2, 3})
        add_skin_image(label::search_icon_skin, state, 10, 10, {0, 0, 255, 255});
    for (std::int32_t state : {1, 2})
        add_skin_image(label::clear_icon_skin, state, 6, 6, {0, 255, 0, 255});
    label search("", 2);
    search.set_label_icon(label::search_field_skin);
    search.set_auto_resize(false);
    search.set_size(60, 20);
    label::search_icons icons = search.search_icon_boxes({0, 30});
    ASSERT_TRUE(icons.search.has_value());
    // The search icon stands 3 pixels from the right edge, at x 47 and y 35, and is drawn in state
    // 1 while the field is empty.
    EXPECT_EQ(*icons.search, (text_box{60 - 3 - 10, 30 + 5, 10, 10}));
    EXPECT_EQ(icons.search_state, 1);
    EXPECT_FALSE(icons.clear.has_value()) << "no clear icon without text";

    search.set_label("abc");
    icons = search.search_icon_boxes({0, 30});
    EXPECT_EQ(icons.search_state, 3);
    ASSERT_TRUE(icons.clear.has_value());
    // The clear icon is placed from the search icon's left edge at 47: a gap of 5 and its own
    // width of 6 give x 36. With text in the field the search icon changes to state 3.
    EXPECT_EQ(*icons.clear, (text_box{47 - 5 - 6, 30 + 7, 6, 6}));
    draw_blended(search, {0, 30});
    EXPECT_TRUE(kelo::test::near_colour(at(52, 40), {0, 0, 255, 255})) << at(52, 40);
    EXPECT_TRUE(kelo::test::near_colour(at(39, 40), {0, 255, 0, 255})) << at(39, 40);
    EXPECT_TRUE(kelo::test::near_colour(at(20, 30), {102, 102, 102, 255})) << at(20, 30);  // the frame
}

// A whole frame of the interface with the generated skin and its programs.
class label_frame_test : public test::gl_draw_fixture<200, 80> {
protected:
    void SetUp() override
    {
        gl_draw_fixture::SetUp();
        // The screen size is set only with a window and after the base fixture is ready, because
        // the base's SetUp comes first.
        if (window_.ready())
            ui().set_screen_size(screen_w, screen_h);
    }
    kelo::test::rgba at(int x, int y) { return kelo::test::read_pixel(x, screen_h - 1 - y); }

    // Draws each name in white in a label of `size` at its place, on a
    // container as large as the screen.
    void draw_names(const std::vector<std::string>& names, const std::vector<point>& places, extent size)
    {
        auto* top = new test::test_container("top");
        top->set_placement(0);
        top->set_position(0, 0);
        top->set_size({screen_w, screen_h});
        // names and places are read with the same index, so there must be a place for each name.
        // Ids start at 1.
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto* l = new label(names[i], static_cast<std::int32_t>(i) + 1);
            l->set_placement(0);
            l->set_position(places[i].x, places[i].y);
            l->set_auto_resize(false);
            l->set_size(size.width, size.height);
            l->set_text_alignment(1, 1);
            l->set_text_color(white);
            top->insert_item(l);
        }
        // The container is entered directly into the interface's list as a raw pointer, after its
        // labels are in it, and is not deleted here.
        wixel_interface::state_access::top_containers(ui()).push_back(top);
        render();
    }
};

TEST_F(label_frame_test, an_error_label_shows_its_frame_icon_and_text_inside_its_box)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    auto* top = new test::test_container("top");
    top->set_placement(0);
    top->set_position(10, 10);
    top->set_size({180, 60});
    auto* l = new label("Wxyz", 1);
    l->set_placement(0);
    // Relative to the container, which is itself at (10, 10), so the label lands at (20, 20) on
    // the screen.
    l->set_position(10, 10);
    l->set_auto_resize(false);
    l->set_size(120, 24);
    l->set_label_icon(16);
    l->set_text_color(white);
    top->insert_item(l);
    wixel_interface::state_access::top_containers(ui()).push_back(top);
    render();

    // The label's box is (20, 20) to (140, 44).
    EXPECT_TRUE(kelo::test::near_colour(at(20, 32), {230, 0, 0, at(20, 32).a}, 6)) << at(20, 32);
    // A point near the lower edge, away from text and icon, gives the background colour. The icon
    // is then found by its difference from it, without fixing the icon's own colours.
    const kelo::test::rgba fill = at(60, 42);
    const auto differs = [&fill](const kelo::test::rgba& p) {
        return std::abs(p.r - fill.r) + std::abs(p.g - fill.g) + std::abs(p.b - fill.b) > 30;
    };
    int icon_pixels = 0;  // the error icon: 16 pixels, 5 from the right edge
    // Centred in height: 20 + 12 - 8 = 24. From the right edge: 140 - 5 - 16 = 119.
    for (int y = 24; y < 40; ++y)
        for (int x = 119; x < 135; ++x)
            icon_pixels += differs(at(x, y)) ? 1 : 0;
    EXPECT_GT(icon_pixels, 10);
    int text_pixels = 0;
    // Stays inside the frame line and ends at 110, before the icon at 119. Asking for green as
    // well as red keeps the red frame colour out of the count of white text.
    for (int y = 21; y < 43; ++y)
        for (int x = 21; x < 110; ++x)
            text_pixels += at(x, y).r > 160 && at(x, y).g > 160 ? 1 : 0;
    EXPECT_GT(text_pixels, 10);
    for (int x = 0; x < screen_w; ++x)  // nothing of the label below its box
        EXPECT_FALSE(at(x, 46).r > 160 && at(x, 46).g > 160) << x;
}

// A host or profiler name recorded in UTF-8 shows its letters, as the same
// name in Windows-1252 does, and not the bytes' Windows-1252 reading.
TEST_F(label_frame_test, a_utf8_name_in_a_label_draws_its_own_glyphs)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // The literal is split before the d because d is a hexadecimal digit and would otherwise be
    // read as part of the escape before it.
    const std::string utf8 = "\xC3\xBCn\xC3\xAF \xC3\xA7\xC3\xB8" "d\xC3\xA9";
    // The third name is the wrong reading on purpose: each byte of the UTF-8 text is taken as a
    // Windows-1252 character, so one two-byte letter becomes two letters.
    draw_names({utf8, "\xFCn\xEF \xE7\xF8" "d\xE9", text_encoding::windows_1252_to_utf8(utf8)},
               {{4, 4}, {4, 28}, {4, 52}}, {150, 22});

    // Each label's band of the screen, as lit or not.
    const auto band = [this](int index) {
        std::vector<bool> lit;
        // Labels are 24 rows apart and 22 high, so band 2 covers rows 52 to 73 and no two bands
        // share a row.
        for (int y = 4 + 24 * index; y < 4 + 24 * index + 22; ++y)
            for (int x = 4; x < 154; ++x)
                lit.push_back(at(x, y).r > 100);
        return lit;
    };
    const std::vector<bool> as_utf8 = band(0);
    // Keeps the comparison below from passing on two empty bands.
    EXPECT_GT(std::count(as_utf8.begin(), as_utf8.end(), true), 40);
    EXPECT_EQ(as_utf8, band(1)) << "the UTF-8 name is drawn as the same letters in Windows-1252";
    EXPECT_NE(as_utf8, band(2)) << "the UTF-8 name is drawn as its bytes would read in Windows-1252";
}

// A character the font has no glyph for is drawn as the font's empty box:
// DejaVu Sans, the font the program falls back to, has none for Chinese
// characters nor for most emoji.
TEST_F(label_frame_test, a_character_the_font_lacks_is_drawn_as_an_empty_box)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // U+4E2D, U+1F44D and U+1F389; then a letter the font has.
    draw_names({"\xE4\xB8\xAD", "\xF0\x9F\x91\x8D", "\xF0\x9F\x8E\x89", "H"}, {{4, 4}, {44, 4}, {84, 4}, {124, 4}},
               {36, 30});

    // Each label's picture, lit or not.
    const auto picture = [this](int index) {
        std::vector<std::string> rows;
        // Picture 3 covers columns 124 to 159. Each picture is cut at the same offset from its
        // label, so equal glyphs give equal rows, and as text the rows can be read when a check
        // fails.
        for (int y = 4; y < 34; ++y) {
            std::string row;
            for (int x = 4 + 40 * index; x < 40 + 40 * index; ++x)
                row += at(x, y).r > 100 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    };
    const std::vector<std::string> box = picture(0);
    EXPECT_EQ(picture(1), box) << "an emoji the font lacks is drawn as the same box";
    EXPECT_EQ(picture(2), box) << "an emoji the font lacks is drawn as the same box";
    EXPECT_NE(picture(3), box) << "a letter the font has is drawn as itself";

    // The box: an outline around nothing.
    std::size_t first_row = box.size(), last_row = 0, first_column = box[0].size(), last_column = 0;
    // Finds the smallest rectangle around the lit pixels. The limits start reversed, first at 30
    // rows and last at 0, so an empty picture fails the assertions that follow.
    for (std::size_t y = 0; y < box.size(); ++y)
        for (std::size_t x = 0; x < box[y].size(); ++x)
            if (box[y][x] == '#') {
                first_row = std::min(first_row, y);
                last_row = std::max(last_row, y);
                first_column = std::min(first_column, x);
                last_column = std::max(last_column, x);
            }
    // Needs at least 6 rows, and below 5 columns, so that the outline has an inside to check.
    ASSERT_LT(first_row + 4, last_row) << "nothing drawn, or too little";
    ASSERT_LT(first_column + 3, last_column) << "nothing drawn, or too little";
    for (std::size_t y = first_row; y <= last_row; ++y)
        for (std::size_t x = first_column; x <= last_column; ++x) {
            // Lit must match edge exactly in both directions: a gap in the outline fails, and so
            // does a line thicker than one pixel.
            const bool edge = y == first_row || y == last_row || x == first_column || x == last_column;
            EXPECT_EQ(box[y][x] == '#', edge) << "at " << x << ", " << y << (edge ? ": the edge" : ": inside");
        }
}

}  // namespace
}  // namespace kelo::wixel
