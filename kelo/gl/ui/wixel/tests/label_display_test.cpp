#include "kelo/gl/ui/wixel/label.h"

#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

using label_display_test = test::wixel_fixture;

std::vector<std::string> texts_of(const label& l)
{
    std::vector<std::string> texts;
    for (const label_text_line& line : l.get_lines())
        texts.push_back(line.label_string_);
    return texts;
}

// A label of a fixed width that wraps (mode 8).
std::unique_ptr<label> wrapping_label(std::int32_t width, const std::string& text)
{
    auto l = std::make_unique<label>("", 1);
    l->set_auto_resize(false);
    l->set_size(width, 40);
    l->set_label_mode(8);
    l->set_label(text);
    return l;
}

TEST_F(label_display_test, each_mode_cuts_the_text_into_its_lines)
{
    struct case_ {
        std::string text;
        std::int32_t mode;
        std::vector<std::string> lines;
    };
    const case_ cases[] = {
        {"a\nb", 0, {"a b"}},
        {"a\nb", 3, {"a b"}},
        {"a\nb", 2, {"a", "b"}},
        {"a\n", 2, {"a", ""}},
        {"\n\n", 2, {"", "", ""}},
        {"", 2, {""}},
        {"a\nb", 9, {"a b"}},
    };
    for (const auto& c : cases) {
        label l(c.text, 1);
        l.set_label_mode(c.mode);
        EXPECT_EQ(texts_of(l), c.lines) << c.mode << " '" << c.text << "'";
        EXPECT_EQ(l.get_name(), c.text);
        // Measured: the widest line, lines x 14 + 2 x 2; auto-resized to it.
        std::int32_t widest = 0;
        for (const auto& line : c.lines)
            widest = std::max(widest, static_cast<std::int32_t>(line.size()) * 7);
        EXPECT_EQ(l.get_label_size(), (extent{widest, static_cast<std::int32_t>(c.lines.size()) * 14 + 4}));
        EXPECT_EQ(l.size(), (extent{widest + 8, static_cast<std::int32_t>(c.lines.size()) * 14 + 4}));
    }
}

TEST_F(label_display_test, an_empty_label_is_one_empty_line_and_its_margins)
{
    const label l("", 1);
    ASSERT_EQ(l.get_lines().size(), 1u);
    EXPECT_EQ(l.get_label_size(), (extent{0, 18}));
    EXPECT_EQ(l.size(), (extent{8, 18}));
    EXPECT_EQ(l.type(), 21);

    // Without a font the lines still exist and only the margins are measured.
    text_.has_fonts = false;
    const label no_font("abc", 1);
    ASSERT_EQ(texts_of(no_font), std::vector<std::string>{"abc"});
    EXPECT_EQ(no_font.get_lines()[0].label_width_, 0);
    EXPECT_EQ(no_font.get_label_size(), (extent{0, 4}));
}

TEST_F(label_display_test, the_size_stays_within_the_minimum_and_maximum)
{
    label l("", 1);
    l.set_min_size(30, 30);
    l.set_max_size(50, 100);
    l.set_label("x");
    EXPECT_EQ(l.size(), (extent{30, 30}));
    l.set_label(std::string(20, 'x'));
    EXPECT_EQ(l.size(), (extent{50, 30}));
}

TEST_F(label_display_test, set_label_changes_nothing_for_the_same_text_or_while_editing)
{
    label l("abc", 1);
    l.set_use_label_as_tooltip(true);
    l.set_label("abc");
    EXPECT_EQ(l.tooltip(), "");
    l.set_editable(true);
    l.set_edit_enable(true);
    l.set_label("other");
    EXPECT_EQ(l.get_name(), "abc");
    EXPECT_EQ(l.tooltip(), "");
    l.set_edit_enable(false);
    l.set_label("other");
    EXPECT_EQ(l.get_name(), "other");
    EXPECT_EQ(l.tooltip(), "other");
}

TEST_F(label_display_test, the_skin_type_decides_text_and_size)
{
    skin_tiles_[30] = {16, 12};
    label l("abc", 1);
    EXPECT_EQ(l.get_skin_type(), 46);
    EXPECT_TRUE(l.show_label());
    l.set_label_icon(30);
    EXPECT_FALSE(l.show_label());
    EXPECT_EQ(l.size(), (extent{16, 12}));
    l.set_label_icon(31);  // no texture: the size stays
    EXPECT_EQ(l.size(), (extent{16, 12}));
    EXPECT_EQ(l.get_skin_type(), 31);
    l.set_label_icon(label::search_field_skin);
    EXPECT_TRUE(l.show_label());
    EXPECT_EQ(l.line_left(0), l.get_margin_x());  // left aligned
}

TEST_F(label_display_test, wrapping_breaks_after_spaces_and_cuts_long_words)
{
    struct case_ {
        std::int32_t width;
        std::string text;
        std::vector<std::string> lines;
    };
    // 7 px a character; the line limit is width - 4 - 14, the piece limit width - 4 - 28.
    const case_ cases[] = {
        {200, "aa bb cc", {"aa bb cc"}},                // narrower than the limit: whole
        {68, "aa bb cc", {"aa bb ", "cc"}},             // lines keep their space
        {60, "aaaaaaaaaa", {"aaaa", "aaaa", "aa"}},     // pieces just reach 28 px
        {60, "aaaa bbbb", {"aaaa", " bbb", "b"}},       // one space: cut by characters
        {68, "aa bb cc\ndd", {"aa bb ", "cc", "dd"}},   // paragraphs wrap apart
    };
    for (const auto& c : cases) {
        const auto l = wrapping_label(c.width, c.text);
        EXPECT_EQ(texts_of(*l), c.lines) << c.width << " '" << c.text << "'";
        for (const auto& line : l->get_lines())
            EXPECT_EQ(line.label_width_, static_cast<std::int32_t>(line.label_string_.size()) * 7);
    }
}

TEST_F(label_display_test, a_long_utf8_word_is_cut_between_its_characters)
{
    std::string word;
    for (int i = 0; i < 10; ++i)
        word += "\xC3\xA9";  // e with acute, in UTF-8
    const std::string four = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    const auto l = wrapping_label(60, word);
    EXPECT_EQ(texts_of(*l), (std::vector<std::string>{four, four, "\xC3\xA9\xC3\xA9"}));
    EXPECT_EQ(l->get_lines()[0].label_width_, 28);
}

// Names from outside are shown as UTF-8 when they are; what is typed into a
// label is Windows-1252, where two typed bytes can look like one UTF-8
// character: an editable label reads every byte as a character of its own.
TEST_F(label_display_test, an_editable_label_reads_its_bytes_as_typed_windows_1252)
{
    const std::string bytes = "\xC3\xA9";  // typed as two characters, or one in UTF-8
    label shown(bytes, 1);
    EXPECT_EQ(shown.get_label_size().width, 7);

    label typed(bytes, 2);
    typed.set_editable(true);
    EXPECT_EQ(typed.get_label_size().width, 14);
    typed.set_edit_enable(true);
    typed.set_text_alignment(1, 1);
    typed.set_markers(1, 1);  // between the two typed characters
    ASSERT_EQ(typed.marker_boxes({0, 0}).size(), 1u);
    EXPECT_EQ(typed.marker_boxes({0, 0})[0].x, 4 + 7);
    typed.set_markers(0, 2);
    EXPECT_EQ(typed.marker_boxes({0, 0})[0].width, 14);
    EXPECT_EQ(typed.hit_index(0, 4 + 12), 2);
    EXPECT_EQ(typed.hit_index(0, 4 + 6), 1);
}

TEST_F(label_display_test, positions_and_lines_map_back_and_forth)
{
    for (const std::int32_t mode : {0, 2, 8}) {
        auto l = wrapping_label(68, "");
        l->set_label_mode(mode);
        l->set_label("aa bb cc\n\ndd ee");
        const auto length = static_cast<std::int32_t>(l->get_name().size());
        for (std::int32_t pos = 0; pos <= length; ++pos) {
            std::int32_t line = -1;
            std::int32_t index = -1;
            l->pos_to_line_index(pos, line, index);
            ASSERT_LT(static_cast<std::size_t>(line), l->get_lines().size());
            std::int32_t back = -1;
            l->line_index_to_pos(line, index, back);
            EXPECT_EQ(back, pos) << "mode " << mode;
        }
    }
    // The end of a wrapped line that is not the paragraph's last stays on it.
    const auto l = wrapping_label(68, "aa bb cc");
    std::int32_t line = -1;
    std::int32_t index = -1;
    l->pos_to_line_index(6, line, index);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(index, 6);
}

TEST_F(label_display_test, lines_that_do_not_match_the_text_are_never_passed)
{
    label l("a\nb\nc", 1);
    std::istringstream block("<label> <text_mode> 2 </text_mode> </label>");
    l.load(block);  // the lines come from the file: none here
    ASSERT_TRUE(l.get_lines().empty());
    kelo::test::log_capture log;
    std::int32_t line = -1;
    std::int32_t index = -1;
    l.pos_to_line_index(4, line, index);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(log.count_containing("line_index < label_text_lines_.size()"), 1);

    // Editing starts from lines laid out again.
    l.set_editable(true);
    l.set_edit_enable(true);
    EXPECT_EQ(texts_of(l), (std::vector<std::string>{"a", "b", "c"}));
    l.pos_to_line_index(4, line, index);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(index, 0);
}

TEST_F(label_display_test, a_new_font_resizes_without_laying_the_lines_out_again)
{
    label l("abcd", 1);
    text_.advance = 10;
    font_desc bigger = l.get_font();
    bigger.size += 4;
    l.set_font(bigger);
    EXPECT_EQ(l.get_font(), bigger);
    EXPECT_EQ(l.get_lines()[0].label_width_, 28);  // measured with the old font
    l.set_label("abcde");
    EXPECT_EQ(l.get_lines()[0].label_width_, 50);
    EXPECT_EQ(l.size(), (extent{58, 18}));

    // Without auto-resize the size stays and so does the label's own measure.
    l.set_auto_resize(false);
    l.set_font(l.get_font());
    EXPECT_EQ(l.size(), (extent{58, 18}));
    EXPECT_EQ(l.get_label_size(), (extent{50, 18}));
}

TEST_F(label_display_test, a_copy_keeps_the_text_lines_and_mode)
{
    label l("a\nb", 1);
    l.set_label_mode(2, "Find");
    const label copy(l);
    EXPECT_EQ(texts_of(copy), texts_of(l));
    EXPECT_EQ(copy.get_label_mode(), 2);
    EXPECT_EQ(copy.get_placeholder(), "Find");
}

}  // namespace
}  // namespace kelo::wixel
