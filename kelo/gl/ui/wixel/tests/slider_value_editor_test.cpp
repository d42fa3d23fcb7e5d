/*
 * Exercises the number field that opens over a slider: how typed text is read and formatted, where
 * the pop-up sits, and how Enter, Escape, a competing pop-up or the slider's destruction ends or
 * suspends an edit. The slider's callback appends to a record in the fixture, and most tests judge
 * an edit by the stored value together with that record. Keys go either straight to the editing
 * label or through the interface. After direct label calls the event queue has to be drained
 * before the result can be checked.
 */
#include "kelo/gl/ui/wixel/slider_value_editor.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelo::wixel {
namespace {

class slider_editor_test : public test::wixel_fixture {
protected:
    // The range is 0 to 100, which matters to the test that types a number beyond it. The callback
    // captures the fixture, and a precision of -1 shows six decimals.
    std::unique_ptr<slider> make(double value, std::int32_t edit_precision = -1)
    {
        auto s = std::make_unique<slider>("", 5, value, 0.0, 100.0);
        s->set_slider_edit_precision(edit_precision);
        s->set_callback([this](event& e) { events_.push_back(e); });
        return s;
    }

    label& editor_label(const slider& s) { return *s.get_value_editor().get_label(); }

    // Types over the selection and leaves the edit with Enter.
    void commit(slider& s, const std::string& text)
    {
        label& l = editor_label(s);
        l.key_event(16, 3);
        for (const char c : text)
            l.treat_char(c);
        l.key_event(13, 1);
        // Enter only queues the label's text event. The slider takes the number and closes the
        // editor when that event is delivered here.
        ui().throw_all_events();
    }

    // Copies of the events the slider reported, in order of arrival.
    std::vector<event> events_;
};

TEST(slider_editor_text, numbers_read_like_a_stream)
{
    struct case_ {
        const char* text;
        double result;
    };
    // Blank text, empty or only spaces, yields the fallback 9.0, while text that holds something
    // but no leading number yields 0. Reading stops at the first character that cannot continue
    // the number, so "3abc" gives 3.
    const case_ cases[] = {{"1.5", 1.5}, {"  2", 2.0}, {"", 9.0}, {"  ", 9.0}, {"-", 0.0}, {".", 0.0},
                           {"3abc", 3.0}, {"1e2", 100.0}, {"x", 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ(read_typed_number(c.text, 9.0), c.result) << c.text;
    EXPECT_EQ(format_editor_number(0.5, -1), "0.500000");
    EXPECT_EQ(format_editor_number(0.5, 2), "0.50");
    // Not-a-number must not reach the field as text: it is shown as zero with the requested
    // decimals.
    EXPECT_EQ(format_editor_number(std::numeric_limits<double>::quiet_NaN(), 1), "0.0");
}

TEST_F(slider_editor_test, opening_selects_the_start_text)
{
    struct case_ {
        double value;
        std::int32_t precision;
        const char* text;
    };
    const case_ cases[] = {{0.5, -1, "0.500000"}, {0.5, 2, "0.50"}};
    for (const auto& c : cases) {
        auto s = make(c.value, c.precision);
        s->open_value_editor();
        ASSERT_TRUE(s->get_value_editor().is_open());
        label& l = editor_label(*s);
        EXPECT_EQ(l.get_name(), c.text);
        EXPECT_TRUE(l.is_editing());
        EXPECT_EQ(l.get_label_mode(), 3);
        EXPECT_EQ(l.get_marker_start(), 0);
        // The selection spans the whole text, 0 to 4 for "0.50", so the first typed character
        // replaces the old number instead of adding to it.
        EXPECT_EQ(l.get_marker_end(), static_cast<std::int32_t>(std::string(c.text).size()));
        EXPECT_EQ(ui().get_active_popup(), s->get_value_editor().get_popup());
        EXPECT_EQ(ui().get_focus_item(), &l);
        EXPECT_TRUE(s->is_editing());
        s->close_value_editor();
    }
}

TEST_F(slider_editor_test, pop_up_sits_over_the_slider)
{
    auto top = std::make_unique<test::test_container>();
    top->set_position(30, 40);
    auto* s = make(0.5).release();
    top->insert_item(s);
    s->set_position(5, 6);
    s->set_size(200, 20);
    s->open_value_editor();
    container* box = s->get_value_editor().get_popup();
    const point p = s->global_position();
    const extent label_size = editor_label(*s).size();
    // The label is centred on the slider's middle line: the slider is 20 high, so its middle is
    // p.y + 10, and half the label's height is taken off. A label 16 high would start at p.y + 2.
    EXPECT_EQ(box->position(), (point{p.x, p.y + 10 - label_size.height / 2}));
    EXPECT_EQ(box->min_size().width, 200);
    s->close_value_editor();
}

TEST_F(slider_editor_test, a_typed_value_is_stored_unclamped)
{
    auto s = make(50.0);
    s->open_value_editor();
    commit(*s, "150");
    // 150 lies past the slider's maximum of 100 and is still stored as typed.
    EXPECT_EQ(s->value(), 150.0);
    EXPECT_FALSE(s->get_value_editor().is_open());
    EXPECT_FALSE(s->is_editing());
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_TRUE(events_[0].need_remote_update);
    // b_value tells a changed value from an edit that ended without change. The Escape test and
    // the unchanged Enter test expect false here.
    EXPECT_TRUE(events_[0].b_value);
    EXPECT_EQ(events_[0].d_value, 150.0);
}

TEST_F(slider_editor_test, escape_keeps_the_exact_value)
{
    // Seven decimals do not fit the six-decimal start text, so reading the field back on Escape
    // would alter the value. The exact comparison below catches that.
    auto s = make(0.1234567);
    s->open_value_editor();
    editor_label(*s).key_event(27, 1);
    ui().throw_all_events();
    EXPECT_EQ(s->value(), 0.1234567);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_FALSE(events_[0].b_value);
    EXPECT_TRUE(events_[0].need_remote_update);
}

TEST_F(slider_editor_test, enter_without_change_reports_and_gives_back_the_focus)
{
    auto s = make(0.5);
    s->open_value_editor();
    editor_label(*s).key_event(13, 1);
    ui().throw_all_events();
    EXPECT_EQ(s->value(), 0.5);
    // An unchanged number is still reported once, so the callback learns that the edit is over.
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_FALSE(events_[0].b_value);
    EXPECT_EQ(ui().get_focus_item(), s.get());
    EXPECT_EQ(ui().get_active_popup(), nullptr);
}

TEST_F(slider_editor_test, a_second_open_is_ignored)
{
    auto s = make(0.5);
    s->open_value_editor();
    container* first = s->get_value_editor().get_popup();
    s->open_value_editor();
    EXPECT_EQ(s->get_value_editor().get_popup(), first);
    mouse_state dbl;
    dbl.state = mouse_state::double_click;
    // The double click counts as handled although the editor is already open, and the same pop-up
    // must survive it.
    EXPECT_TRUE(s->mouse_event(dbl));
    EXPECT_EQ(s->get_value_editor().get_popup(), first);
}

TEST_F(slider_editor_test, f2_opens_only_without_modifiers_on_an_editable_slider)
{
    auto s = make(0.5);
    // With one modifier held, F2 is left unhandled, so the key stays available to others.
    platform_.keys = {false, false, true};
    EXPECT_FALSE(s->key_event(113, 1));
    EXPECT_FALSE(s->get_value_editor().is_open());
    platform_.keys = {};
    s->set_editable(false);
    s->key_event(113, 1);
    EXPECT_FALSE(s->get_value_editor().is_open());
    mouse_state dbl;
    dbl.state = mouse_state::double_click;
    EXPECT_FALSE(s->mouse_event(dbl));
    // Opening with the same key once the slider is editable shows that the refusals above came
    // from the flag.
    s->set_editable(true);
    s->key_event(113, 1);
    EXPECT_TRUE(s->get_value_editor().is_open());
}

TEST_F(slider_editor_test, a_pop_up_that_displaces_the_editor_takes_no_half_typed_text)
{
    struct case_ {
        const char* what;
        bool enter_first;
        bool stands_aside;
        double value;  // once the other pop-up is open
    };
    const case_ cases[] = {
        {"while the number is typed: the editor stands aside", false, true, 0.5},
        // Enter's text event is still queued: the editor closes with it.
        {"once Enter ended the edit: the typed number is taken", true, false, 7.0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is shared by both cases, so it is emptied to keep the event count per case.
        events_.clear();
        auto s = make(0.5);
        s->open_value_editor();
        label& l = editor_label(*s);
        l.key_event(16, 3);
        l.treat_char('7');
        if (c.enter_first)
            l.key_event(13, 1);
        test::test_container other;
        ui().set_popup(&other);
        ui().throw_all_events();
        EXPECT_EQ(ui().get_active_popup(), &other);
        EXPECT_EQ(s->get_value_editor().is_open(), c.stands_aside);
        EXPECT_EQ(s->value(), c.value);
        EXPECT_EQ(events_.size(), c.stands_aside ? 0u : 1u);
        // The other pop-up lives on the stack, so the interface has to let go of it before the
        // loop body ends.
        ui().set_popup(nullptr);
        if (!c.stands_aside)
            continue;
        // The other pop-up gives the keyboard back to the field.
        EXPECT_EQ(ui().get_focus_item(), &l);
        // The 7 typed before the interruption is still in the field, so adding 3 makes 73. Going
        // through the interface also proves that the focus really returned.
        ui().treat_char_input('3');
        ui().keyboard_event(13, 1);
        EXPECT_EQ(s->value(), 73.0);
        EXPECT_FALSE(s->get_value_editor().is_open());
    }
}

TEST_F(slider_editor_test, a_destroyed_slider_gets_no_late_event)
{
    std::vector<event> app;
    ui().set_callback([&app](event& e) { app.push_back(e); });
    auto s = make(0.5);
    s->open_value_editor();
    s.reset();  // the editing label reports its text as it goes
    ui().throw_all_events();
    // Draining the queue after the slider is gone must not call its callback, and the pop-up must
    // have gone with it.
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(ui().get_active_popup(), nullptr);
}

TEST_F(slider_editor_test, a_box_an_application_event_opens_leaves_the_edit_waiting_for_its_answer)
{
    // The application answers an event by opening a modal box, as a quit
    // confirmation does: the box takes the focus from the editing label and
    // the editor stands aside until the box is answered.
    constexpr std::int32_t opens_a_box = 42;
    ui().set_callback([this](event& e) {
        if (e.id == opens_a_box)
            ui().popup(new message_box("Box", "Sure?", invalid_id, {10, 10}, true, {"OK", 1, event(), 13}, nullptr),
                       true);
    });
    auto* top = new test::test_container("top", 1);
    ui().insert_container(top);
    slider* s = make(0.5).release();
    top->insert_item(s);
    // Keys sent through the interface go to the focused item, so the slider needs the focus before
    // F2 can open its editor.
    ui().set_focus(s);

    constexpr std::int32_t f2 = 113;
    ui().keyboard_event(f2, 1);
    ui().keyboard_event(f2, 3);
    ASSERT_TRUE(s->get_value_editor().is_open());
    ui().treat_char_input('7');
    // The event is queued while the 7 is half typed, and the box opens during the drain that
    // follows.
    ui().catch_event(event(0, opens_a_box, 0));
    ui().throw_all_events();

    // An empty queue shows that no text event for the half-typed 7 is left to fire later.
    EXPECT_EQ(ui().queued_event_count(), 0u);
    EXPECT_TRUE(s->get_value_editor().is_open());
    EXPECT_TRUE(editor_label(*s).is_editing());
    EXPECT_TRUE(events_.empty()) << "the half-typed number was taken";

    // Enter answers the box; the frame deletes it once hidden, and the
    // edit has the keyboard again.
    ui().keyboard_event(13, 1);
    ui().keyboard_event(13, 3);
    // The callback draws nothing. The call is made for the frame's removal of the answered box.
    ui().draw_modal_popup([](container&) {});
    ASSERT_TRUE(ui().get_popups().empty());
    EXPECT_EQ(ui().get_focus_item(), &editor_label(*s));
    ui().treat_char_input('3');
    ui().keyboard_event(13, 1);
    ui().keyboard_event(13, 3);
    EXPECT_EQ(s->value(), 73.0);
    // Only the finished edit is reported; opening and answering the box added nothing to the
    // record.
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].event_type, 12);

    // F2 opens it again.
    ui().set_focus(s);
    ui().keyboard_event(f2, 1);
    EXPECT_TRUE(s->get_value_editor().is_open());
    EXPECT_EQ(ui().get_active_popup(), s->get_value_editor().get_popup());
    EXPECT_TRUE(editor_label(*s).is_editing());
}

}  // namespace
}  // namespace kelo::wixel
