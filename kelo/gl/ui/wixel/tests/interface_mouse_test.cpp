// Pointer input through the interface: the button filter, the movement
// threshold, the Alt gestures, presses and the focus chain, the wheel,
// contextual menus and the records for the application.
#include "kelo/gl/ui/wixel/combo.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/custom_item.h"
#include "kelo/gl/ui/wixel/menu_button.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/virtual_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace kelo::wixel {
namespace {

using test::mouse_probe;
using test::window_box;
using access = wixel_interface::state_access;

// Adds nothing to the fixture. TEST_F takes the suite name from the class, so deriving an empty
// one keeps these tests apart from other suites built on the same support code.
class interface_mouse_test : public test::input_fixture {};

// The filter sits between the signal and the items. While button 0 is held, a press of another
// button still reaches signal listeners and moves the stored pointer position, but it leaves the
// state and the held button alone, calls no item and returns false.
TEST_F(interface_mouse_test, a_second_button_is_ignored_while_one_is_held)
{
    struct case_ {
        const char* name;
        bool then_drag;
        int second_button;
    };
    const case_ cases[] = {
        {"right while left pressed", false, 2},
        {"right while left dragged", true, 2},
        {"middle while left pressed", false, 1},
    };
    for (const auto& c : cases) {
        // SetUp and TearDown run once per case here, besides the pair gtest runs around the test
        // body, so that a case does not begin with the windows and the held button of the one
        // before.
        SetUp();
        window_box* w = add_window({100, 100}, {200, 150});
        mouse_probe* probe = add_probe(*w, {20, 40}, {50, 30});
        int signals = 0;
        // The handler writes to a counter local to this pass of the loop. The connection is
        // declared after the counter and is therefore destroyed before it.
        const connection_ptr listening = ui().get_mouse_signal().connect([&signals](const mouse_data&) { ++signals; });
        press({130, 150});
        if (c.then_drag)
            drag_to({131, 151});
        // Both snapshots are taken after the press and the optional drag, so the checks below hold
        // for a pressed and for a dragged button alike.
        const std::int32_t state = ui().get_pointer().state;
        const std::size_t calls = probe->calls.size();

        // The probe covers (120,140) to (170,170), so (140,160) lies on it. That it hears nothing
        // is due to the held button and not to the position.
        EXPECT_FALSE(ui().mouse_input(140, 160, c.second_button, 0)) << c.name;
        // The signal fires for the press, for the drag if there is one, and for the ignored
        // button: 1 + 1 = 2 without a drag, 1 + 1 + 1 = 3 with one.
        EXPECT_EQ(signals, c.then_drag ? 3 : 2) << c.name << ": the signal still hears it";
        EXPECT_EQ(ui().get_pointer().position, (point{140, 160})) << c.name;
        EXPECT_EQ(ui().get_pointer().state, state) << c.name;
        EXPECT_EQ(ui().get_pointer().button, 0) << c.name;
        EXPECT_EQ(probe->calls.size(), calls) << c.name << ": no item sees it";

        release({140, 160});
        EXPECT_EQ(ui().get_pointer().state, mouse_state::released) << c.name;
        ui().mouse_input(140, 160, c.second_button, 0);
        EXPECT_EQ(ui().get_pointer().button, c.second_button) << c.name << ": once released, any button";
        TearDown();
    }
}

// Wheel turns come in through the same call as presses, with a button number and action 5 or 6. If
// the turn with button 1 were remembered as a press, the filter would swallow the press of button
// 2 that follows, so seeing button 2 pressed proves that the turn left nothing held.
TEST_F(interface_mouse_test, a_wheel_turn_does_not_count_as_a_held_button)
{
    add_window({100, 100}, {200, 150});
    press({130, 150});
    release({130, 150});
    ui().mouse_input(130, 150, 1, 5);
    ui().mouse_input(130, 150, 2, 0);
    EXPECT_EQ(ui().get_pointer().button, 2);
    EXPECT_EQ(ui().get_pointer().state, mouse_state::pressed);
}

// A move counts for the rest timer once it covers two pixels. The diagonal step to (101,101) moves
// one pixel on both axes and must not count, so the two distances are not simply added up.
// Position and state are updated even when the timer is not restarted.
TEST_F(interface_mouse_test, only_moves_of_two_pixels_restart_the_rest_timer)
{
    struct case_ {
        point to;
        bool restarts;
    };
    const case_ cases[] = {{{101, 100}, false}, {{102, 100}, true}, {{101, 101}, false},
                           {{100, 102}, true},  {{98, 100}, true},   {{100, 99}, false}};
    for (const auto& c : cases) {
        ui().update_mouse(100, 100);
        // The clock has to advance between the two moves. Without it the time of the first move
        // would equal the current time, and a move that did not restart the timer would look as if
        // it had.
        platform_.now_ms += 1000;
        ui().update_mouse(c.to.x, c.to.y);
        EXPECT_EQ(ui().get_last_movement_time() == static_cast<double>(platform_.now_ms), c.restarts)
            << c.to.x << "," << c.to.y;
        EXPECT_EQ(ui().get_pointer().position, c.to);
        EXPECT_EQ(ui().get_pointer().state, mouse_state::moved);
        // Back where the next case starts, far enough to count.
        ui().update_mouse(0, 0);
    }
}

// Hover is settled anew on a pointer move: the item left is told once, and the item entered gets
// its local position. Probe a stands at (110,130) on the screen, so the pointer at (115,135) gives
// (5,5).
TEST_F(interface_mouse_test, hover_moves_between_items_and_skips_disabled_ones)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* a = add_probe(*w, {10, 30}, {50, 20}, 501);
    mouse_probe* b = add_probe(*w, {100, 30}, {50, 20}, 502);
    ui().update_mouse(115, 135);
    EXPECT_EQ(ui().get_hover_item(), a);
    ASSERT_EQ(a->on_positions.size(), 1u);
    EXPECT_EQ(a->on_positions[0], (point{5, 5})) << "the pointer less the item's global position";
    ui().update_mouse(205, 135);
    EXPECT_EQ(ui().get_hover_item(), b);
    EXPECT_EQ(a->out_calls, 1);
    b->set_enabled(false);
    // Still over b, whose box runs from (200,130) to (250,150). A disabled item under the pointer
    // leaves the hover empty; it does not pass to the window behind it.
    ui().update_mouse(208, 135);
    EXPECT_EQ(ui().get_hover_item(), nullptr);
    EXPECT_TRUE(b->on_positions.size() == 1u) << "a disabled item is not told";
}

TEST_F(interface_mouse_test, alt_wheel_steps_the_scale_within_its_limits_and_snaps_to_one)
{
    struct case_ {
        float start;
        int action;
        float expected;
        bool zooming_after;
    };
    const case_ cases[] = {
        {1.0f, 6, 1.1f, true},  {1.0f, 5, 0.9f, true},  {4.0f, 6, 4.0f, true}, {0.5f, 5, 0.5f, true},
        {1.1f, 5, 1.0f, false}, {0.95f, 6, 1.0f, false}, {2.0f, 5, 1.9f, true},
    };
    platform_.keys.alt = true;
    for (const auto& c : cases) {
        // The scale, pointer state, zoom and zooming flag are written directly through the access
        // helpers, because the loop keeps one interface for its cases. The resets at the end of
        // the pass stop the zooming flag of one case from answering for the next.
        wixel_interface::draw_access::ui_scale(ui()) = c.start;
        ui().set_window_offset(0, 0);
        access::pointer(ui()).state = mouse_state::released;
        EXPECT_TRUE(ui().mouse_input(400, 300, 1, c.action)) << c.start;
        EXPECT_FLOAT_EQ(ui().get_ui_scale(), c.expected) << c.start << " action " << c.action;
        // EXPECT_FLOAT_EQ accepts values a few representable steps apart. The snap has to give 1
        // itself, so that code comparing the scale with 1 sees them as equal.
        if (c.expected == 1.0f) {
            EXPECT_EQ(ui().get_ui_scale(), 1.0f) << "exactly 1";
        }
        EXPECT_EQ(ui().is_zooming(), c.zooming_after) << c.start;
        wixel_interface::draw_access::zoom(ui()) = 1.0f;
        access::zooming(ui()) = false;
    }
}

// Scaling must also shift the view so that the UI point under the pointer stays there. Two steps
// take the scale from 1 to 1.2, and the same window pixel is converted before and after. One pixel
// of difference is allowed, since points hold whole numbers.
TEST_F(interface_mouse_test, alt_wheel_keeps_the_point_under_the_pointer)
{
    platform_.keys.alt = true;
    const point window{900, 500};
    const point before = ui().screen_to_world(window);
    ui().mouse_input(window.x, window.y, 1, 6);
    ui().mouse_input(window.x, window.y, 1, 6);
    ASSERT_FLOAT_EQ(ui().get_ui_scale(), 1.2f);
    const point after = ui().screen_to_world(window);
    EXPECT_LE(std::abs(after.x - before.x), 1);
    EXPECT_LE(std::abs(after.y - before.y), 1);
}

// With the switch off, Alt and the wheel are no gesture any more. The turn takes the ordinary
// path, finds no item to use it, returns false and ends as a record for the application.
TEST_F(interface_mouse_test, the_application_switches_wheel_zoom_off)
{
    ui().wheel_zoom_enabled = false;
    platform_.keys.alt = true;
    EXPECT_FALSE(ui().mouse_input(400, 300, 1, 6));
    EXPECT_EQ(ui().get_ui_scale(), 1.0f);
    ASSERT_EQ(mouse_records.size(), 1u) << "nothing under the pointer: the application hears it";
}

// Without an item below, a wheel turn goes straight to the application under no_item_id, in window
// coordinates. Over items it is offered to the innermost one first, and the return value tells
// whether someone used it.
TEST_F(interface_mouse_test, a_wheel_over_nothing_reaches_the_application_and_over_items_climbs_until_used)
{
    EXPECT_FALSE(ui().mouse_input(640, 360, 1, 5));
    ASSERT_EQ(mouse_records.size(), 1u);
    EXPECT_EQ(mouse_records[0].item_id, mouse_data::no_item_id);
    EXPECT_EQ(mouse_records[0].action, 5);
    EXPECT_EQ(mouse_records[0].x, 640);

    window_box* w = add_window({100, 100}, {300, 200});
    auto* inner = new window_box("inner", 901, false);
    w->insert_item(inner);
    inner->set_position(10, 30);
    inner->set_size(200, 100);
    mouse_probe* probe = add_probe(*inner, {10, 10}, {50, 20});
    mouse_records.clear();
    // Window at (100,100), inner box at (110,130), probe at (120,140): the point (125,145) is
    // inside all three, and the probe is the innermost. It is called even though it answers no.
    EXPECT_FALSE(ui().mouse_input(125, 145, 1, 6)) << "no one scrolls";
    EXPECT_EQ(probe->calls.size(), 1u);
    probe->answer = true;
    EXPECT_TRUE(ui().mouse_input(125, 145, 1, 6));
    EXPECT_EQ(probe->calls.back().state, mouse_state::wheel_towards);
}

// A press does two things before the item sees it through: the window holding the item becomes the
// last entry of the top containers, which is the front, and the item takes the focus. From then on
// the focus item gets the drag and the release, wherever the pointer is.
TEST_F(interface_mouse_test, a_press_raises_the_window_focuses_the_item_and_the_focus_chain_gets_the_rest)
{
    window_box* back = add_window({100, 100}, {300, 200}, 900);
    mouse_probe* probe = add_probe(*back, {20, 40}, {60, 30});
    window_box* front = add_window({600, 100}, {300, 200}, 901);
    ASSERT_EQ(ui().get_top_containers().back(), front);

    press({130, 150});
    EXPECT_EQ(ui().get_top_containers().back(), back);
    EXPECT_EQ(ui().get_focus_item(), probe);
    // (700,150) lies on the other window, which spans x 600 to 900, yet the probe pressed first
    // gets these calls. Local positions run on past its box: the probe starts at (120,140), so 700
    // - 120 = 580. The position of the press, (10,10), is kept beside it.
    drag_to({700, 150});
    release({700, 150});
    ASSERT_EQ(probe->calls.size(), 3u) << "the move and release outside it reach the focus item";
    EXPECT_EQ(probe->calls[0].state, mouse_state::pressed);
    EXPECT_EQ(probe->calls[0].local, (point{10, 10}));
    EXPECT_EQ(probe->calls[1].state, mouse_state::dragged);
    EXPECT_EQ(probe->calls[2].state, mouse_state::released);
    EXPECT_EQ(probe->calls[2].local, (point{580, 10}));
    EXPECT_EQ(probe->calls[2].local_down, (point{10, 10}));
}

// Forwarding lets an action go on from the item to its parent after the item has handled it. The
// probe still gets both calls, and then the inner window, which has no use for them, turns them
// into records.
TEST_F(interface_mouse_test, forwarding_items_pass_the_action_to_their_parents)
{
    window_box* w = add_window({100, 100}, {300, 200});
    auto* inner = new window_box("inner", 901, false);
    w->insert_item(inner);
    inner->set_position(10, 30);
    inner->set_size(200, 100);
    mouse_probe* probe = add_probe(*inner, {10, 10}, {50, 20});
    probe->set_forward_mouse_events(true);
    press({125, 145});
    release({125, 145});
    EXPECT_EQ(probe->calls.size(), 2u);
    // The inner window reports what it does not use with its own id.
    ASSERT_FALSE(mouse_records.empty());
    // The record belongs to the window that reported it, so its position is relative to that
    // window: (125,145) less (110,130) is (15,15). Relative to the probe it would have been (5,5).
    EXPECT_EQ(mouse_records.back().item_id, 901);
    EXPECT_EQ(mouse_records.back().x, 15);
    EXPECT_EQ(mouse_records.back().y, 15);
}

// A press on empty space takes the focus away from the probe and yields exactly one record without
// an item. The records are cleared after the first press, because that one may have left some of
// its own.
TEST_F(interface_mouse_test, a_press_on_nothing_clears_the_focus_and_reaches_the_application)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30});
    press({130, 150});
    ASSERT_EQ(ui().get_focus_item(), probe);
    mouse_records.clear();
    press({1000, 600});
    EXPECT_EQ(ui().get_focus_item(), nullptr);
    ASSERT_EQ(mouse_records.size(), 1u);
    EXPECT_EQ(mouse_records[0].item_id, mouse_data::no_item_id);
    EXPECT_EQ(mouse_records[0].action, 0);
}

// The menu opens on the release, and only if the pointer has stayed within three pixels of the
// press on both axes; a longer way counts as a drag. The four release points are all on the probe,
// whose box is (120,140) to (180,170), so the distance alone decides.
TEST_F(interface_mouse_test, a_right_click_opens_the_contextual_menu_only_within_three_pixels)
{
    struct case_ {
        point release_at;
        bool opens;
    };
    const case_ cases[] = {{{133, 150}, true}, {{130, 153}, true}, {{134, 150}, false}, {{130, 146}, false}};
    for (const auto& c : cases) {
        SetUp();
        window_box* w = add_window({100, 100}, {300, 200});
        mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30});
        auto menu = make_shared_item<test::test_container>("menu", 800);
        menu->set_size(80, 60);
        probe->set_contextual_menu(menu);
        press({130, 150}, 2);
        release(c.release_at, 2);
        EXPECT_EQ(ui().get_active_popup() == menu.get(), c.opens) << c.release_at.x << "," << c.release_at.y;
        EXPECT_EQ(ui().is_menu_open(), c.opens);
        if (c.opens) {
            // The menu goes to where the button was released, not to where it was pressed:
            // (133,150) in the first case.
            EXPECT_EQ(menu->position(), ui().get_pointer().position);
        }
        TearDown();
    }
}

// A menu that would run over the right or lower edge is moved back until it ends there. From
// (1210,660) a menu of 100 by 80 would reach (1310,740) in a window of 1280 by 720, so it is
// placed at 1280 - 100 = 1180 and 720 - 80 = 640.
TEST_F(interface_mouse_test, a_contextual_menu_near_the_corner_ends_at_the_screen_edge_or_the_bottom_bar)
{
    window_box* w = add_window({1000, 500}, {270, 200});
    mouse_probe* probe = add_probe(*w, {200, 150}, {60, 40});
    auto menu = make_shared_item<test::test_container>("menu", 800);
    menu->set_size(100, 80);
    probe->set_contextual_menu(menu);
    press({1210, 660}, 2);
    release({1210, 660}, 2);
    EXPECT_EQ(menu->position(), (point{1180, 640}));

    // With a bottom bar, the lower limit is the top of the bar: 720 - 30 - 80 = 610. The
    // horizontal position does not change.
    test::test_item bottom_bar("bar");
    bottom_bar.set_size(1280, 30);
    access::bottom_bar(ui()) = &bottom_bar;
    ui().show_contextual_menu(*menu);
    EXPECT_EQ(menu->position(), (point{1180, 610}));
    // The bar is a local object and is destroyed when the body ends, while the interface lives on
    // until TearDown. Its pointer has to be taken out first.
    access::bottom_bar(ui()) = nullptr;
}

// The pop-up goes on the press, already before the button is let go. The menu flag is checked
// after the release, so code that reads the two in between must not assume that they change
// together.
TEST_F(interface_mouse_test, a_release_outside_an_open_menu_closes_it)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30});
    auto menu = make_shared_item<test::test_container>("menu", 800);
    menu->set_size(80, 60);
    probe->set_contextual_menu(menu);
    press({130, 150}, 2);
    release({130, 150}, 2);
    ASSERT_TRUE(ui().is_menu_open());

    press({1000, 600});
    EXPECT_TRUE(ui().get_active_popup() == nullptr) << "a press outside the pop-up closes it";
    release({1000, 600});
    EXPECT_FALSE(ui().is_menu_open());
    EXPECT_EQ(ui().get_active_popup(), nullptr);
}

// The menu is opened directly, without a click. Then the probe gives up its reference and the test
// its own, and the interface must forget the menu by itself, since no input follows that could
// close it.
TEST_F(interface_mouse_test, a_menu_that_goes_away_leaves_no_menu_open)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30});
    auto menu = make_shared_item<test::test_container>("menu", 800);
    probe->set_contextual_menu(menu);
    ui().set_focus(probe);
    ui().show_contextual_menu(*menu);
    ASSERT_TRUE(ui().is_menu_open());
    probe->remove_contextual_menu();
    menu.reset();
    EXPECT_EQ(ui().get_active_popup(), nullptr);
    EXPECT_FALSE(ui().is_menu_open());
}

// With Alt held, a drag with button 1 scales by its vertical way and one with button 2 pans. Moves
// come in as button -1 and action -1, so the gesture depends on state kept from the press. Press,
// move and release all return true, as the gesture consumes them.
TEST_F(interface_mouse_test, alt_middle_and_right_drags_scale_and_pan_the_ui)
{
    add_window({100, 100}, {300, 200});
    platform_.keys.alt = true;
    EXPECT_TRUE(ui().mouse_input(500, 300, 1, 0));
    EXPECT_TRUE(ui().is_zooming());
    // 100 pixels down at 0.005 each add 0.5 to the scale of 1.
    EXPECT_TRUE(ui().mouse_input(500, 400, -1, -1));
    EXPECT_FLOAT_EQ(ui().get_ui_scale(), 1.5f) << "0.005 a pixel";
    EXPECT_TRUE(ui().mouse_input(500, 400, 1, 1));
    EXPECT_FALSE(ui().is_zooming());

    EXPECT_TRUE(ui().mouse_input(500, 300, 2, 0));
    EXPECT_TRUE(ui().mouse_input(530, 280, -1, -1));
    // The offset is the way in window pixels, 530 - 500 = 30 and 280 - 300 = -20. It is not
    // divided by the scale, which is still 1.5 here.
    EXPECT_EQ(ui().get_window_offset(), (point{30, -20}));
    EXPECT_TRUE(ui().mouse_input(530, 280, 2, 1));

    // Turning window selection off also turns these gestures off: the same press with Alt held is
    // no longer consumed and starts nothing.
    ui().set_window_selection(false);
    EXPECT_FALSE(ui().mouse_input(500, 300, 2, 0));
    EXPECT_FALSE(ui().is_zooming());
}

// Ctrl and Shift are passed in as false and come out as true, because dispatch_mouse_data reads
// them from the platform when it hands the record over. Alt is passed in as true and kept,
// although the test never holds it on the platform.
TEST_F(interface_mouse_test, mouse_records_carry_the_keys_held_when_they_are_handed_over)
{
    platform_.keys.ctrl = true;
    platform_.keys.shift = true;
    ui().dispatch_mouse_data(mouse_data(1, 2, 3, 4, 0, 1, 77, "x", false, false, true, false));
    ASSERT_EQ(mouse_records.size(), 1u);
    EXPECT_TRUE(mouse_records[0].ctrl);
    EXPECT_TRUE(mouse_records[0].shift);
    EXPECT_TRUE(mouse_records[0].alt) << "alt is not read again";
    EXPECT_EQ(mouse_records[0].item_id, 77);
}

// The hit test and the handler use different coordinates for such a window. The item is found with
// the UI point (130,150), but it is told the unscaled position: 180 - 120 = 60 across and 150 -
// 140 = 10 down. Here 60 is already the full width of the probe, so a handler cannot count on a
// position inside its box.
TEST_F(interface_mouse_test, items_outside_the_alternate_mode_get_unscaled_positions)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30});
    w->set_alternate_mode(false, false);
    ui().set_window_offset(50, 0);
    // UI point (130, 150) is at window pixel (180, 150); unscaled it is (180, 150).
    press({180, 150});
    ASSERT_EQ(ui().get_focus_item(), probe);
    ASSERT_FALSE(probe->calls.empty());
    EXPECT_EQ(probe->calls[0].local, (point{60, 10}));
    EXPECT_EQ(ui().get_pointer().position, (point{130, 150})) << "the interface keeps UI coordinates";
}

// Losing the window focus brings the cursor back but does not make up a release. The pointer stays
// dragged and the item hears nothing until the real release comes, which then reaches it once.
TEST_F(interface_mouse_test, losing_the_window_focus_shows_the_cursor_and_the_press_ends_with_its_release)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30});
    // Pointer pinning: the item hides the cursor while its button is held.
    probe->on_mouse = [this](mouse_state& m) {
        if (m.state == mouse_state::pressed)
            ui().platform().hide_cursor();
    };
    press({130, 150});
    drag_to({140, 150});
    ASSERT_TRUE(platform_.cursor_hidden);
    const std::size_t calls = probe->calls.size();
    ui().focus_lost();
    EXPECT_FALSE(platform_.cursor_hidden);
    EXPECT_EQ(probe->calls.size(), calls) << "the button is still held";
    EXPECT_EQ(ui().get_pointer().state, mouse_state::dragged);
    // The release, also one the platform found missing, ends the press.
    release({150, 150});
    ASSERT_EQ(probe->calls.size(), calls + 1);
    EXPECT_EQ(probe->calls.back().state, mouse_state::released);
    EXPECT_EQ(ui().get_pointer().state, mouse_state::released);
}

// Forwarding is on, so the walk would go on to the parent after the probe. The probe deletes
// itself during its call, and the walk has to notice that before it touches the item again.
// Afterwards the test looks at the window alone, since its probe pointer no longer points to
// anything.
TEST_F(interface_mouse_test, an_item_deleted_by_its_own_handler_ends_the_walk)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30});
    probe->set_forward_mouse_events(true);
    probe->on_mouse = [&probe](mouse_state&) { delete probe; };
    press({130, 150});
    EXPECT_TRUE(w->get_children().empty());
    EXPECT_EQ(ui().get_focus_item(), w) << "the focus went to the parent";
}


// The pointer stands still while what lies under it changes; frames are
// drawn without GL, as the frame loop draws them while they are asked for.
class still_pointer_test : public test::input_fixture {
protected:
    // Lies on the probe made in SetUp, which covers (120,140) to (240,200); the local position is
    // (40,18).
    static constexpr point pointer{160, 158};

    // Builds on the input fixture: GL drawing is suspended so that draw() can run without a
    // context, and one frame is drawn so that the tests start after the first one. The pointer has
    // not been moved onto the probe yet.
    void SetUp() override
    {
        input_fixture::SetUp();
        wixel_interface::draw_access::drawing_suspended(ui()) = true;
        window_ = add_window({100, 100}, {400, 300});
        under_ = add_probe(*window_, {20, 40}, {120, 60}, 501);
        ui().draw();
    }

    // A frame as the program draws it; a modal box gone hands the lock back in it.
    void frame()
    {
        // The order counts: draw() first, then the modal pass, then the clock. Code that needs the
        // time at which a frame ran must read it before calling this, as the clock is 16 ms
        // further on afterwards.
        ui().draw();
        ui().draw_modal_popup([](container&) {});
        platform_.now_ms += 16;
    }
    // The probe under the pointer, lit where the pointer is.
    bool under_lit() const
    {
        // The item and the interface keep hover separately, so both must agree. The last position
        // told must also match, which catches an item lit with a stale position.
        return under_->is_hovered() && ui_->get_hover_item() == under_ && !under_->on_positions.empty() &&
               under_->on_positions.back() == pointer - under_->global_position();
    }
    // An item in front of the probe, over the pointer.
    mouse_probe* add_cover()
    {
        // Covers (110,130) to (250,210) and so hides the whole probe. The pointer move afterwards
        // makes the cover the hover item before the test goes on.
        mouse_probe* cover = add_probe(*window_, {10, 30}, {140, 80}, 502);
        ui().update_mouse(pointer.x, pointer.y);
        return cover;
    }

    window_box* window_ = nullptr;
    mouse_probe* under_ = nullptr;
};

// Nothing moves the pointer after the cover is gone, so the change must be found while drawing.
// Each case covers the probe, uncovers it, draws the frames it is allowed and then expects exactly
// one more call to the probe.
TEST_F(still_pointer_test, the_item_under_a_still_pointer_lights_up_once_what_covered_it_goes)
{
    struct case_ {
        const char* what;
        // Puts something over the probe and the pointer on it.
        std::function<void()> cover;
        // Takes it away, as the user or a command does.
        std::function<void()> uncover;
        int frames;  // after which the probe is lit
    };
    // The helpers and cases are built once, before the loop, and capture this. They read window_
    // and under_ when they run, so they get the objects made by the latest SetUp.
    const auto right_click_menu = [this] {
        auto menu = make_shared_item<contextual_menu>("rows", 800, nullptr);
        menu->insert_item(menu_button("Plot", 801));
        menu->insert_item(menu_button("Hide", 802));
        under_->set_contextual_menu(menu);
        // The right click is made at (130,150), where the menu opens, and the pointer then moves
        // to (160,158), which puts it on the menu and not on its corner.
        press({130, 150}, 2);
        release({130, 150}, 2);
        ui().update_mouse(pointer.x, pointer.y);
    };
    const auto escape = [this] {
        ui().keyboard_event(vk::escape, 1);
        ui().keyboard_event(vk::escape, 3);
    };
    const case_ cases[] = {
        {"a contextual menu closed by Escape", right_click_menu, escape, 1},
        {"a contextual menu's entry chosen", right_click_menu,
         [this] {
             press(pointer);
             release(pointer);
         },
         1},
        {"a box answered with its key",
         [this] {
             // Placed ten pixels up and to the left of the pointer, so that the pointer is inside
             // the box.
             ui().popup(new message_box("Information Box", "Done", invalid_id, pointer - point{10, 10}, true,
                                        message_box_button{"OK", 1, event(), vk::enter}, nullptr),
                        false);
             ui().update_mouse(pointer.x, pointer.y);
         },
         [this] { ui().keyboard_event(vk::enter, 1); },
         // The frame that sees the box gone hands the window back.
         2},
        {"a drop-down closed by Escape",
         [this] {
             auto* choice = new combo("choice", 503);
             choice->entries() = {{"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}};
             window_->insert_item(choice);
             // The combo covers (120,110) to (240,130), so the pointer at y 158 is 28 pixels below
             // it. What covers the probe is the opened list and not the combo itself.
             choice->set_position(20, 10);
             choice->set_size(120, 20);
             mouse_state m;
             m.state = mouse_state::pressed;
             choice->mouse_event(m);
             // Inside a lambda, a failed ASSERT returns from the lambda and not from the test.
             ASSERT_TRUE(choice->is_open());
             ui().update_mouse(pointer.x, pointer.y);
         },
         escape, 1},
        {"an item in front moved away",
         [this] { add_cover(); },
         [this] { ui().get_hover_item()->set_position(300, 200); }, 1},
        {"a window in front closed",
         [this] {
             add_window({140, 130}, {200, 100}, 901);
             ui().update_mouse(pointer.x, pointer.y);
         },
         [this] { ui().get_top_containers().back()->hide(); }, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        c.cover();
        ASSERT_NE(ui().get_hover_item(), nullptr) << c.what;
        ASSERT_FALSE(under_->is_hovered()) << c.what;
        // Some cases light the probe while they set up the cover, so the check is made against
        // this count and not against zero.
        const std::size_t lit_before = under_->on_positions.size();
        c.uncover();
        for (int i = 0; i < c.frames; ++i)
            frame();
        EXPECT_TRUE(under_lit()) << c.what;
        EXPECT_EQ(under_->on_positions.size(), lit_before + 1) << c.what << ": told once";
        // One frame more shows that the probe is told about the change and not about each frame
        // drawn.
        frame();
        EXPECT_EQ(under_->on_positions.size(), lit_before + 1) << c.what << ": and not again";
        TearDown();
    }
}

// The same cover is taken away in five situations. The first changes nothing and shows that the
// probe does light up; the others differ from it in one condition each, so that condition is what
// keeps the probe dark.
TEST_F(still_pointer_test, only_a_pointer_resting_in_the_window_with_no_button_held_lights_what_is_uncovered)
{
    struct case_ {
        const char* what;
        std::function<void()> then;
        bool lit;
    };
    const case_ cases[] = {
        {"resting in the window", [] {}, true},
        {"a button held", [this] { press(pointer); }, false},
        {"a drag held", [this] {
             press(pointer);
             drag_to(pointer + point{1, 0});
         },
         false},
        {"the pointer left the window", [this] { ui().pointer_left(); }, false},
        {"the window shrank away from the pointer", [this] { ui().set_screen_size(150, 720); }, false},
    };
    for (const auto& c : cases) {
        SetUp();
        mouse_probe* cover = add_cover();
        // The situation is set up while the cover is still there, so a press lands on the cover
        // and not on the probe.
        c.then();
        cover->set_visible(false);
        frame();
        EXPECT_EQ(under_->is_hovered(), c.lit) << c.what;
        // The probe has not been lit before in this test, so the counts are absolute: one call if
        // it lights up, none otherwise.
        EXPECT_EQ(under_->on_positions.size(), c.lit ? 1u : 0u) << c.what;
        TearDown();
    }
}

// pointer_left() clears the hover at once and asks for a frame; drawing that frame only makes the
// change visible, after which no further one is wanted. The second half presses first, and then
// the probe stays lit although the pointer is gone.
TEST_F(still_pointer_test, the_lit_item_goes_dark_in_the_frame_after_the_pointer_leaves_the_window)
{
    ui().update_mouse(pointer.x, pointer.y);
    frame();
    ASSERT_TRUE(under_lit());
    ui().pointer_left();
    EXPECT_TRUE(ui().frame_wanted());
    EXPECT_FALSE(under_->is_hovered());
    EXPECT_EQ(ui().get_hover_item(), nullptr);
    frame();
    EXPECT_FALSE(ui().frame_wanted()) << "and the window rests";

    // A held button keeps what it pressed lit.
    SetUp();
    ui().update_mouse(pointer.x, pointer.y);
    press(pointer);
    ui().pointer_left();
    EXPECT_TRUE(under_->is_hovered());
    TearDown();
}

// Three ways to the same state: disabled before it is uncovered, disabled while it is lit, and
// disabled with a move after it. The third draws no frame, so the move alone must put the item
// out.
TEST_F(still_pointer_test, a_disabled_item_under_the_pointer_stays_dark)
{
    struct case_ {
        const char* what;
        std::function<void()> act;
    };
    const case_ cases[] = {
        {"uncovered while disabled", [this] {
             mouse_probe* cover = add_cover();
             under_->set_enabled(false);
             cover->set_visible(false);
             frame();
         }},
        {"disabled under the pointer", [this] {
             ui().update_mouse(pointer.x, pointer.y);
             under_->set_enabled(false);
             frame();
         }},
        {"disabled, then the pointer moves on it", [this] {
             ui().update_mouse(pointer.x, pointer.y);
             under_->set_enabled(false);
             ui().update_mouse(pointer.x + 5, pointer.y);
         }},
    };
    for (const auto& c : cases) {
        SetUp();
        c.act();
        EXPECT_FALSE(under_->is_hovered()) << c.what;
        EXPECT_EQ(ui().get_hover_item(), nullptr) << c.what;
        TearDown();
    }
}

// An item's callback may send an event while a frame is being drawn. That event must reach the
// application in the same frame, because at rest no other frame or input may follow to deliver it.
TEST_F(still_pointer_test, what_an_item_says_as_the_still_pointer_comes_or_goes_reaches_the_application_at_once)
{
    constexpr std::int32_t came = 7001;
    constexpr std::int32_t went = 7002;
    struct case_ {
        const char* what;
        // Puts a box over the plot under the pointer, or takes it away, with keys.
        std::function<void()> act;
        std::int32_t said;
    };
    const auto box = [this] {
        ui().popup(new message_box("Information Box", "Done", invalid_id, pointer - point{10, 10}, true,
                                   message_box_button{"OK", 1, event(), vk::enter}, nullptr),
                   false);
    };
    const case_ cases[] = {
        {"a box opened over the plot", box, went},
        {"the box over the plot answered with its key",
         [&] {
             box();
             // These frames let the plot notice the box and go dark. Without them it would still
             // be lit when the box is answered, and there would be no coming back to report.
             for (int i = 0; i < 3; ++i)
                 frame();
             ui().keyboard_event(vk::enter, 1);
         },
         came},
    };
    for (const auto& c : cases) {
        SetUp();
        // A plot of the application's own, in front of the probe, that tells
        // the application when the pointer comes onto it and leaves it.
        auto* plot = new custom_item("plot", 510);
        window_->insert_item(plot);
        plot->set_position(10, 30);
        plot->set_size(140, 80);
        const auto say = [plot](std::int32_t kind) {
            event e;
            e.id = plot->get_id();
            e.event_type = kind;
            plot->throw_event(e);
        };
        // The callbacks hold their own copy of the plot's address, and the two kinds need no
        // capture as they are constants.
        plot->set_enter_callback([say](const point&, custom_item&) { say(came); });
        plot->set_leave_callback([say] { say(went); });
        ui().update_mouse(pointer.x, pointer.y);
        ASSERT_EQ(ui().get_hover_item(), plot) << c.what;
        c.act();
        // Drops what was said while the case was being set up, such as the plot's first enter
        // event, so that an event found later comes from the frames below.
        events.clear();
        // Frames as the window draws them until what lies under the pointer
        // has changed; the last of them is the one that saw it.
        const bool plot_lit = c.said == came;
        // Stops at the first frame in which the hover is as expected, after three at most. Drawing
        // on past it would hide an event that was delivered a frame late.
        for (int i = 0; i < 3 && (ui().get_hover_item() == plot) != plot_lit; ++i)
            frame();
        ASSERT_EQ(ui().get_hover_item() == plot, plot_lit) << c.what;
        const bool told = std::any_of(events.begin(), events.end(),
                                      [&](const event& e) { return e.id == 510 && e.event_type == c.said; });
        EXPECT_TRUE(told) << c.what << ": in the frame that saw the change, with no frame or input after it";
        TearDown();
    }
}

// The time of the last movement is what the tooltip waits from. A frame that finds the same item
// under the pointer must leave it alone, or a redraw for another reason would put the tooltip off;
// a frame that finds another item must set it.
TEST_F(still_pointer_test, the_tooltip_waits_anew_only_when_the_lit_item_changes)
{
    mouse_probe* cover = add_cover();
    const double moved = ui().get_last_movement_time();
    platform_.now_ms += 2000;
    // A frame for something else: the same item under the pointer.
    ui().request_frame();
    frame();
    EXPECT_EQ(ui().get_last_movement_time(), moved);
    EXPECT_FALSE(ui().frame_wanted()) << "nothing more to draw at rest";

    platform_.now_ms += 2000;
    cover->set_visible(false);
    // Read before the frame, since frame() moves the clock on after drawing.
    const std::uint64_t changed_at = platform_.now_ms;
    frame();
    ASSERT_TRUE(under_lit());
    EXPECT_EQ(ui().get_last_movement_time(), static_cast<double>(changed_at)) << "as if the pointer had moved";
    frame();
    EXPECT_EQ(ui().get_last_movement_time(), static_cast<double>(changed_at));
    EXPECT_FALSE(ui().frame_wanted());
}

}  // namespace
}  // namespace kelo::wixel
