/*
 * Drives a message box through a simulated window interface and checks its answers, its layout and
 * its life as a popup. Key presses and clicks queue events in the interface; the fixture's
 * callback collects them when they are thrown, so a test acts first and then reads the result with
 * `run()`. The layout tests set a screen size, build or resize a box, and compare the label,
 * scroll pane, button row and box with the window's edges. Boxes handed to the interface as popups
 * are raw pointers that the tests do not delete, while boxes used on their own live on the stack
 * or in a `unique_ptr`.
 */
#include "kelo/gl/ui/wixel/message_box.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/system/virtual_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kelo::wixel {
namespace {

// Shared setup for the tests: events thrown by the interface land in `events_`, and the helpers
// turn window coordinates into clicks and bounds checks.
class message_box_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the override, so the base setup has to be run by hand, and before
        // `ui()` is used.
        test::wixel_fixture::SetUp();
        ui().set_callback([this](event& e) { events_.push_back(e); });
    }
    std::vector<event> run()
    {
        // Events wait in the interface until thrown, so nothing reaches `events_` before this
        // call. The exchange then leaves the list empty, and the next `run()` returns only what
        // was posted after this one.
        ui().throw_all_events();
        return std::exchange(events_, {});
    }

    // "Yes" posts item 5's click then answers 1 (Enter); "Cancel" answers 0 (Escape).
    static std::unique_ptr<message_box> yes_cancel()
    {
        event action;
        action.type = 2;
        action.event_type = 0;
        action.id = 5;
        return std::make_unique<message_box>("Quit", "Sure?", 77, point{10, 10}, true,
                                             message_box_button{"Yes", 1, action, 13},
                                             message_box_button{"Cancel", 0, event(), 27}, nullptr);
    }

    // Whether the item lies wholly inside a window of that size.
    static bool inside(const item& it, const extent& window)
    {
        // Global coordinates are needed because an item's own position is relative to its parent.
        // The far edges are inclusive: an item at x 700 that is 100 wide still counts as inside a
        // window 800 wide.
        const point at = it.global_position();
        return at.x >= 0 && at.y >= 0 && at.x + it.width() <= window.width && at.y + it.height() <= window.height;
    }
    // The row's first button, which is the OK only in a box built with that single answer; in a
    // `yes_cancel()` box it would be "Yes".
    static item* ok_of(const message_box& box) { return box.get_button_row()->get_children()[0]; }
    static point centre_of(const item& it) { return it.global_position() + point{it.width() / 2, it.height() / 2}; }
    // A click of the left button as the window sends it.
    void click(point p)
    {
        ui().update_mouse(p.x, p.y);
        ui().mouse_input(p.x, p.y, 0, mouse_state::pressed);
        ui().mouse_input(p.x, p.y, 0, mouse_state::released);
    }
    // Its OK clicked where it shows: the box answers 0 and hides.
    void expect_ok_answers(message_box& box, const std::string& what)
    {
        // Throws away events still queued from earlier steps, so that `answers` holds only what
        // the click caused.
        run();
        click(centre_of(*ok_of(box)));
        const std::vector<event> answers = run();
        // Looks for the answer anywhere in the list rather than demanding an exact count, so other
        // events caused by the click do not fail the check.
        EXPECT_TRUE(std::any_of(answers.begin(), answers.end(),
                                [](const event& e) { return e.type == message_box::type_code && e.i_value == 0; }))
            << what << ": OK did not answer";
        EXPECT_FALSE(box.visible()) << what;
    }

    std::vector<event> events_;
};

// Every line of the box's text within its label, the label within the
// box's margins, and the whole text kept.
void expect_wrapped_within(const message_box& box, const std::string& text, const std::string& what)
{
    const label* shown = box.get_text_label();
    // A fatal assertion in a helper returns from the helper alone; the calling test carries on
    // with its next statement.
    ASSERT_NE(shown, nullptr) << what;
    // With a scroll pane the label's position is relative to the pane, so the pane is what must be
    // measured against the box's margin. Without one the label sits directly in the box.
    const item* beside = box.get_text_pane() ? static_cast<const item*>(box.get_text_pane()) : shown;
    EXPECT_LE(beside->position().x + beside->width(), box.width() - box.get_edge_margin()) << what;
    std::string lines;
    for (const label_text_line& line : shown->get_lines()) {
        EXPECT_LE(line.label_width_, shown->width()) << what << ": " << line.label_string_;
        lines += line.label_string_;
    }
    std::string whole = text;
    std::erase(whole, '\n');
    EXPECT_EQ(lines, whole) << what << ": every character is kept";
}

// One call to `key_event`. In the tables below only state 1 gets an answer; states 2 and 3 must be
// ignored.
struct key_press {
    std::int32_t key;
    std::int32_t state;
};

TEST_F(message_box_test, keys_press_answers_once)
{
    struct case_ {
        const char* name;
        std::vector<key_press> keys;
        std::vector<std::pair<std::int32_t, std::int32_t>> posted;  // (type, id) in order
        // Checked only when events are expected, so its value means nothing in the rows with an
        // empty `posted`.
        std::int32_t answer;
        // Expected for both `is_armed()` and `visible()`: an answered box is disarmed and hidden
        // together.
        bool armed;
    };
    // Enter takes "Yes", whose action (type 2, id 5) must come before the box's own answer (type
    // 20, id 77) with value 1. "Cancel" carries a default event, so Escape posts the answer alone.
    // The rows with two presses show that the first one disarms the box and the second adds
    // nothing.
    const case_ cases[] = {
        {"enter", {{13, 1}}, {{2, 5}, {20, 77}}, 1, false},
        {"escape", {{27, 1}}, {{20, 77}}, 0, false},
        {"enter twice", {{13, 1}, {13, 1}}, {{2, 5}, {20, 77}}, 1, false},
        {"escape then enter", {{27, 1}, {13, 1}}, {{20, 77}}, 0, false},
        {"repeat and release", {{13, 2}, {13, 3}, {27, 2}}, {}, 0, true},
        {"other key", {{32, 1}}, {}, 0, true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = yes_cancel();
        // The whole key sequence goes in before the events are thrown, so a second answer would
        // show up as extra entries in the same list.
        for (const key_press& k : c.keys)
            box->key_event(k.key, k.state);
        const std::vector<event> events = run();
        // Must be fatal, since the loop below indexes `c.posted` by the number of events received.
        ASSERT_EQ(events.size(), c.posted.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].type, c.posted[i].first);
            EXPECT_EQ(events[i].id, c.posted[i].second);
        }
        if (!events.empty()) {
            // The answer comes after any action, so it is the last event. It carries the same
            // number in its integer and its floating value, and the box's title as its name.
            const event& result = events.back();
            EXPECT_EQ(result.event_type, -1);
            EXPECT_EQ(result.value_type, event::value_int);
            EXPECT_EQ(result.i_value, c.answer);
            EXPECT_EQ(result.d_value, c.answer);
            EXPECT_EQ(result.event_name, "Quit");
        }
        EXPECT_EQ(box->is_armed(), c.armed);
        EXPECT_EQ(box->visible(), c.armed);
    }
}

TEST_F(message_box_test, a_key_press_reports_it_was_taken)
{
    const auto box = yes_cancel();
    EXPECT_FALSE(box->key_event(13, 2));
    EXPECT_FALSE(box->key_event(32, 1));
    // The accepted key comes last because it closes the box; asked earlier, it would leave the
    // other two calls testing a box that no longer takes keys.
    EXPECT_TRUE(box->key_event(27, 1));
}

TEST_F(message_box_test, is_laid_out_as_text_extra_item_and_button_row)
{
    // Handed to the box as a raw pointer; the test keeps it only to compare it with the second
    // child.
    auto* extra = new test::test_item("extra", 9);
    message_box box("Quit", "line 1\nline 2", 77, {0, 0}, false, {"Yes", 1, event(), 13}, {"No", 0, event(), 27},
                    extra);
    EXPECT_EQ(box.type(), 20);
    EXPECT_EQ(box.get_name(), "Quit");
    EXPECT_TRUE(box.is_bar_visible());
    EXPECT_FALSE(box.is_fixed());
    EXPECT_FALSE(box.is_closable());
    EXPECT_FALSE(box.is_minimizable());
    EXPECT_FALSE(box.is_modal());
    EXPECT_EQ(box.get_edge_margin(), 10);
    EXPECT_EQ(box.get_inner_spacing(), 10);
    EXPECT_EQ(box.get_items_layout(), 0);
    const auto& children = box.get_children();
    // Fatal, because the children are indexed next. Their order is the order from top to bottom:
    // text, extra item, button row.
    ASSERT_EQ(children.size(), 3u);
    auto* text = dynamic_cast<label*>(children[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->get_label_mode(), 2);
    EXPECT_EQ(text->get_lines().size(), 2u);
    EXPECT_EQ(children[1], extra);
    EXPECT_EQ(children[2], box.get_button_row());
    EXPECT_EQ(box.get_button_row()->get_items_layout(), 1);
    ASSERT_EQ(box.get_button_row()->child_count(), 2u);
    EXPECT_EQ(box.get_button_row()->get_children()[1]->get_name(), "No");
}

TEST_F(message_box_test, a_box_built_wider_than_the_window_fits_it_and_keeps_every_character_of_its_text)
{
    // Characters are 7 pixels wide here: 300 make 2100 pixels.
    ui().set_screen_size(1609, 481);
    // No spaces, so it cannot be broken between words: 5 + 300 + 4 = 309 characters make 2163
    // pixels, more than the window's 1609.
    const std::string path = "/tmp/" + std::string(300, 'W') + ".kvr";
    struct case_ {
        const char* what;
        std::string title;
        std::string text;
        std::int32_t extra_width;  // 0: no extra item
        // Whether the text needs more lines than its own newlines give it.
        bool wraps;
    };
    // Each of the three parts that can widen a box is made too wide in turn: the text, the title
    // (300 characters, 2100 pixels) and the extra item (2500 pixels). Only an overlong text may
    // wrap; the other two must not push the box past the window either.
    const case_ cases[] = {
        {"a short text", "Information Box", "Done.", 0, false},
        {"two short lines", "Information Box", "line 1\nline 2", 0, false},
        {"a long path", "Information Box", "No recording was opened: " + path + " does not exist.", 0, true},
        {"long words and a line after them", "Information Box", std::string(250, 'a') + " " + path + "\nend", 0,
         true},
        {"a long title", std::string(300, 'T'), "Done.", 0, false},
        {"a wide extra item", "About", "Done.", 2500, false},
    };
    for (const auto& c : cases) {
        item* extra = nullptr;
        if (c.extra_width > 0) {
            extra = new test::test_item("extra", 9);
            extra->set_size(c.extra_width, 20);
        }
        // The box is never popped up, so the limits have to hold as soon as the constructor
        // returns.
        message_box box(c.title, c.text, 1, {0, 0}, false, {"OK", 0, event(), 13}, extra);
        EXPECT_LE(box.width(), 1609) << c.what;
        auto* text = dynamic_cast<label*>(box.get_children()[0]);
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_LE(text->width() + 2 * box.get_edge_margin(), box.width()) << c.what;
        std::string shown;
        for (const label_text_line& line : text->get_lines()) {
            EXPECT_LE(line.label_width_, text->width()) << c.what << ": " << line.label_string_;
            shown += line.label_string_;
        }
        // Broken between characters, the lines hold the whole text.
        std::string whole = c.text;
        std::erase(whole, '\n');
        EXPECT_EQ(shown, whole) << c.what;
        const auto paragraphs = static_cast<std::size_t>(std::count(c.text.begin(), c.text.end(), '\n') + 1);
        EXPECT_EQ(text->get_lines().size() > paragraphs, c.wraps) << c.what;
    }
}

TEST_F(message_box_test, a_text_a_few_pixels_wider_than_the_boxs_room_wraps_within_it)
{
    const std::string text = "No recording was opened: /tmp/records/a_recording_with_a_long_name.kvr does not exist.";
    ui().set_screen_size(1920, 1080);
    const message_box wide("Information Box", text, 1, {0, 0}, false, {"OK", 0, event(), 13}, nullptr);
    // In a window with room to spare this is the width the text asks for, the base from which the
    // tight windows below are computed.
    const std::int32_t asked = wide.get_text_label()->width();
    const std::int32_t margin = wide.get_edge_margin();
    // With a margin of 10 the four margins take 40 pixels. If the text asked for 600, an excess of
    // 7 would give a window of 633 and leave 593 for the text, 7 short. At 40 the window is
    // exactly as wide as the text itself, so checking against the window alone would miss the
    // overflow.
    for (const std::int32_t over : {1, 7, 20, 39, 40}) {
        // The box keeps a margin clear in the window, and its text one inside the box.
        const std::int32_t window = asked - over + 4 * margin;
        ui().set_screen_size(window, 1080);
        const message_box box("Information Box", text, 1, {0, 0}, false, {"OK", 0, event(), 13}, nullptr);
        const std::string what = std::to_string(over) + " px wider than its room in a window " +
                                 std::to_string(window) + " wide";
        expect_wrapped_within(box, text, what);
        EXPECT_GT(box.get_text_label()->get_lines().size(), 1u) << what;
    }
}

TEST_F(message_box_test, in_a_very_short_window_its_text_keeps_its_least_height_and_gets_its_room_back)
{
    // No newline after the last entry, so there are exactly 40 lines; at 14 pixels each they need
    // 560, far more than the window's 200.
    std::string tall;
    for (int n = 1; n <= 40; ++n)
        tall += "line " + std::to_string(n) + (n < 40 ? "\n" : "");
    ui().set_screen_size(800, 200);
    auto* box = new message_box("Information Box", tall, 1, {0, 0}, false, {"OK", 0, event(), 13}, nullptr);
    ui().popup(box, true);
    widget* pane = box->get_text_pane();
    ASSERT_NE(pane, nullptr);
    // Taken while the window is still 200 high; the shorter windows must not change it.
    const std::int32_t least = pane->min_size().height;
    // At these heights the margins, title bar and button leave little or nothing for the text. A
    // maximum worked out from the window alone would drop below the minimum, so both limits are
    // checked as well as the resulting height.
    for (const std::int32_t height : {60, 30, 1}) {
        ui().set_screen_size(800, height);
        const std::string what = "a window " + std::to_string(height) + " high";
        EXPECT_EQ(pane->min_size().height, least) << what;
        EXPECT_GE(pane->max_size().height, least) << what;
        EXPECT_GE(pane->height(), least) << what;
    }
    ui().set_screen_size(800, 1000);
    // The small sizes must leave no lasting mark: once there is room, the pane grows to the
    // label's full height.
    EXPECT_EQ(pane->height(), box->get_text_label()->height()) << "the whole text shows in a window tall enough";
    box->key_event(13, 1);
}

TEST_F(message_box_test, a_box_shown_alone_again_stays_open_and_the_others_close)
{
    ui().set_screen_size(800, 600);
    // `release()` gives up the `unique_ptr`'s hold, because the interface deletes a popup itself
    // once it is hidden.
    message_box* other = yes_cancel().release();
    ui().popup(other, true);
    message_box* box = yes_cancel().release();
    popup_alone(ui(), box, true);
    ASSERT_TRUE(box->visible());
    ASSERT_FALSE(other->visible());
    const point place = box->position();
    // Moves the box off the place it was given, so that placing it afresh on the second showing
    // would be noticed.
    box->set_position(place.x + 30, place.y + 20);
    // Shown again for the same message, where it was left.
    popup_alone(ui(), box, false);
    EXPECT_TRUE(box->visible());
    EXPECT_EQ(box->position(), (place + point{30, 20}));
    EXPECT_EQ(ui().get_focus_item(), box);
    // The second showing passes false where the first passed true, and the lock must still be
    // held.
    EXPECT_TRUE(ui().is_focus_locked());
    EXPECT_FALSE(other->visible());
}

TEST_F(message_box_test, a_box_is_as_tall_as_its_wrapped_lines_with_its_answers_below_the_last)
{
    ui().set_screen_size(1609, 481);
    const std::string path = "/tmp/" + std::string(300, 'W') + ".kvr";
    const std::string texts[] = {
        "Done.",
        "line 1\nline 2",
        "No recording was opened: " + path + " does not exist.",
        std::string(250, 'a') + " " + path + "\nend",
    };
    for (const std::string& text : texts) {
        message_box box("Information Box", text, 1, {0, 0}, false, {"OK", 0, event(), 13}, nullptr);
        const label* shown = box.get_text_label();
        ASSERT_NE(shown, nullptr) << text;
        const auto lines = static_cast<std::int32_t>(shown->get_lines().size());
        // The height is worked out from the line count and the fixture's line height, not from the
        // label's own height, so a label that reports too little height is caught. Two lines of 14
        // pixels end 28 below the label's top.
        const std::int32_t text_bottom = shown->position().y + lines * text_.line;
        EXPECT_GE(shown->position().y + shown->height(), text_bottom) << text << ": " << lines << " lines";
        const widget* row = box.get_button_row();
        // The label and the row are both placed relative to the box, so their y values compare
        // directly; a row above this point would cover the last line.
        EXPECT_GE(row->position().y, text_bottom) << text << ": " << lines << " lines";
        EXPECT_GE(box.height(), row->position().y + row->height()) << text;
    }
}

TEST_F(message_box_test, a_box_taller_than_the_window_scrolls_its_text_between_its_title_bar_and_its_answers)
{
    std::string short_lines;
    for (int n = 1; n <= 40; ++n)
        short_lines += "line " + std::to_string(n) + (n < 40 ? "\n" : "");
    std::string long_words;
    for (int n = 1; n <= 400; ++n)
        long_words += "word" + std::to_string(n) + " ";
    struct case_ {
        const char* what;
        std::string text;
    };
    const case_ cases[] = {{"forty short lines", short_lines}, {"words that wrap at the window's width", long_words}};
    for (const case_& c : cases) {
        ui().set_screen_size(800, 200);
        auto* box = new message_box("Information Box", c.text, 1, {0, 0}, false, {"OK", 0, event(), 13}, nullptr);
        ui().popup(box, true);
        const item* ok = box->get_button_row()->get_children()[0];
        // Takes the window's height because the test changes it, while the width stays 800
        // throughout. It checks OK apart from the box, as a button could be laid out beyond the
        // box's own edge.
        const auto expect_inside = [&](std::int32_t window_h, const char* when) {
            const auto inside = [&](const item& it) {
                const point at = it.global_position();
                return at.x >= 0 && at.y >= 0 && at.x + it.width() <= 800 && at.y + it.height() <= window_h;
            };
            EXPECT_TRUE(inside(*box)) << c.what << ", " << when << ": the box at " << box->position().y << " is "
                                      << box->height() << " high";
            EXPECT_TRUE(inside(*ok)) << c.what << ", " << when << ": OK at " << ok->global_position().y;
        };
        expect_inside(200, "opened");
        widget* pane = box->get_text_pane();
        ASSERT_NE(pane, nullptr) << c.what;
        EXPECT_TRUE(pane->is_v_scroll_shown()) << c.what;
        label* shown = box->get_text_label();
        // The label must be inside the pane, or scrolling the pane would not move the text.
        ASSERT_EQ(shown->get_parent(), pane) << c.what;
        std::string lines;
        for (const label_text_line& line : shown->get_lines())
            lines += line.label_string_;
        std::string whole = c.text;
        std::erase(whole, '\n');
        EXPECT_EQ(lines, whole) << c.what << ": every line is kept";
        // The text's scroll bar stays within the box, inside its margin.
        EXPECT_LE(box->width(), 800 - 2 * box->get_edge_margin()) << c.what;
        EXPECT_LE(pane->position().x + pane->width(), box->width() - box->get_edge_margin()) << c.what;

        // The wheel over the text scrolls it.
        const point over = pane->global_position() + point{pane->width() / 2, pane->height() / 2};
        // The pointer is first put over the middle of the pane, so that the wheel is meant for the
        // text and not for whatever lay under the earlier position.
        ui().update_mouse(over.x, over.y);
        ui().mouse_input(over.x, over.y, 1, 6);
        // A negative offset means the text has moved up, showing later lines.
        EXPECT_LT(shown->get_display_offset().y, 0) << c.what << ": the wheel did not scroll the text";

        // A press (1) followed by a release (3), as for a real key; bringing the boxes back into
        // the window must not undo the fitted layout.
        ui().keyboard_event(vk::f3, 1);
        ui().keyboard_event(vk::f3, 3);
        expect_inside(200, "after F3");

        // The window made smaller still, then larger than the whole text.
        ui().set_screen_size(800, 150);
        ui().keyboard_event(vk::f3, 1);
        ui().keyboard_event(vk::f3, 3);
        expect_inside(150, "in a window made smaller, after F3");
        ui().set_screen_size(800, 1000);
        // The pane stays after the window has grown, but takes the label's full height and drops
        // its scroll bar.
        EXPECT_EQ(pane->height(), shown->height()) << c.what << ": the whole text shows in a window tall enough";
        EXPECT_FALSE(pane->is_v_scroll_shown()) << c.what;
        box->key_event(13, 1);
    }
}

TEST_F(message_box_test, an_information_box_without_text_gets_one_ok_button)
{
    // With a single answer, an empty button is replaced by a default "Ok" of value 0, without key
    // or action, so that the box can still be closed. No label is made without a text, which
    // leaves the row as the only child.
    message_box box("About", "", 3, {0, 0}, true, message_box_button{}, nullptr);
    ASSERT_EQ(box.child_count(), 1u);
    EXPECT_EQ(box.get_children()[0], box.get_button_row());
    const auto& answer = box.get_buttons()[0];
    EXPECT_EQ(answer.text, "Ok");
    EXPECT_EQ(answer.value, 0);
    EXPECT_EQ(answer.key, -1);
    EXPECT_FALSE(answer.has_action());
    EXPECT_TRUE(box.is_modal());
    ASSERT_EQ(box.get_button_row()->child_count(), 1u);
    EXPECT_EQ(box.get_button_row()->get_children()[0]->get_name(), "Ok");
    // The default button has key -1, so Enter does not answer this box.
    EXPECT_FALSE(box.key_event(13, 1));
}

TEST_F(message_box_test, a_missing_first_answer_leaves_the_second_button_alone)
{
    // Given two answers, an empty first one is left out instead of being replaced by "Ok", so the
    // row holds only "Second".
    message_box box("Q", "", 4, {0, 0}, false, message_box_button{}, {"Second", 7, event(), -1}, nullptr);
    widget* row = box.get_button_row();
    ASSERT_EQ(row->child_count(), 1u);
    auto* second = dynamic_cast<button*>(row->get_children()[0]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_name(), "Second");
    // A click on it is the box's answer, not the button's own event.
    second->set_size(50, 16);
    // Sent straight to the button, bypassing the interface; the press and the release together
    // make one click.
    mouse_state m;
    m.state = mouse_state::pressed;
    second->mouse_event(m);
    m.state = mouse_state::released;
    second->mouse_event(m);
    const std::vector<event> events = run();
    // Exactly one event: the box turns the click into its own answer of value 7, and the button's
    // own click event must not be posted beside it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 20);
    EXPECT_EQ(events[0].id, 4);
    EXPECT_EQ(events[0].i_value, 7);
}

TEST_F(message_box_test, an_answered_box_is_deleted_once_hidden_and_an_open_one_is_kept)
{
    ui().set_screen_size(800, 600);
    // Draws one frame with a painter that paints nothing. Hidden popups are removed in the course
    // of drawing, so the deletion can be tested without any real output.
    const auto frame = [this] {
        const wixel_interface::container_painter paint = [](container&) {};
        ui().draw_popups(paint);
        ui().draw_modal_popup(paint);
    };
    message_box* open = yes_cancel().release();
    ui().popup(open, true);
    message_box* answered = yes_cancel().release();
    ui().popup(answered, true);
    EXPECT_TRUE(ui().is_focus_locked());
    // The weak pointers show whether a box still exists without touching the box, whose raw
    // pointer dangles after deletion.
    const std::weak_ptr<const void> answered_alive = answered->lifetime();
    const std::weak_ptr<const void> open_alive = open->lifetime();

    frame();
    // Drawing alone must not remove a box that is still open.
    EXPECT_FALSE(answered_alive.expired());
    answered->key_event(13, 1);
    // The action of "Yes" and the box's answer.
    EXPECT_EQ(run().size(), 2u);
    frame();
    EXPECT_TRUE(answered_alive.expired());
    ASSERT_EQ(ui().get_popups().size(), 1u);
    EXPECT_EQ(ui().get_popups()[0], open);
    // The box below takes the lock and the focus back.
    EXPECT_TRUE(ui().is_focus_locked());
    EXPECT_EQ(ui().get_focus_item(), open);
    // A further frame, now with the remaining box on its own, checks that it is not swept away
    // after the other.
    frame();
    EXPECT_FALSE(open_alive.expired());
}

TEST_F(message_box_test, a_box_open_as_the_window_is_made_narrower_and_shorter_fits_it_again_and_its_ok_answers)
{
    // Characters are 7 pixels wide and lines 14 high here.
    const std::string path = "/tmp/" + std::string(300, 'W') + ".kvr";
    // 60 lines of 14 pixels need 840: less than the first window's 1080, more than the 540 it is
    // cut to, so the need to scroll arises only while the box is open.
    std::string tall;
    for (int n = 1; n <= 60; ++n)
        tall += "thread " + std::to_string(n) + (n < 60 ? "\n" : "");
    std::string words;
    for (int n = 1; n <= 300; ++n)
        words += "word" + std::to_string(n) + " ";
    struct case_ {
        const char* what;
        std::string text;
        extent made;
    };
    // The narrow cases force new line breaks as well. In a window 500 wide the four margins leave
    // 460 pixels, 65 characters to a line, so the message of 350 characters needs at least 6
    // lines.
    const case_ cases[] = {
        {"a long path, the window made narrower", "No recording was opened: " + path + " does not exist.", {500, 420}},
        {"a tall text, the window made shorter", tall, {1920, 540}},
        {"long words, the window made narrower and shorter", words, {500, 300}},
        {"a long path, the window made very narrow", path, {200, 420}},
    };
    const extent first{1920, 1080};
    for (const case_& c : cases) {
        ui().set_screen_size(first.width, first.height);
        auto* box = new message_box("Information Box", c.text, 1, {0, 0}, false, {"OK", 0, event(), 13}, nullptr);
        ui().popup(box, true);
        // Resized with the box already open: it has to fit itself again without being shown anew.
        ui().set_screen_size(c.made.width, c.made.height);
        const std::string what = std::string(c.what) + " (" + std::to_string(c.made.width) + " x " +
                                 std::to_string(c.made.height) + ")";
        EXPECT_TRUE(inside(*box, c.made)) << what << ": the box at " << box->position().x << ", " << box->position().y
                                          << " is " << box->width() << " x " << box->height();
        EXPECT_TRUE(inside(*ok_of(*box), c.made)) << what << ": OK at " << ok_of(*box)->global_position().y;
        // A margin stays clear beside it and above and below it.
        EXPECT_LE(box->width(), c.made.width - 2 * box->get_edge_margin()) << what;
        EXPECT_LE(box->height(), c.made.height - 2 * box->get_edge_margin()) << what;
        expect_wrapped_within(*box, c.text, what);

        // Back at its first size it is as a box opened there, scroll pane aside.
        ui().set_screen_size(first.width, first.height);
        // Never popped up; it serves only as a measure of what a fresh box would be at this size.
        message_box opened("Information Box", c.text, 1, {0, 0}, false, {"OK", 0, event(), 13}, nullptr);
        // A pane made while the window was small may remain afterwards, so the sizes are compared
        // only for boxes that never got one.
        if (!box->get_text_pane()) {
            EXPECT_EQ(box->size(), opened.size()) << what << ": not as opened again";
        }
        // Shrunk again so that OK is clicked where the small window puts it. The answer also
        // closes the box before the next case opens its own.
        ui().set_screen_size(c.made.width, c.made.height);
        expect_ok_answers(*box, what);
    }
}

TEST_F(message_box_test, f3_brings_a_box_dragged_partly_out_back_whole_with_its_ok_in_reach)
{
    const extent window{800, 600};
    ui().set_screen_size(window.width, window.height);
    // Past the right edge, below the bottom, past both, and past the left edge.
    const point drags[] = {{4000, 300}, {400, 4000}, {4000, 4000}, {-4000, 300}};
    for (const point& to : drags) {
        auto* box = new message_box("Information Box", "Done.", 1, {0, 0}, false, {"OK", 0, event(), 13}, nullptr);
        ui().popup(box, true);
        // A point on the title bar, 10 pixels in from the left and halfway down, since the bar is
        // what a box is dragged by.
        const point grip = box->global_position() + point{10, box->bar_size().height / 2};
        ui().update_mouse(grip.x, grip.y);
        ui().mouse_input(grip.x, grip.y, 0, mouse_state::pressed);
        // Button and state of -1 make this a plain move with the button still held, which is what
        // carries the box along.
        ui().mouse_input(to.x, to.y, -1, -1);
        ui().mouse_input(to.x, to.y, 0, mouse_state::released);
        const std::string what = std::to_string(to.x) + ", " + std::to_string(to.y);
        // If the drag had left the whole box in the window, the check after F3 would pass without
        // F3 doing anything.
        ASSERT_FALSE(inside(*box, window)) << what << ": the drag kept the whole box in";
        ui().keyboard_event(vk::f3, 1);
        ui().keyboard_event(vk::f3, 3);
        EXPECT_TRUE(inside(*box, window)) << what << ": after F3 the box is at " << box->position().x << ", "
                                          << box->position().y;
        // Being inside by its coordinates is not enough: the click shows that OK really answers at
        // the restored place, and it closes the box before the next drag.
        expect_ok_answers(*box, what);
    }
}

}  // namespace
}  // namespace kelo::wixel
