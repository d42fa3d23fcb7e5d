// The program's search field drawn with a text longer than the field: while
// it is typed, edited and after, the text stays inside the field, clear of
// its icons; while edited the caret stays in view, and after, its start shows.
#include "libs/zandor_monitoring/application.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/ui/wixel/font_text_metrics.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/monitoring/view/main_view.h"
#include "kelo/picture.h"
#include "kelo/system/key_modifiers_state.h"
#include "kelo/system/virtual_keys.h"
#include "libs/zandor_monitoring/tests/drawn_application_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo::test {
namespace {

using main_view = monitoring::main_view;

class application_search_field_test : public drawn_application_fixture {
protected:
    // The pixels of a box of the window (top-left origin) as last drawn.
    static std::vector<std::uint8_t> pixels_of(const wixel::text_box& box)
    {
        std::vector<std::uint8_t> read(static_cast<std::size_t>(box.width) * box.height * 4);
        glReadPixels(box.x, screen_h - box.y - box.height, box.width, box.height, GL_RGBA, GL_UNSIGNED_BYTE,
                     read.data());
        return read;
    }
    // Pixels of the box that are not the field's white: text, caret.
    static int inked_pixels(const wixel::text_box& box)
    {
        const std::vector<std::uint8_t> read = pixels_of(box);
        int count = 0;
        for (std::size_t i = 0; i + 3 < read.size(); i += 4)
            if (read[i] < 160 && read[i + 1] < 160 && read[i + 2] < 160)
                ++count;
        return count;
    }
    static bool dark_at(int x, int y)
    {
        const rgba p = read_pixel(x, screen_h - 1 - y);
        return p.r < 160 && p.g < 160 && p.b < 160;
    }
    // The whole window as last drawn, for a person to look at.
    void save_window(const std::string& name) const
    {
        picture_rgba shot;
        ASSERT_TRUE(shot.create(screen_w, screen_h));
        glReadPixels(0, 0, screen_w, screen_h, GL_RGBA, GL_UNSIGNED_BYTE, shot.get_pixels());
        EXPECT_TRUE(picture_rgba::save_png((folder_->previous() / name).string(), shot));
    }

    // The search field with a text typed into it, and where it is to show.
    struct typed_field {
        wixel::label* search = nullptr;
        wixel::point at;
        wixel::extent size;
        // Inside the frame, left of the icons.
        wixel::text_box area;
        // From the clear icon's left end to the field's right end, and how
        // it looks with one letter typed.
        wixel::text_box icon_strip;
        std::vector<std::uint8_t> icons_with_one_letter;
        // The columns of the area just left of the icons: a text longer
        // than the field runs on into them, to where the field cuts it.
        wixel::text_box area_end() const { return {area.x + area.width - 9, area.y, 8, area.height}; }
    };
    // A click into the program's search field, then the text typed, letter
    // by letter, as the window sends it.
    typed_field type_into_the_field(const std::string& text)
    {
        typed_field f;
        // The field measures its text as the program does: with the font it
        // draws with, not the fixture's fixed advances.
        ui_->set_text_metrics(std::make_unique<wixel::font_text_metrics>());
        f.search = field(main_view::id_search);
        if (!f.search) {
            ADD_FAILURE() << "no search field";
            return f;
        }
        f.at = f.search->global_position();
        f.size = f.search->size();
        click_into(*f.search);
        type(text.substr(0, 1));
        ticks(3);
        const wixel::label::search_icons icons = f.search->search_icon_boxes(f.at);
        if (!f.search->is_editing() || !icons.search || !icons.clear) {
            ADD_FAILURE() << "not edited, or no icons";
            return f;
        }
        f.area = {f.at.x + 1, f.at.y + 1, icons.clear->x - f.at.x - 2, f.size.height - 2};
        f.icon_strip = {icons.clear->x, f.at.y + 1, f.at.x + f.size.width - 1 - icons.clear->x, f.size.height - 2};
        f.icons_with_one_letter = pixels_of(f.icon_strip);
        type(text.substr(1));
        ticks(3);
        EXPECT_EQ(f.search->get_name(), text);
        return f;
    }
    // Ctrl+A, then the text typed over it.
    void type_over(const std::string& text)
    {
        platform_.keys = {true, false, false};
        press_key(vk::letter('A'));
        platform_.keys = {};
        type(text);
    }
};

// Wider than the field.
const std::string long_text = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop";

TEST_F(application_search_field_test, a_text_longer_than_the_field_stays_inside_it_clear_of_its_icons_with_the_caret_in_view)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    wixel::label* search = field(main_view::id_search);
    ASSERT_NE(search, nullptr);
    const wixel::point at = search->global_position();
    const wixel::extent size = search->size();
    const std::string& text = long_text;
    // What lies right of the field, over its height.
    const wixel::text_box beside{at.x + size.width, at.y, 160, size.height};
    const std::vector<std::uint8_t> beside_at_first = pixels_of(beside);

    const typed_field typed = type_into_the_field(text);
    ASSERT_EQ(typed.search, search);
    ASSERT_FALSE(HasFailure());
    const wixel::text_box& icon_strip = typed.icon_strip;
    const std::vector<std::uint8_t>& icons_with_one_letter = typed.icons_with_one_letter;
    save_window("application_search_field_typed.png");
    EXPECT_EQ(search->size().width, size.width) << "the field widened";
    EXPECT_TRUE(pixels_of(icon_strip) == icons_with_one_letter) << "text under the icons";
    EXPECT_TRUE(pixels_of(beside) == beside_at_first) << "text past the field's end";
    const wixel::text_box& area = typed.area;
    // The caret drawn in the area; its column.
    const auto caret_in_view = [&](const char* where) {
        const std::vector<wixel::text_box> caret = search->marker_boxes(at);
        if (caret.size() != 1 || caret[0].width != 1) {
            ADD_FAILURE() << where << ": no caret";
            return area.x;
        }
        EXPECT_GE(caret[0].x, area.x) << where;
        EXPECT_LT(caret[0].x, area.x + area.width) << where;
        EXPECT_TRUE(dark_at(caret[0].x, caret[0].y + caret[0].height / 2)) << where << ": no caret drawn";
        return caret[0].x;
    };
    // At the text's end: the last letters just before the caret.
    const auto text_ends_at_the_caret = [&](const char* where) {
        const std::int32_t caret = caret_in_view(where);
        const std::int32_t from = std::max(area.x, caret - 30);
        EXPECT_GT(inked_pixels({from, area.y, caret - from, area.height}), 20) << where << ": no letters";
    };
    const auto first_letters_shown = [&](const char* where) {
        EXPECT_GT(inked_pixels({area.x, area.y, 30, area.height}), 20) << where << ": not the first letters";
    };
    text_ends_at_the_caret("at the end");

    // A click in the text puts the caret where the pointer is.
    const std::int32_t clicked_x = area.x + area.width / 2;
    click_at({clicked_x, at.y + size.height / 2});
    ticks(3);
    ASSERT_TRUE(search->is_editing());
    const std::vector<wixel::text_box> placed = search->marker_boxes(at);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0].x, clicked_x, 8);
    EXPECT_GT(search->get_marker_end(), 0);
    EXPECT_LT(search->get_marker_end(), static_cast<std::int32_t>(text.size()));

    // Home shows the start again; End the end.
    press_key(vk::home);
    ticks(3);
    caret_in_view("at the start");
    first_letters_shown("at the start");
    press_key(vk::end);
    ticks(3);
    text_ends_at_the_caret("at the end again");
    EXPECT_TRUE(pixels_of(icon_strip) == icons_with_one_letter) << "text under the icons";
    // Back past the area's left end, the text follows the caret.
    for (int i = 0; i < 35; ++i)
        press_key(vk::left);
    ticks(3);
    caret_in_view("35 letters back");
    EXPECT_EQ(search->get_marker_end(), static_cast<std::int32_t>(text.size()) - 35);
    // Letters taken from the end: the end stays at the caret, and a text
    // that fits again starts at the field's left end.
    press_key(vk::end);
    press_key(vk::back);
    ticks(3);
    text_ends_at_the_caret("one letter taken");
    for (int i = 0; i < 24; ++i)
        press_key(vk::back);
    ticks(3);
    ASSERT_EQ(search->get_name(), text.substr(0, 17));
    text_ends_at_the_caret("17 letters left");
    first_letters_shown("17 letters left");
    EXPECT_EQ(caret_in_view("17 letters left"),
              at.x + search->get_margin_x() + ui_->metrics().text_width(text.substr(0, 17), search->get_font()))
        << "the text is still scrolled";

    // Out of editing the whole text stays clipped to the field.
    type(text.substr(17));
    press_key(vk::enter);
    ticks(3);
    ASSERT_FALSE(search->is_editing());
    EXPECT_TRUE(pixels_of(beside) == beside_at_first) << "text past the field's end";
    save_window("application_search_field_left.png");
}

TEST_F(application_search_field_test, out_of_editing_a_long_text_shows_its_start_cut_left_of_the_icons_as_while_edited)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // 49 letters.
    const std::string text = long_text + "qrstuvw";
    const typed_field f = type_into_the_field(text);
    ASSERT_FALSE(HasFailure());
    press_key(vk::enter);
    ticks(3);
    ASSERT_FALSE(f.search->is_editing());
    save_window("application_search_field_out_of_editing.png");
    EXPECT_TRUE(pixels_of(f.icon_strip) == f.icons_with_one_letter) << "text under the icons";
    EXPECT_GT(inked_pixels(f.area_end()), 0) << "the text stops short of where the field cuts it";
    // Its start, whatever follows: a longer text with the same start shows
    // the same, where a text shown at its end would not.
    const std::vector<std::uint8_t> shown = pixels_of(f.area);
    click_into(*f.search);
    type_over(text + "xyzabcdefghijk");
    press_key(vk::enter);
    ticks(3);
    ASSERT_FALSE(f.search->is_editing());
    EXPECT_EQ(f.search->get_name(), text + "xyzabcdefghijk");
    EXPECT_TRUE(pixels_of(f.area) == shown) << "not the text's start";
}

TEST_F(application_search_field_test, wherever_the_caret_is_a_long_text_is_cut_left_of_the_icons)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    const typed_field f = type_into_the_field(long_text);
    ASSERT_FALSE(HasFailure());
    const std::int32_t length = static_cast<std::int32_t>(long_text.size());
    struct case_ {
        const char* where;
        int from;          // Home or End
        int steps;         // then this many presses
        int step;          // of this key
        std::int32_t caret;  // the caret's place in the text
    };
    const case_ cases[] = {
        {"at the start", vk::home, 0, vk::right, 0},
        {"ten letters in", vk::home, 10, vk::right, 10},
        {"35 letters back", vk::end, 35, vk::left, length - 35},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.where);
        press_key(c.from);
        for (int i = 0; i < c.steps; ++i)
            press_key(c.step);
        ticks(3);
        ASSERT_EQ(f.search->get_marker_end(), c.caret);
        EXPECT_TRUE(pixels_of(f.icon_strip) == f.icons_with_one_letter) << "text under the icons";
        EXPECT_GT(inked_pixels(f.area_end()), 0) << "the text stops short of where the field cuts it";
    }
    // A click in the text, the caret where the pointer is.
    click_at({f.area.x + f.area.width / 2, f.at.y + f.size.height / 2});
    ticks(3);
    ASSERT_TRUE(f.search->is_editing());
    EXPECT_TRUE(pixels_of(f.icon_strip) == f.icons_with_one_letter) << "after a click: text under the icons";
}

TEST_F(application_search_field_test, letters_taken_from_a_long_text_leave_no_blank_at_its_end_while_its_start_is_hidden)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    const typed_field f = type_into_the_field(long_text);
    ASSERT_FALSE(HasFailure());
    const key_modifiers_state shift{false, false, true};
    struct case_ {
        const char* what;
        std::vector<int> keys;  // pressed after End
        key_modifiers_state held;
        std::vector<int> then;  // what takes the letters
    };
    const std::vector<int> five_back(5, vk::back);
    const case_ cases[] = {
        {"five Backspaces at the end", {}, {}, five_back},
        {"five Deletes eight letters back", std::vector<int>(8, vk::left), {}, std::vector<int>(5, vk::del)},
        {"five Backspaces eight letters back", std::vector<int>(8, vk::left), {}, five_back},
        {"five letters selected at the end, Backspace", std::vector<int>(5, vk::left), shift, {vk::back}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        type_over(long_text);
        press_key(vk::end);
        ticks(3);
        platform_.keys = c.held;
        for (const int key : c.keys)
            press_key(key);
        platform_.keys = {};
        for (const int key : c.then)
            press_key(key);
        ticks(3);
        ASSERT_EQ(f.search->get_name().size(), long_text.size() - 5);
        // Still longer than the field: its end at the field's cut, none of
        // the field left blank after it.
        EXPECT_GT(inked_pixels(f.area_end()), 0) << "the text scrolled past its end";
        EXPECT_TRUE(pixels_of(f.icon_strip) == f.icons_with_one_letter) << "text under the icons";
    }
}

}  // namespace
}  // namespace kelo::test
