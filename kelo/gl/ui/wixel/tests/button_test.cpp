/*
 * Checks how a button turns mouse and key input into click events, and how its geometry, skin
 * sizing and saved layout behave. The button_test cases hand mouse records straight to a button,
 * then call run() to make the interface deliver its queued events for comparison. The
 * button_input_test case goes through the interface instead, so focus and the focus lock decide
 * which item sees a press. In both, a click is an event of type 2 with event_type 0 that carries
 * the button's id.
 */
#include "kelo/gl/ui/wixel/button.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/sub_list_button.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/tests/support/ui_input.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

using access = wixel_interface::state_access;

using test::double_click;
using test::drag;
using test::press;
using test::release;

// The local point and the interface position are separate inputs: hit tests here vary the first,
// while the confirmation box and the last mouse position depend on the second. Neither is derived
// from the other, so a test that needs both must pass both.
mouse_state pointer_on_button(std::int32_t state, point local, std::int32_t button = 0, point at = {})
{
    mouse_state m;
    m.state = state;
    m.button = button;
    m.local_position = local;
    m.position = at;
    return m;
}

// Collects events through the interface's callback. The base SetUp has to run first, because the
// callback is installed on the interface that the base provides.
class button_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        test::wixel_fixture::SetUp();
        ui().set_callback([this](event& e) { events_.push_back(e); });
    }
    // Events wait in the interface until throw_all_events passes them to the callback. The
    // exchange leaves events_ empty, so each call returns just what was sent since the call
    // before, and an empty result proves that nothing new was sent.
    std::vector<event> run()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
    std::vector<event> events_;
};

struct button_step {
    std::int32_t state;
    point local;
    std::int32_t button = 0;
};

TEST_F(button_test, mouse_sequences_give_their_click_counts)
{
    struct case_ {
        const char* name;
        bool on_press;
        std::vector<button_step> steps;
        int clicks;
    };
    // The button is 100 by 20, so the release at {100, 20} shows that the far edges count as
    // inside. A double_click record takes the place of the second press, which is why press,
    // release, double_click, release gives 2 clicks in both modes.
    const case_ cases[] = {
        {"press and release inside", false, {{press, {5, 5}}, {release, {5, 5}}}, 1},
        {"release on the edge counts", false, {{press, {5, 5}}, {release, {100, 20}}}, 1},
        {"dragged out, released outside", false, {{press, {5, 5}}, {drag, {150, 5}}, {release, {150, 5}}}, 0},
        {"right button", false, {{press, {5, 5}, 2}, {release, {5, 5}, 2}}, 0},
        {"middle button", false, {{press, {5, 5}, 1}, {release, {5, 5}, 1}}, 0},
        {"on the press", true, {{press, {5, 5}}, {release, {5, 5}}}, 1},
        {"on the press, double click", true,
         {{press, {5, 5}}, {release, {5, 5}}, {double_click, {5, 5}}, {release, {5, 5}}}, 2},
        {"double click on release", false,
         {{press, {5, 5}}, {release, {5, 5}}, {double_click, {5, 5}}, {release, {5, 5}}}, 2},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        button b("b", 8);
        b.set_size(100, 20);
        b.set_action_on_mouse_down(c.on_press);
        for (const button_step& s : c.steps) {
            mouse_state m = pointer_on_button(s.state, s.local, s.button);
            // The left button's records are reported as handled even when the pointer has left the
            // button, as in the drag to x 150; those of other mouse buttons are not.
            EXPECT_EQ(b.mouse_event(m), s.button == 0);
        }
        EXPECT_FALSE(b.is_pressed());
        // Draining the queue inside the loop keeps one case's clicks out of the next case's count.
        const std::vector<event> events = run();
        ASSERT_EQ(static_cast<int>(events.size()), c.clicks);
        for (const event& e : events) {
            EXPECT_EQ(e.type, 2);
            EXPECT_EQ(e.event_type, 0);
            EXPECT_EQ(e.id, 8);
            EXPECT_EQ(e.event_name, "b");
        }
    }
}

// Presses and releases as the window sends them, through the interface.
class button_input_test : public test::input_fixture {
};

// Sends real presses and releases through the interface to show that a release on the button is
// not enough: the press must have begun there too.
TEST_F(button_input_test, a_button_acts_only_on_a_press_that_began_on_it)
{
    struct case_ {
        const char* what;
        bool on_press;
        bool pressed_on_it;
        int clicks;
    };
    // A press elsewhere reaches the button only while it keeps the focus (a
    // modal window keeps it there); otherwise the item pressed takes the
    // release too.
    const case_ cases[] = {
        {"pressed and released on it", false, true, 1},
        {"pressed on nothing while it keeps the focus", false, false, 0},
        {"on the press, pressed on nothing while it keeps the focus", true, false, 0},
        {"on the press, pressed on it", true, true, 1},
    };
    for (const auto& c : cases) {
        // SetUp and TearDown are called by hand for each case, on top of googletest's own calls
        // around the body, so the fixture must bear repeated calls on one object.
        SetUp();
        test::window_box* w = add_window({100, 100}, {300, 200});
        auto* b = new button("b", 8);
        w->insert_item(b);
        b->set_position(20, 40);
        b->set_size(100, 20);
        b->set_action_on_mouse_down(c.on_press);
        // Input goes in as global points, so the button's place inside the window is added before
        // the offset of 5.
        const point on_button = b->global_position() + point{5, 5};
        if (!c.pressed_on_it) {
            ui().set_focus(b);
            // The lock follows set_focus so that it holds the focus on this button; without it the
            // press on empty space would move the focus away and the case would test nothing.
            access::focus_lock(ui()) = true;
        }
        // {1000, 600} lies well outside the window, which spans 100 to 400 across and 100 to 300
        // down.
        press(c.pressed_on_it ? on_button : point{1000, 600});
        release(on_button);
        int clicks = 0;
        // Counts just the button's own clicks, so other events caused by the window or the focus
        // change do not disturb the result.
        for (const event& e : events)
            clicks += e.type == 2 && e.event_type == 0 && e.id == 8;
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_FALSE(b->is_pressed()) << c.what;
        // The lock is dropped before the teardown, so it is not left set for the next case.
        access::focus_lock(ui()) = false;
        TearDown();
    }
}

// A right press is refused and does not press the button, yet its position is still recorded. The
// recorded value is the interface position {40, 50}, not the local {5, 5}.
TEST_F(button_test, other_buttons_still_move_the_last_mouse_position)
{
    button b("b", 8);
    mouse_state m = pointer_on_button(press, {5, 5}, 2, {40, 50});
    EXPECT_FALSE(b.mouse_event(m));
    EXPECT_FALSE(b.is_pressed());
    EXPECT_EQ(b.get_last_mouse_position(), (point{40, 50}));
}

// Each repeat_while_held call between press and release sends one event, and the click itself adds
// one more: 0 frames give 1 event and 10 frames give 11.
TEST_F(button_test, a_held_button_repeats_once_per_frame)
{
    for (int frames : {0, 1, 10}) {
        button b("b", 8);
        b.set_send_event_on_hold(true);
        mouse_state m = pointer_on_button(press, {5, 5});
        b.mouse_event(m);
        for (int i = 0; i < frames; ++i)
            b.repeat_while_held();
        m = pointer_on_button(release, {5, 5});
        b.mouse_event(m);
        b.repeat_while_held();  // released: no more
        EXPECT_EQ(static_cast<int>(run().size()), frames + 1) << frames;
    }
    // Without set_send_event_on_hold a held button stays silent. There is no release here, so no
    // click is mixed into the result.
    button quiet("q", 9);
    mouse_state m = pointer_on_button(press, {5, 5});
    quiet.mouse_event(m);
    quiet.repeat_while_held();
    EXPECT_TRUE(run().empty());
}

// Follows a click that needs confirmation: the release opens a modal box instead of sending the
// click, and the click goes out once the box is answered with OK.
TEST_F(button_test, with_confirmation_a_click_opens_the_box_at_the_mouse)
{
    button b("delete", 8);
    b.set_string_id("del");
    b.set_size(100, 20);
    b.set_ask_confirmation(true, "Really?");
    mouse_state m = pointer_on_button(press, {5, 5}, 0, {300, 200});
    b.mouse_event(m);
    // The release point differs from the press point on purpose: the box must open at {310, 210},
    // where the mouse was let go.
    m = pointer_on_button(release, {5, 5}, 0, {310, 210});
    b.mouse_event(m);
    EXPECT_TRUE(run().empty());

    ASSERT_EQ(ui().get_popups().size(), 1u);
    auto* box = dynamic_cast<message_box*>(ui().get_popups().back());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_title(), "Confirmation Box");
    EXPECT_EQ(box->get_name(), "Confirmation Box");
    EXPECT_EQ(box->get_text(), "Really?");
    EXPECT_EQ(box->get_id(), invalid_id);
    EXPECT_EQ(box->position(), (point{310, 210}));
    EXPECT_TRUE(box->is_modal());
    // The box takes the focus and locks it, so keys go to it while the question is open.
    EXPECT_TRUE(ui().is_focus_locked());
    EXPECT_EQ(ui().get_focus_item(), box);
    const auto& answers = box->get_buttons();
    EXPECT_EQ(answers[0].text, "OK");
    EXPECT_EQ(answers[0].value, 1);
    EXPECT_EQ(answers[0].key, 13);
    EXPECT_EQ(answers[1].text, "Cancel");
    EXPECT_EQ(answers[1].value, 0);
    EXPECT_EQ(answers[1].key, 27);
    // Cancel has nothing attached to it, which is why choosing it cannot send the button's click.
    EXPECT_FALSE(answers[1].has_action());
    const auto& row = box->get_button_row()->get_children();
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0]->get_name(), "OK");
    EXPECT_EQ(row[1]->get_name(), "Cancel");

    // Enter sends the button's click; the box's own answer carries no id
    // and stays inside the toolkit.
    EXPECT_TRUE(box->key_event(13, 1));
    std::vector<event> events = run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 2);
    EXPECT_EQ(events[0].event_type, 0);
    EXPECT_EQ(events[0].id, 8);
    EXPECT_EQ(events[0].string_id, "del");
    // The answered box is hidden but still read here, so answering must not destroy it at once.
    EXPECT_FALSE(box->visible());

    // Escape on a second box sends nothing of the button's.
    b.select();
    // The newest popup is at the back of the list. It must differ from the first box, because each
    // selection asks with a box of its own.
    auto* second = dynamic_cast<message_box*>(ui().get_popups().back());
    ASSERT_NE(second, box);
    EXPECT_TRUE(second->key_event(27, 1));
    EXPECT_TRUE(run().empty());
    EXPECT_FALSE(second->visible());
}

// The end caps are 10 wide and are not stretched. At x 10 with width 100 the inner edges fall at
// 10 + 10 = 20 and 110 - 10 = 100, and on a 32 wide texture they map to 10/32 = 0.3125 and 0.6875.
TEST(button_geometry, the_three_slice_keeps_its_caps)
{
    auto v = three_slice_vertices({10, 20}, {100, 16}, false, 32, true);
    EXPECT_EQ(v[2].x, 20.0f);
    EXPECT_EQ(v[4].x, 100.0f);
    EXPECT_FLOAT_EQ(v[2].s, 10.0f / 32);
    EXPECT_FLOAT_EQ(v[4].s, 1.0f - 10.0f / 32);
    EXPECT_EQ(v[0].t, 0.0f);
    EXPECT_EQ(v[1].t, 1.0f);
    EXPECT_EQ(v[7].y, 36.0f);

    // Pressed: upside down.
    v = three_slice_vertices({0, 0}, {100, 16}, true, 32, true);
    EXPECT_EQ(v[0].t, 1.0f);
    EXPECT_EQ(v[1].t, 0.0f);

    // Without a texture every coordinate is 0.
    v = three_slice_vertices({0, 0}, {100, 16}, true, 0, false);
    for (const auto& vertex : v) {
        EXPECT_EQ(vertex.s, 0.0f);
        EXPECT_EQ(vertex.t, 0.0f);
    }

    // Narrower than the caps: they cross.
    v = three_slice_vertices({0, 0}, {12, 16}, false, 32, true);
    // The inner edges are not clamped: for width 12 the left one is at 10 and the right one at 12
    // - 10 = 2.
    EXPECT_EQ(v[2].x, 10.0f);
    EXPECT_EQ(v[4].x, 2.0f);
}

TEST(button_geometry, label_offsets_follow_the_alignment)
{
    struct case_ {
        std::int32_t h;
        std::int32_t v;
        point offset;
    };
    // For a 30 by 14 label on a 100 by 20 button, 0 centres it at {35, 17}, 1 gives {4, 2} and 2
    // gives {66, 4}, with a margin of 4. An unknown alignment such as 9 falls back to {0, 0}.
    const case_ cases[] = {{0, 0, {50 - 15, 7 + 10}}, {1, 1, {4, 20 - 14 - 4}}, {2, 2, {100 - 30 - 4, 4}},
                           {9, 9, {0, 0}}};
    for (const case_& c : cases)
        EXPECT_EQ(button_label_offset({100, 20}, {30, 14}, 14, c.h, c.v), c.offset) << c.h << " " << c.v;
}

TEST_F(button_test, appearance_types_size_from_the_skin)
{
    skin_tiles_[30] = {24, 24};
    struct case_ {
        std::int32_t skin;
        bool label;
        extent size;
    };
    // Skin 46 keeps the label and the set size. Skin 30 hides the label and takes its 24 by 24
    // tile size, while 31, for which no tile is entered here, hides the label but keeps 120 by 16.
    for (const case_ c : {case_{46, true, {120, 16}}, case_{30, false, {24, 24}}, case_{31, false, {120, 16}}}) {
        button b("", 8);
        b.set_size(120, 16);
        b.set_appearance(c.skin);
        EXPECT_EQ(b.show_label(), c.label) << c.skin;
        EXPECT_EQ(b.size(), c.size) << c.skin;
    }
}

TEST_F(button_test, the_block_round_trips_and_a_bare_item_block_is_read)
{
    button b("name", 8);
    b.set_action_on_mouse_down(true);
    b.set_send_event_on_hold(true);
    std::stringstream stream;
    b.save(stream);
    // Searching backwards from position 0 can match just at the start, so this checks the opening
    // of the text without fixing the rest.
    EXPECT_EQ(stream.str().rfind("<button>\n<button_item> <item>\n", 0), 0u);
    button back("default button", invalid_id);
    back.load(stream);
    EXPECT_TRUE(back.is_action_on_mouse_down());
    EXPECT_TRUE(back.sends_event_on_hold());
    EXPECT_EQ(back.get_name(), "name");
    EXPECT_EQ(back.get_id(), 8);

    std::stringstream bare;
    // The qualified call bypasses the label's own save and writes the bare item block. A button
    // reading it takes the id, and the press flag stays off.
    label("plain", 3).item::save(bare);
    button from_item("default button", invalid_id);
    from_item.load(bare);
    EXPECT_EQ(from_item.get_id(), 3);
    EXPECT_FALSE(from_item.is_action_on_mouse_down());

    // A block with another tag must leave the stream at 0, so that a different reader can still
    // take it.
    std::stringstream other("<toggle> </toggle>");
    from_item.load(other);
    EXPECT_EQ(other.tellg(), 0);

    for (const char* tag : {"<button>", "<item>"}) {
        const auto made = ui().make_layout_item(tag);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->type(), 2);
        EXPECT_EQ(made->get_name(), "default button");
    }
}

// The click of a sub list button carries the row index as its id and the collapsed state in
// b_value, so a list can tell which row to change. It starts hidden, hence the set_visible call.
TEST_F(button_test, a_sub_list_button_reports_its_row_and_state)
{
    sub_list_button b;
    EXPECT_FALSE(b.visible());
    EXPECT_EQ(b.get_name(), "default button");
    EXPECT_EQ(b.type(), 2);
    b.set_visible(true);
    b.set_size(12, 12);
    b.set_row_index(6);
    b.set_collapsed(true);
    mouse_state m = pointer_on_button(press, {3, 3});
    b.mouse_event(m);
    m = pointer_on_button(release, {3, 3});
    b.mouse_event(m);
    const std::vector<event> events = run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 2);
    EXPECT_EQ(events[0].event_type, 0);
    EXPECT_EQ(events[0].id, 6);
    EXPECT_TRUE(events[0].b_value);
    EXPECT_EQ(sub_list_button::divisor({12, 12}), 4);
    // A width of 16 is not enough for the larger divisor when the height is 15; 16 by 16 reaches
    // 5.
    EXPECT_EQ(sub_list_button::divisor({16, 15}), 4);
    EXPECT_EQ(sub_list_button::divisor({16, 16}), 5);
}

}  // namespace
}  // namespace kelo::wixel
