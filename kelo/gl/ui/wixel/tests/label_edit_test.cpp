#include "kelo/gl/ui/wixel/label.h"

#include "kelo/clipboard_data.h"
#include "kelo/clipboard_manager.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/system/clipboard_backend.h"
#include "kelo/system/cursor_ids.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace kelo::wixel {
namespace {

// The second argument of key_event; the value 3, used elsewhere in these tests, is a release.
constexpr std::int32_t first_press = 1;

// The clipboard as a string the test holds.
class fake_clipboard final : public clipboard_backend {
public:
    // Keeps a pointer to the test's string and not a copy, so both sides see each change. The
    // string must outlive the backend. An optional without a value stands for a clipboard with no
    // text.
    explicit fake_clipboard(std::optional<std::string>& text) : text_(&text) {}
    bool open() override { return true; }
    std::optional<std::string> get_text() override { return *text_; }
    void empty() override { text_->reset(); }
    bool set_text(const std::string& text) override
    {
        *text_ = text;
        return true;
    }

private:
    std::optional<std::string>* text_;
};

class label_edit_test : public test::wixel_fixture {
protected:
    // An editable label in the mode, editing its text, past the window in
    // which typed characters are dropped; every event it throws is kept.
    std::unique_ptr<label> editing(const std::string& text, std::int32_t mode = 0)
    {
        auto l = std::make_unique<label>(text, 7);
        // The mode has to be set before editing begins, because it decides what is selected at the
        // start: mode 4 selects the first number, mode 3 the whole text.
        l->set_label_mode(mode);
        l->set_editable(true);
        l->set_callback([this](event& e) { events_.push_back(e); });
        l->set_edit_enable(true);
        l->key_event(16, 3);  // a release clears the ignore window
        return l;
    }

    void press(label& l, std::int32_t key, key_modifiers_state keys = {})
    {
        // The label asks the platform for the modifiers, so they are held only for this one key.
        // Left set, Ctrl would make later typed characters disappear.
        platform_.keys = keys;
        l.key_event(key, first_press);
        platform_.keys = {};
    }

    void type(label& l, const std::string& text)
    {
        // Characters go in one at a time, so a mode that refuses one of them still gets the rest.
        for (const char c : text)
            l.treat_char(c);
    }

    std::vector<event> events_;
};

// The fields are in the order Ctrl, Alt, Shift.
const key_modifiers_state ctrl{true, false, false};
const key_modifiers_state shift{false, false, true};

TEST_F(label_edit_test, parse_time_code_reads_fields_from_the_right)
{
    const kelo::time base(0, 0, 10, 0);
    struct case_ {
        std::string text;
        bool result;
        kelo::time expected;
    };
    // The expected values are built with the same additions and subtractions on time, so the
    // comparison does not depend on how the sum is rounded.
    kelo::time plus_five = base;
    plus_five += kelo::time(0, 0, 0, 5);
    kelo::time minus_minute = kelo::time(0, 2, 0, 0);
    minus_minute -= kelo::time(0, 1, 0, 0);
    // Digits without separators are split in pairs from the right: 1234567 gives 67, 45, 23 and 1.
    // A leading plus adds to the value passed in, and a text that cannot be read returns false and
    // leaves that value alone.
    const case_ cases[] = {
        {"+5", true, plus_five},
        {"1234567", true, kelo::time(1, 23, 45, 67)},
        {"1:2:3:4", true, kelo::time(1, 2, 3, 4)},
        {"9:1:2:3:4", true, kelo::time(1, 2, 3, 4)},  // a fifth field is ignored
        {"x:-3:4", true, kelo::time(0, 0, 0, 4)},      // unreadable and negative fields count 0
        {"", false, base},
    };
    for (const auto& c : cases) {
        // The function reads and changes its argument, so each case starts again from the base.
        kelo::time value = base;
        EXPECT_EQ(parse_time_code(c.text, value), c.result) << c.text;
        EXPECT_DOUBLE_EQ(value.get_microseconds(), c.expected.get_microseconds()) << c.text;
    }
    kelo::time two_minutes(0, 2, 0, 0);
    // Read from the right, -1:00:00 is one minute, taken from the two minutes already there.
    EXPECT_TRUE(parse_time_code("-1:00:00", two_minutes));
    EXPECT_DOUBLE_EQ(two_minutes.get_microseconds(), minus_minute.get_microseconds());
}

TEST_F(label_edit_test, text_checks)
{
    // Unfinished numbers have to pass, since the text is checked after each character: the empty
    // text and "12." are on the way to a number. A comma counts as a decimal point.
    for (const char* yes : {"", "1", "-1.5", ",5", "12.", "007"})
        EXPECT_TRUE(is_number(yes)) << yes;
    // A minus is allowed only in front, a plus nowhere, and comma and point together count as two
    // points.
    for (const char* no : {"+1", "1.5.", "1-", "a", "1,2.3"})
        EXPECT_FALSE(is_number(no)) << no;
    // Either side of the space may be empty and a single number passes too; a second space does
    // not.
    for (const char* yes : {"12 34", "12 ", " 3", "1.5 -2", "7"})
        EXPECT_TRUE(is_number_pair(yes)) << yes;
    for (const char* no : {"1 2 3", "a 1", "1 b"})
        EXPECT_FALSE(is_number_pair(no)) << no;
    EXPECT_EQ(count_char("a:b:c", ':'), 2);
    EXPECT_TRUE(validate_regex("anything", ""));
    EXPECT_TRUE(validate_regex("123", "[0-9]+"));
    EXPECT_FALSE(validate_regex("123a", "[0-9]+"));  // the whole text must match
}

TEST_F(label_edit_test, each_mode_converts_and_checks_what_is_typed)
{
    struct case_ {
        std::int32_t mode;
        std::string typed;
        std::string result;
    };
    // Each character is converted first and then accepted or refused alone. For 1.2.3.4.5 in mode
    // 6 the points turn into colons, the fourth is refused, and the 5 then joins the 4: 1:2:3:45.
    const case_ cases[] = {
        {3, "1,5", "1.5"},
        {3, "1,5.", "1.5"},  // a second point is refused
        {3, "-2", "-2"},
        {3, "2-", "2"},
        {3, "+1", "1"},
        {4, "1,5 2", "1.5 2"},
        {4, "1 2 3", "1 23"},  // a second space is refused
        {5, "a,b", "a.b"},
        {6, "1.2.3.4.5", "1:2:3:45"},  // a fourth separator is refused
        {6, "+5a", "+5"},
        {9, "abc", ""},  // an unknown mode takes nothing
    };
    for (const auto& c : cases) {
        const auto l = editing("", c.mode);
        type(*l, c.typed);
        EXPECT_EQ(l->get_name(), c.result) << c.mode << " " << c.typed;
        // The marker follows the accepted characters only and ends behind the last one.
        EXPECT_EQ(l->get_marker_end(), static_cast<std::int32_t>(c.result.size()));
    }
    // Newlines: spaces on one line, kept in the paragraph modes.
    for (const auto& [mode, result] : std::vector<std::pair<std::int32_t, std::string>>{{0, "a b"}, {2, "a\nb"}}) {
        const auto l = editing("", mode);
        l->insert("a\nb");
        EXPECT_EQ(l->get_name(), result);
    }
}

TEST_F(label_edit_test, insertion_replaces_the_selection_and_refusal_changes_nothing)
{
    const auto l = editing("hello", 3);  // all selected: "hello" is no number
    // Inserting nothing does not delete the selection, so the end marker stays at 5.
    l->insert("");
    EXPECT_EQ(l->get_marker_end(), 5);
    // The check is made on the text as it would become: with "hello" replaced, "4" is a number and
    // is taken.
    l->insert("4");
    EXPECT_EQ(l->get_name(), "4");
    l->set_markers(0, 1);
    // The x would replace the selected 4 and leave no number. The label keeps both the text and
    // the selection.
    l->insert("x");
    EXPECT_EQ(l->get_name(), "4");
    EXPECT_EQ(l->get_marker_start(), 0);
    EXPECT_EQ(l->get_marker_end(), 1);
}

TEST_F(label_edit_test, a_validation_pattern_decides_and_a_bad_one_refuses_without_throwing)
{
    auto l = editing("", 7);
    type(*l, "ab");  // an empty pattern accepts everything
    EXPECT_EQ(l->get_name(), "ab");

    l = editing("", 7);
    // The pattern has to accept each step on the way, as it is matched against the whole text
    // after each character: "1" passes, "1a" is refused, "12" passes.
    l->set_validation_regex("[0-9]*");
    type(*l, "1a2");
    EXPECT_EQ(l->get_name(), "12");

    l = editing("", 7);
    // The open bracket is never closed, so building the regex throws. The exception is logged once
    // for the one character typed, and the character is refused.
    l->set_validation_regex("([0-9]");
    kelo::test::log_capture logs;
    EXPECT_NO_THROW(type(*l, "1"));
    EXPECT_EQ(l->get_name(), "");
    EXPECT_EQ(logs.count_containing("Exception in validate_regex() - "), 1);
}

TEST_F(label_edit_test, characters_are_dropped_until_the_first_key_and_with_one_of_ctrl_or_alt)
{
    // Built by hand, because editing() already sends the release that ends the time in which
    // characters are dropped.
    label l("", 7);
    l.set_editable(true);
    l.set_edit_enable(true);
    EXPECT_FALSE(l.treat_char('a'));
    l.key_event(65, 3);
    EXPECT_TRUE(l.treat_char('a'));
    // With Ctrl alone the character is reported as handled but not inserted. Ctrl and Alt together
    // are how AltGr arrives, and its characters must go in. Tab is also handled without being
    // inserted, which leaves "ac".
    platform_.keys = ctrl;
    EXPECT_TRUE(l.treat_char('b'));
    platform_.keys = {true, true, false};  // AltGr
    EXPECT_TRUE(l.treat_char('c'));
    platform_.keys = {};
    EXPECT_TRUE(l.treat_char('\t'));
    EXPECT_EQ(l.get_name(), "ac");
}

TEST_F(label_edit_test, leaving_edit_mode_throws_the_text_event_and_escape_restores)
{
    auto l = editing("old");
    // The whole text is selected when editing starts, so the typed text replaces "old" and is not
    // added to it.
    type(*l, "new");
    press(*l, 13);
    EXPECT_FALSE(l->is_editing());
    ui().throw_all_events();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].type, 21u);
    EXPECT_EQ(events_[0].event_type, 7);
    EXPECT_EQ(events_[0].id, 7);
    // The event carries the new text in s_value and the text from before the edit in s_data.
    EXPECT_EQ(events_[0].s_value, "new");
    EXPECT_EQ(events_[0].s_data, "old");

    events_.clear();
    // The first label is destroyed here. It has already left edit mode, so it adds no event to the
    // list just cleared.
    l = editing("old");
    type(*l, "new");
    press(*l, 27);
    EXPECT_FALSE(l->is_editing());
    EXPECT_EQ(l->get_name(), "old");
    ui().throw_all_events();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].s_value, "old");
    // After Escape an event is still thrown, with the restored text and an empty s_data.
    EXPECT_EQ(events_[0].s_data, "");
}

TEST_F(label_edit_test, enter_ends_editing_and_ctrl_enter_breaks_a_multi_line_text)
{
    auto l = editing("ab", 2);
    // Removes the selection made at the start; otherwise the line break would replace the whole
    // text.
    l->set_markers(1, 1);
    press(*l, 13, ctrl);
    EXPECT_EQ(l->get_name(), "a\nb");
    EXPECT_TRUE(l->is_editing());
    press(*l, 13);
    EXPECT_FALSE(l->is_editing());

    l = editing("ab", 0);
    // In the one-line mode Ctrl changes nothing: Enter ends editing and no break is put in.
    press(*l, 13, ctrl);
    EXPECT_FALSE(l->is_editing());
    EXPECT_EQ(l->get_name(), "ab");
}

TEST_F(label_edit_test, the_time_code_mode_commits_relative_edits)
{
    const kelo::time start(0, 0, 10, 0);
    const auto l = editing(start.to_string(), 6);
    // The typed +5 replaces the shown time, yet it is added to the time that stood there before
    // the edit: 10 seconds plus 5 units of the last field.
    type(*l, "+5");
    press(*l, 13);
    kelo::time expected = start;
    expected += kelo::time(0, 0, 0, 5);
    EXPECT_EQ(l->get_name(), expected.to_string());

    // A text that is no time code stays as typed.
    const auto empty = editing("", 6);
    press(*empty, 13);
    EXPECT_EQ(empty->get_name(), "");
}

TEST_F(label_edit_test, ctrl_backspace_removes_back_to_the_last_separator)
{
    const auto l = editing("C:/dir/file.txt");
    // The marker position has no influence: from position 3 the key still removes ".txt" at the
    // end of the text. The marker then goes to the new end, 11. The next press removes "/file",
    // separator included.
    l->set_markers(3, 3);
    press(*l, 8, ctrl);
    EXPECT_EQ(l->get_name(), "C:/dir/file");
    EXPECT_EQ(l->get_marker_start(), 11);
    EXPECT_EQ(l->get_marker_end(), 11);
    press(*l, 8, ctrl);
    EXPECT_EQ(l->get_name(), "C:/dir");
}

TEST_F(label_edit_test, arrows_home_and_end_move_and_extend_the_selection)
{
    const auto l = editing("abcdef");
    l->set_markers(2, 2);
    press(*l, 39, shift);
    press(*l, 39, shift);
    EXPECT_EQ(l->get_marker_start(), 2);
    EXPECT_EQ(l->get_marker_end(), 4);
    press(*l, 35, shift);
    EXPECT_EQ(l->get_marker_start(), 2);
    EXPECT_EQ(l->get_marker_end(), 6);
    // Home with Shift widens the selection from 2 to 6 into 0 to 6. The order of the two markers
    // is left open, hence the minimum and maximum.
    press(*l, 36, shift);
    EXPECT_EQ(std::min(l->get_marker_start(), l->get_marker_end()), 0);
    EXPECT_EQ(std::max(l->get_marker_start(), l->get_marker_end()), 6);
    press(*l, 37);  // a selection collapses to its lower end
    EXPECT_EQ(l->get_marker_start(), 0);
    EXPECT_EQ(l->get_marker_end(), 0);
    press(*l, 39, ctrl);  // to the end: no space
    EXPECT_EQ(l->get_marker_end(), 6);
}

TEST_F(label_edit_test, up_and_down_without_selection_go_to_the_ends_of_a_multi_line_text)
{
    const auto l = editing("ab\ncd\nef", 2);
    // Position 4 is inside the middle line. Up goes to 0 and Down to 8, the length of the whole
    // text, and not to the line above or below.
    l->set_markers(4, 4);
    press(*l, 38);
    EXPECT_EQ(l->get_marker_end(), 0);
    press(*l, 40);
    EXPECT_EQ(l->get_marker_end(), 8);
    // Left at the start of a line goes to the end of the previous one.
    l->set_markers(3, 3);
    press(*l, 37);
    EXPECT_EQ(l->get_marker_end(), 2);
}

TEST_F(label_edit_test, the_number_pair_mode_selects_one_number_at_a_time)
{
    const auto l = editing("12 34", 4);
    EXPECT_EQ(l->get_marker_start(), 0);
    EXPECT_EQ(l->get_marker_end(), 2);
    press(*l, 9);
    EXPECT_EQ(l->get_marker_start(), 3);
    EXPECT_EQ(l->get_marker_end(), 5);
    press(*l, 9);
    EXPECT_EQ(l->get_marker_start(), 0);
    EXPECT_EQ(l->get_marker_end(), 2);
    // The space key moves to the other number as Tab does. The space character that follows it
    // must then not replace the selected 34.
    press(*l, 32);
    EXPECT_EQ(l->get_marker_start(), 3);
    l->treat_char(' ');
    EXPECT_EQ(l->get_name(), "12 34");
    l->set_markers(2, 2);
    // Deleting the only space, from either side, would join the two numbers to 1234, so both keys
    // are refused.
    press(*l, 46);  // delete before the space
    l->set_markers(3, 3);
    press(*l, 8);  // backspace after it
    EXPECT_EQ(l->get_name(), "12 34");
}

TEST_F(label_edit_test, tab_walks_the_time_code_fields)
{
    const auto l = editing("01:02:03:04", 6);
    l->set_markers(0, 0);
    // Each field has two digits and a colon, so fields start at 0, 3, 6 and 9. Starting from the
    // first field, Tab goes on to the second and after the last comes back to the first.
    const std::pair<std::int32_t, std::int32_t> forward[] = {{3, 5}, {6, 8}, {9, 11}, {0, 2}};
    for (const auto& [start, end] : forward) {
        press(*l, 9);
        EXPECT_EQ(l->get_marker_start(), start);
        EXPECT_EQ(l->get_marker_end(), end);
    }
    press(*l, 9, shift);  // from the first field back to the last
    EXPECT_EQ(l->get_marker_start(), 9);
    EXPECT_EQ(l->get_marker_end(), 11);
}

TEST_F(label_edit_test, copy_and_paste_go_through_the_clipboard_manager)
{
    std::optional<std::string> clipboard;
    // The manager is shared by the whole program, so the backend set here has to be taken out
    // again at the end of the test.
    clipboard_manager::instance()->set_backend(std::make_unique<fake_clipboard>(clipboard));
    const auto l = editing("hello world");
    l->set_markers(0, 5);
    press(*l, 67, ctrl);
    EXPECT_EQ(clipboard, "hello");
    l->set_markers(11, 11);
    clipboard = "!";
    press(*l, 86, ctrl);
    EXPECT_EQ(l->get_name(), "hello world!");
    // The manager holds data of its own beside the backend, so both are emptied; otherwise an
    // earlier copy could still be pasted.
    clipboard_manager::instance()->set_data(clipboard_data::make_empty());
    clipboard.reset();
    press(*l, 86, ctrl);  // no text there: nothing changes
    EXPECT_EQ(l->get_name(), "hello world!");
    // Must come before the local string goes away, as the backend points to it.
    clipboard_manager::instance()->set_backend(nullptr);
}

TEST_F(label_edit_test, the_search_mode_reports_every_change)
{
    const auto l = editing("", 1);
    type(*l, "ab");
    press(*l, 8);
    ui().throw_all_events();
    // Two typed characters and one Backspace give three events while the label is still being
    // edited; Enter is not needed.
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[1].s_value, "ab");
    EXPECT_EQ(events_[2].s_value, "a");
}

TEST_F(label_edit_test, double_click_selects_words_and_a_drag_extends)
{
    const auto l = editing("ab  cd");
    // Characters start at x 4, 7 px each.
    const std::pair<std::int32_t, std::pair<std::int32_t, std::int32_t>> cases[] = {
        {19, {0, 2}}, {26, {0, 2}}, {34, {4, 6}}, {100, {4, 6}}, {5, {0, 2}}};
    for (const auto& [x, selection] : cases) {
        mouse_state m;
        m.state = mouse_state::double_click;
        m.local_position = {x, 5};
        EXPECT_TRUE(l->mouse_event(m));
        EXPECT_EQ(l->get_marker_start(), selection.first) << x;
        EXPECT_EQ(l->get_marker_end(), selection.second) << x;
    }
    mouse_state m;
    m.state = mouse_state::pressed;
    m.local_position = {5, 5};
    EXPECT_TRUE(l->mouse_event(m));
    m.state = mouse_state::dragged;
    // (20 - 4) / 7 is a little over 2, so the drag ends behind 'b' while the press at x 5 set the
    // start to 0.
    m.local_position = {20, 5};
    EXPECT_TRUE(l->mouse_event(m));
    m.state = mouse_state::released;
    EXPECT_TRUE(l->mouse_event(m));
    EXPECT_EQ(l->get_marker_start(), 0);
    EXPECT_EQ(l->get_marker_end(), 2);
    EXPECT_FALSE(l->mouse_event(m));  // not selecting any more
}

TEST_F(label_edit_test, a_press_starts_editing_and_focus_loss_ends_it)
{
    // Not made with editing(), because here the mouse press itself has to start edit mode.
    label l("abc", 7);
    l.set_callback([this](event& e) { events_.push_back(e); });
    l.set_editable(true);
    EXPECT_EQ(l.get_cursor(), cursor_id::text_beam);
    mouse_state m;
    m.state = mouse_state::pressed;
    EXPECT_TRUE(l.mouse_event(m));
    EXPECT_TRUE(l.is_editing());
    // The label must have the focus first, so that taking it away counts as a loss. This throws
    // the text event although the text is unchanged.
    ui().set_focus(&l);
    ui().set_focus(nullptr);
    EXPECT_FALSE(l.is_editing());
    ui().throw_all_events();
    EXPECT_EQ(events_.size(), 1u);
}

TEST_F(label_edit_test, the_search_field_clears_with_its_icon)
{
    // Gives both icons a size of 16. In a field 200 wide the search icon then covers 181 to 196
    // and the clear icon, 5 pixels further left, 160 to 175, so 190, 170 and 50 hit the search
    // icon, the clear icon and the text.
    skin_tiles_[label::clear_icon_skin] = {16, 16};
    skin_tiles_[label::search_icon_skin] = {16, 16};
    label l("query", 7);
    l.set_label_icon(label::search_field_skin);
    l.set_auto_resize(false);
    l.set_size(200, 20);
    l.set_editable(true);
    l.set_callback([this](event& e) { events_.push_back(e); });
    EXPECT_EQ(l.search_field_part_at(170, 10), 1);
    EXPECT_EQ(l.search_field_part_at(190, 10), 2);
    EXPECT_EQ(l.search_field_part_at(50, 10), 3);

    mouse_state m;
    m.state = mouse_state::pressed;
    m.local_position = {190, 10};
    EXPECT_FALSE(l.mouse_event(m));  // the search icon does nothing
    m.local_position = {170, 10};
    // Clearing works without edit mode and gives a single event.
    EXPECT_TRUE(l.mouse_event(m));
    EXPECT_EQ(l.get_name(), "");
    ui().throw_all_events();
    EXPECT_EQ(events_.size(), 1u);

    l.set_label("again");
    events_.clear();
    m.local_position = {50, 10};
    EXPECT_TRUE(l.mouse_event(m));  // the text area starts editing
    EXPECT_TRUE(l.is_editing());
    m.local_position = {170, 10};
    // Clearing during an edit also ends the edit, and two events come instead of one.
    l.mouse_event(m);
    ui().throw_all_events();
    EXPECT_EQ(events_.size(), 2u);
    EXPECT_FALSE(l.is_editing());
    // The press that cleared the text ended editing: it starts no drag.
    EXPECT_FALSE(l.is_mouse_selecting());
    EXPECT_EQ(l.get_marker_start(), 0);
    EXPECT_EQ(l.get_marker_end(), 0);

    l.mouse_on({50, 10});
    EXPECT_EQ(l.get_hovered_part(), 3);
    EXPECT_EQ(platform_.cursor_shapes.back(), cursor_id::text_beam);
    l.mouse_out();
    // Leaving the label resets the hovered part to 0 and puts the arrow back.
    EXPECT_EQ(l.get_hovered_part(), 0);
    EXPECT_EQ(platform_.cursor_shapes.back(), cursor_id::arrow);
}

TEST_F(label_edit_test, undo_and_redo_set_the_text_unless_editing)
{
    label l("a", 7);
    event e;
    e.event_type = 7;
    e.id = 7;
    e.s_value = "b";
    l.process_event(e);
    EXPECT_EQ(l.get_name(), "b");
    // The event is of the same kind but carries another label's id, so the text stays as it is.
    e.id = 8;
    e.s_value = "c";
    l.process_event(e);
    EXPECT_EQ(l.get_name(), "b");
}

TEST_F(label_edit_test, a_label_destroyed_while_editing_reports_its_text)
{
    {
        // The label is destroyed at the end of this block while it is still in edit mode. The
        // event is delivered after that, which works because the callback holds the fixture and
        // not the label.
        const auto l = editing("x");
    }
    ui().throw_all_events();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].s_value, "x");
}

}  // namespace
}  // namespace kelo::wixel
