/*
 * Checks how events travel from the items to their own handlers and to the application.
 * catch_event() queues an event, with a handler or without, and throw_all_events() empties the
 * queues up to a limit per call, while throw_event() on the interface delivers at once and may
 * record the event for undo. Undo and redo send the stored events back through the items. Further
 * tests cover events held back while the window leaves fullscreen, keys turned into events, and
 * the number check for typed text. The undo manager is shared by the whole process, so the fixture
 * clears it around each test.
 */
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/is_number.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/undo_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using test::test_container;
using test::test_item;
using access = wixel_interface::state_access;

class interface_events_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        undo_manager::instance()->clear();
        // A test that switches recording off must not affect the next one, so the starting state
        // is set here and not assumed.
        undo_manager::instance()->set_enabled(true);
        // The default callback only notes names. Tests that need more replace it, and delivered
        // then stays empty unless their own callback fills it.
        ui().set_callback([this](event& e) { delivered.push_back(e.event_name); });
    }
    void TearDown() override
    {
        undo_manager::instance()->clear();
        wixel_fixture::TearDown();
    }

    // The default id is an ordinary one on purpose, because events with invalid_id do not reach
    // the application's callback.
    static event named(const std::string& name, std::int32_t id = 1)
    {
        event e;
        e.id = id;
        e.event_name = name;
        return e;
    }

    std::vector<std::string> delivered;
};

TEST_F(interface_events_test, delivery_order_handlers_first_and_posted_events_right_after_their_poster)
{
    // Items' own handlers go first, in posting order; what a delivery posts
    // goes out right after it, before the next queued event.
    ui().catch_event(named("app 1"));
    ui().catch_event(named("app 2"));
    // This handler posts while the queue is being worked through. Its new event has to overtake
    // "own 2", which was queued long before, so appending it at the end would break the expected
    // order.
    ui().catch_event(named("own 1"), [this](event& e) {
        delivered.push_back(e.event_name);
        ui().catch_event(named("own 1 posted"), [this](event& posted) { delivered.push_back(posted.event_name); });
    });
    ui().catch_event(named("own 2"), [this](event& e) { delivered.push_back(e.event_name); });
    ui().set_callback([this](event& e) {
        delivered.push_back(e.event_name);
        if (e.event_name == "app 1")
            ui().catch_event(named("app 1 posted"));
    });
    ui().throw_all_events();
    const std::vector<std::string> expected{"own 1", "own 1 posted", "own 2", "app 1", "app 1 posted", "app 2"};
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(ui().queued_event_count(), 0u);
}

// An event for a handler, posted from the application's callback, does not interrupt the
// application's queue: "app 2" still goes first. After that the handlers get another turn, and
// what they post for the application goes out as well, so one call runs back and forth until both
// queues are empty.
TEST_F(interface_events_test, what_an_application_callback_posts_for_an_items_handler_goes_out_in_the_same_call)
{
    ui().set_callback([this](event& e) {
        delivered.push_back(e.event_name);
        if (e.event_name == "app 1")
            ui().catch_event(named("own, posted by app 1"), [this](event& posted) {
                delivered.push_back(posted.event_name);
                ui().catch_event(named("app, posted by the handler"));
            });
    });
    ui().catch_event(named("app 1"));
    ui().catch_event(named("app 2"));
    ui().throw_all_events();
    const std::vector<std::string> expected{"app 1", "app 2", "own, posted by app 1", "app, posted by the handler"};
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(ui().queued_event_count(), 0u);
}

// Every delivery posts the next one, so without the limit the call would never return. Each call
// handles exactly delivery_limit events and leaves the last post queued. The log holds a single
// report after two cut-off calls, so a handler stuck like this does not flood it frame after
// frame.
TEST_F(interface_events_test, a_handler_that_always_posts_is_cut_off_once_reported_and_nothing_is_dropped)
{
    kelo::test::log_capture log;
    int handled = 0;
    bool posting = true;
    std::function<void(event&)> again = [&](event& e) {
        ++handled;
        if (posting)
            ui().catch_event(e, again);
    };
    ui().catch_event(named("loop"), again);
    ui().throw_all_events();
    EXPECT_EQ(handled, static_cast<int>(wixel_interface::delivery_limit));
    EXPECT_EQ(ui().queued_event_count(), 1u) << "the last post waits for the next call";
    ui().throw_all_events();
    EXPECT_EQ(handled, 2 * static_cast<int>(wixel_interface::delivery_limit));
    EXPECT_EQ(log.count_containing("wixel_interface::throw_all_events"), 1);

    // With posting off, the one event left over is delivered and nothing follows, which shows that
    // being cut off delays an event but does not lose it.
    posting = false;
    ui().throw_all_events();
    EXPECT_EQ(handled, 2 * static_cast<int>(wixel_interface::delivery_limit) + 1);
    EXPECT_EQ(ui().queued_event_count(), 0u);
}

// Here nothing posts in a loop; there are simply 5 events more than one call delivers. The first
// call stops at the limit, the second brings the other 5, and the ids must run on without a gap or
// a swap.
TEST_F(interface_events_test, a_burst_beyond_the_limit_is_delivered_in_order_over_two_calls)
{
    std::vector<std::int32_t> ids;
    ui().set_callback([&ids](event& e) { ids.push_back(e.id); });
    const auto total = static_cast<std::int32_t>(wixel_interface::delivery_limit) + 5;
    for (std::int32_t id = 1; id <= total; ++id)
        ui().catch_event(named("burst", id));
    ui().throw_all_events();
    EXPECT_EQ(ids.size(), wixel_interface::delivery_limit);
    ui().throw_all_events();
    // An assertion, not an expectation, because the loop below indexes up to total.
    ASSERT_EQ(static_cast<std::int32_t>(ids.size()), total);
    for (std::int32_t i = 0; i < total; ++i)
        ASSERT_EQ(ids[static_cast<std::size_t>(i)], i + 1);
}

TEST_F(interface_events_test, queued_events_carry_the_pointer_state_at_queue_time)
{
    access::pointer(ui()).state = mouse_state::pressed;
    std::int32_t seen = -1;
    ui().set_callback([&seen](event& e) { seen = e.mouse_state; });
    ui().catch_event(named("press"));
    // The pointer changes between queueing and delivery. The callback must still see the press, so
    // the state has to be stored with the event and not read when it is delivered.
    access::pointer(ui()).state = mouse_state::released;
    ui().throw_all_events();
    EXPECT_EQ(seen, mouse_state::pressed);
}

// With invalid_id the application could not tell whose event it is, so it gets none. A handler is
// already bound to its event and needs no id, so it is called all the same.
TEST_F(interface_events_test, the_invalid_id_reaches_the_handlers_but_not_the_application)
{
    int handled = 0;
    ui().catch_event(named("nobody", invalid_id));
    ui().catch_event(named("own", invalid_id), [&handled](event&) { ++handled; });
    ui().throw_all_events();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(handled, 1);
}

TEST_F(interface_events_test, an_event_queued_for_a_destroyed_item_is_never_delivered)
{
    int handled = 0;
    auto* box = new test_container("box", 1);
    ui().insert_container(box);
    auto* button = new test_item("button", 2);
    button->set_callback([&handled](event&) { ++handled; });
    box->insert_item(button);
    button->throw_event(named("click", 2));
    // Destroys the box together with the button while the click is still queued. The handler given
    // to the button must not run after that, since such handlers commonly use the item they belong
    // to.
    ui().remove_container(box, true);
    ui().throw_all_events();
    EXPECT_EQ(handled, 0);
}

// Only what the event lacks is filled in: the unnamed one takes the label "OK" as its name, while
// "kept" stays. The string id and the modifier keys are added by the item, so callers of
// throw_event() need not set them.
TEST_F(interface_events_test, an_item_fills_in_its_label_string_id_and_the_modifier_keys)
{
    std::vector<event> seen;
    ui().set_callback([&seen](event& e) { seen.push_back(e); });
    test_item button("OK", 3);
    button.set_string_id("dialog");
    platform_.keys.shift = true;
    event plain;
    plain.id = 3;
    button.throw_event(plain);
    button.throw_event(named("kept", 3));
    ui().throw_all_events();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event_name, "OK");
    EXPECT_EQ(seen[0].string_id, "dialog");
    EXPECT_TRUE(seen[0].key_modifiers_state.shift);
    EXPECT_EQ(seen[1].event_name, "kept");
}

// Builds a change of one value in the form undo needs: the event itself and its redo part carry
// the new value, the undo part the old one. Tests take a part away to make it incomplete.
event undoable_change(std::int32_t id, std::int32_t from, std::int32_t to)
{
    event e(1, id, to);
    e.event_name = "change";
    e.undo_event = std::make_unique<event>(1, id, from);
    e.redo_event = std::make_unique<event>(1, id, to);
    return e;
}

// The first row meets all conditions and each later row breaks exactly one, so a failure points at
// that condition. An event with only one half could be undone but not redone, or the reverse, and
// is not recorded.
TEST_F(interface_events_test, only_complete_uncued_events_are_recorded_for_undo)
{
    struct case_t {
        const char* what;
        bool cue;
        bool undo;
        bool redo;
        bool interface_enabled;
        bool manager_enabled;
        bool recorded;
    };
    const case_t cases[] = {
        {"complete", false, true, true, true, true, true},
        {"cue trigger", true, true, true, true, true, false},
        {"no redo", false, true, false, true, true, false},
        {"no undo", false, false, true, true, true, false},
        {"interface off", false, true, true, false, true, false},
        {"manager off (replaying)", false, true, true, true, false, false},
    };
    for (const case_t& c : cases) {
        // Starts each round from an empty stack, so the size afterwards is 0 or 1 for this event
        // alone.
        undo_manager::instance()->clear();
        event e = undoable_change(7, 1, 2);
        e.cue_trigger = c.cue;
        if (!c.undo)
            e.undo_event.reset();
        if (!c.redo)
            e.redo_event.reset();
        ui().set_undo_enabled(c.interface_enabled);
        undo_manager::instance()->set_enabled(c.manager_enabled);
        ui().throw_event(std::move(e));
        // Both switches go back on before the next round. The manager is shared, so leaving it off
        // would also reach beyond this test.
        undo_manager::instance()->set_enabled(true);
        ui().set_undo_enabled(true);
        EXPECT_EQ(undo_manager::instance()->get_undo_stack().size(), c.recorded ? 1u : 0u) << c.what;
    }
    ASSERT_FALSE(delivered.empty()) << "every one of them still reaches the application";
}

// Applies replayed values.
class valued_item : public test_item {
public:
    using test_item::test_item;
    // Keeps the values in the order they arrive, so a test can see both what was replayed and how
    // often.
    void process_event(const event& e) override { values.push_back(e.i_value); }
    std::vector<std::int32_t> values;
};

// Changes field 7 from 1 to 2, then undoes and redoes it. Undo hands the item the old value 1,
// redo the new value 2. The action moves between the two stacks, and each holds one or none at
// every check; had the replay been recorded as a new change, the undo stack would not be empty
// after undo().
TEST_F(interface_events_test, undo_and_redo_replay_through_the_items_without_recording_again)
{
    auto* box = new test_container("box", 1);
    ui().insert_container(box);
    auto* field = new valued_item("field", 7);
    box->insert_item(field);

    EXPECT_EQ(ui().get_undo_name(), "UI");
    ui().throw_event(undoable_change(7, 1, 2));
    ASSERT_EQ(undo_manager::instance()->get_undo_stack().size(), 1u);
    EXPECT_EQ(undo_manager::instance()->get_undo_stack()[0]->get_action_type(), "wixel_action");
    EXPECT_EQ(undo_manager::instance()->get_undo_stack()[0]->get_action_description(), "change");

    // Forgets the delivery of the original change, so the count below covers the replay alone.
    delivered.clear();
    ASSERT_TRUE(undo_manager::instance()->undo());
    EXPECT_EQ(field->values, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(delivered.size(), 1u) << "the replayed event reaches the application";
    EXPECT_TRUE(undo_manager::instance()->get_undo_stack().empty());
    ASSERT_EQ(undo_manager::instance()->get_redo_stack().size(), 1u);

    ASSERT_TRUE(undo_manager::instance()->redo());
    EXPECT_EQ(field->values, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(undo_manager::instance()->get_undo_stack().size(), 1u);
    EXPECT_TRUE(undo_manager::instance()->get_redo_stack().empty());
}

// Both items have id 7, so the id alone would match either. The string id decides, and the item
// that kept its default one is passed over.
TEST_F(interface_events_test, process_event_reaches_only_items_with_the_same_string_id)
{
    auto* box = new test_container("box", 1);
    ui().insert_container(box);
    auto* left = new valued_item("left", 7);
    auto* right = new valued_item("right", 7);
    right->set_string_id("right");
    box->insert_item(left);
    box->insert_item(right);
    event e(1, 7, 5);
    e.string_id = "right";
    ui().process_event(e);
    EXPECT_TRUE(left->values.empty());
    EXPECT_EQ(right->values, (std::vector<std::int32_t>{5}));
}

// A window whose state the test sets.
class fake_window final : public window_control {
public:
    struct state {
        bool fullscreen = true;
        rect r{0, 0, 1920, 1080};
        std::vector<rect> moves;  // x, y, width, height
    };
    // The interface takes over the window object, so the state lives outside it, where the test
    // can still change and read it.
    explicit fake_window(state& s) : s_(&s) {}
    bool is_fullscreen() override { return s_->fullscreen; }
    rect window_rect() override { return s_->r; }
    void move_window(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override
    {
        s_->moves.push_back({x, y, w, h});
        // Counts as fullscreen only when the move covers the display exactly, from the origin and
        // at full size. A width of 1921 on a 1920 display therefore ends fullscreen, and moving
        // back to 1920x1080 restores it.
        s_->fullscreen = x == 0 && y == 0 && w == s_->r.right - s_->r.left && h == s_->r.bottom - s_->r.top;
    }

private:
    state* s_;
};

// The first call moves the window and keeps the event, which is what its true result means. The
// second finds the window already out of fullscreen, returns false and does not keep its event, so
// the caller has to go on with it. The kept event waits until the frame counter has advanced;
// delivering it also moves the window back, the second move recorded.
TEST_F(interface_events_test, leaving_fullscreen_holds_the_event_until_a_later_frame)
{
    fake_window::state window;
    ui().set_window_control(std::make_unique<fake_window>(window));
    EXPECT_TRUE(ui().disable_fullscreen(named("Open Recording")));
    EXPECT_FALSE(ui().disable_fullscreen(named("second"))) << "already out of fullscreen";
    ASSERT_EQ(window.moves.size(), 1u);
    EXPECT_EQ(window.moves[0].right, 1921) << "one pixel wider than the display";

    ui().throw_all_events();
    EXPECT_TRUE(delivered.empty()) << "same frame: the window change has not taken effect yet";
    ++access::frame_counter(ui());
    ui().throw_all_events();
    EXPECT_EQ(delivered, (std::vector<std::string>{"Open Recording"}));
    EXPECT_FALSE(ui().is_fullscreen_postponed());
    ASSERT_EQ(window.moves.size(), 2u);
    EXPECT_TRUE(window.fullscreen) << "fullscreen restored";
}

TEST_F(interface_events_test, a_window_that_is_not_fullscreen_keeps_nothing_back)
{
    fake_window::state window;
    window.fullscreen = false;
    ui().set_window_control(std::make_unique<fake_window>(window));
    EXPECT_FALSE(ui().disable_fullscreen(named("Open Recording")));
    // Restarts the base fixture in mid-test to get an interface with no window control. The
    // qualified names bypass this class's own overrides, so the name-collecting callback is not
    // set again.
    test::wixel_fixture::TearDown();
    test::wixel_fixture::SetUp();
    EXPECT_FALSE(ui().disable_fullscreen(named("no window at all")));
    EXPECT_TRUE(access::postponed_events(ui()).empty());
}

// Copy and paste need three things at once: the item has them enabled, Ctrl is held without Shift,
// and the key is at its first press (state 1, with 2 a repeat and 3 a release). Each refused row
// misses one of these. A kind of -1 stands for no event at all, and key_event() must then report
// the key as not consumed.
TEST_F(interface_events_test, key_events_fire_the_matching_shortcut_or_the_built_in_copy_and_paste)
{
    struct case_t {
        const char* what;
        std::int32_t key;
        std::int32_t state;
        bool ctrl;
        bool shift;
        bool copy_paste;
        bool consumed;
        std::int32_t kind;
    };
    const case_t cases[] = {
        {"nothing enabled", 67, 1, true, false, false, false, -1},
        {"Ctrl+C first press", 67, 1, true, false, true, true, 28},
        {"Ctrl+V first press", 86, 1, true, false, true, true, 29},
        {"Ctrl+C repeat", 67, 2, true, false, true, false, -1},
        {"Ctrl+C release", 67, 3, true, false, true, false, -1},
        {"Ctrl+Shift+C", 67, 1, true, true, true, false, -1},
        {"C alone", 67, 1, false, false, true, false, -1},
    };
    for (const case_t& c : cases) {
        std::vector<event> seen;
        ui().set_callback([&seen](event& e) { seen.push_back(e); });
        test_item field("field", 4, 21);
        field.set_copy_paste_enabled(c.copy_paste);
        platform_.keys = {c.ctrl, false, c.shift};
        EXPECT_EQ(field.key_event(c.key, c.state), c.consumed) << c.what;
        ui().throw_all_events();
        if (c.kind < 0) {
            EXPECT_TRUE(seen.empty()) << c.what;
            // Nothing was delivered for this row, so the checks on the first event must be
            // skipped.
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].event_type, c.kind) << c.what;
        EXPECT_EQ(seen[0].id, 4);
        EXPECT_EQ(seen[0].type, 21);
    }
}

// The event goes out under the target's id, 42, not the field's 4, and with type 0 in place of the
// field's 21. The string id is still the field's own, and the key code travels as the value. A
// repeat of the same key neither fires nor counts as consumed.
TEST_F(interface_events_test, a_shortcut_with_a_target_throws_for_the_target)
{
    std::vector<event> seen;
    ui().set_callback([&seen](event& e) { seen.push_back(e); });
    test_item field("field", 4, 21);
    field.set_string_id("panel");
    shortcut record;
    record.key_code = 'S';
    record.ctrl = true;
    record.target_id = 42;
    field.add_shortcut(record);
    platform_.keys = {true, false, false};
    EXPECT_TRUE(field.key_event('S', 1));
    EXPECT_FALSE(field.key_event('S', 2)) << "the mask holds the first press only";
    ui().throw_all_events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event_type, 6);
    EXPECT_EQ(seen[0].id, 42);
    EXPECT_EQ(seen[0].string_id, "panel");
    EXPECT_EQ(seen[0].type, 0);
    EXPECT_EQ(seen[0].i_value, 'S');
    EXPECT_EQ(seen[0].a_data, 1.0);
    EXPECT_EQ(seen[0].b_data, 0.0);
}

// Meant for text still being typed, so "-" and "." pass although they hold no digit yet, and a
// passing text cannot be assumed to convert. Comma and point share one allowance: "3,5" and "3.5"
// pass, "1,2.3" does not. A minus counts only as the first character, which refuses "1-2" and
// "--1".
TEST(is_number_test, accepts_digits_with_one_separator_and_a_leading_minus)
{
    for (const char* yes : {"", "-", ",", ".", "12", "-12", "3.5", "3,5", "-.5"})
        EXPECT_TRUE(is_number(yes)) << yes;
    for (const char* no : {"1.2.3", "1,2.3", "+1", "1-2", "a", "1 2", "--1"})
        EXPECT_FALSE(is_number(no)) << no;
}

}  // namespace
}  // namespace kelo::wixel
