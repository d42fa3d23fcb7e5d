// Containers as windows: title-bar buttons, moving with snapping, resizing,
// minimising, the title editor, Ctrl+F4, replays and the grip cursor.
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/tab_header_events.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/ui_input.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/gl/ui/wixel/window_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using test::double_click_at;
using test::window_box;
using access = wixel_interface::state_access;

// Runs windows through presses, drags and releases at screen coordinates. The reported events and
// the mouse records passed on to the application pile up during a test, so tests clear them before
// the step they examine.
class container_mouse_test : public test::input_fixture {
protected:
    // Gives only the event types, in order. Comparing the whole list also catches an event too
    // many.
    std::vector<std::int32_t> kinds() const
    {
        std::vector<std::int32_t> found;
        for (const event& e : events)
            found.push_back(e.event_type);
        return found;
    }
    // A 200 x 100 window at (100, 100), closable, maximisable and minimisable, with
    // help: the buttons from the right are close, maximise, minimise and help.
    window_box* full_window()
    {
        // The window gets id 900, as none is given here. Closing and minimising need no call
        // below, since add_window already provides them.
        window_box* w = add_window({100, 100}, {200, 100});
        w->set_maximizable(true);
        w->set_help_button(true);
        return w;
    }
};

TEST(window_geometry, shift_resizing_keeps_the_ratio_along_the_axis_that_moved_less)
{
    struct case_ {
        extent base;
        extent current;
        std::int32_t corner;
        point d;
        bool keep_ratio;
        extent expected;
    };
    // Corner 10 is bottom right, 8 bottom left, 2 top left and 4 top right; 3 is no corner and
    // changes nothing. Pulling a corner outwards grows the window, so at corner 8 an x of -10
    // gives 210. With the ratio kept, the larger movement decides: 40 down makes 140 high and so
    // 140 * 2 = 280 wide, while 40 across makes 240 wide and so 120 high.
    const case_ cases[] = {
        {{200, 100}, {200, 100}, 10, {10, 40}, true, {280, 140}},
        {{200, 100}, {200, 100}, 10, {40, 10}, true, {240, 120}},
        {{200, 100}, {200, 100}, 10, {10, 40}, false, {210, 140}},
        {{200, 100}, {200, 100}, 8, {-10, 0}, false, {210, 100}},
        {{200, 100}, {200, 100}, 2, {5, 5}, false, {195, 95}},
        {{200, 100}, {200, 100}, 4, {5, 5}, false, {205, 95}},
        {{200, 100}, {200, 100}, 3, {5, 5}, false, {200, 100}},
        // No area, no ratio: the size follows the pointer.
        {{0, 100}, {0, 100}, 10, {10, 40}, true, {10, 140}},
        {{200, 0}, {200, 0}, 10, {40, 10}, true, {240, 10}},
    };
    for (const auto& c : cases) {
        const extent got = resize_drag_size(c.base, c.current, c.corner, c.d, c.keep_ratio);
        EXPECT_EQ(got, c.expected) << c.corner << " " << c.d.x << "," << c.d.y << " -> " << got.width << "x"
                                   << got.height;
    }
}

TEST(window_geometry, edges_closer_than_the_snap_distance_are_pulled_flush)
{
    // The other window covers 500..800 by 200..400, and the moved one is 100 by 100.
    const std::vector<window_rect> others = {{{500, 200}, {300, 200}}};
    const snap_frame frame{{1920, 1080}, 0, 0};
    struct case_ {
        point moved;
        std::int32_t distance;
        point expected;
    };
    // What counts is the gap between two edges: 803 is 3 from 800, so a distance of 10 pulls it
    // flush, 2 does not, and 0 turns snapping off. Right and lower edges count as well: 395 + 100
    // = 495 is pulled to 500, and 1815 + 100 and 975 + 100 go to the ends of the 1920 by 1080
    // screen.
    const case_ cases[] = {
        // Left edge 3 right of the other's right edge, rows overlapping.
        {{803, 250}, 10, {800, 250}},
        {{803, 250}, 0, {803, 250}},
        {{803, 250}, 2, {803, 250}},
        // Right edge against the other's left edge (width 100).
        {{395, 250}, 10, {400, 250}},
        // No vertical overlap: no side snapping, and tops line up instead.
        {{803, 700}, 10, {803, 700}},
        // Top to the other's bottom, columns overlapping.
        {{520, 404}, 10, {520, 400}},
        // Screen edges.
        {{6, 500}, 10, {0, 500}},
        {{1815, 975}, 10, {1820, 980}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snap_position(c.moved, {100, 100}, others, frame, c.distance), c.expected)
            << c.moved.x << "," << c.moved.y << " D " << c.distance;
    }
}

TEST(window_geometry, the_bars_are_edges_too)
{
    // The last two numbers are the heights taken at the top and the bottom. They narrow the area
    // to 20..1050, so 24 goes to 20, and a lower edge at 945 + 100 = 1045 goes to 1050.
    const snap_frame frame{{1920, 1080}, 20, 30};
    EXPECT_EQ(snap_position({300, 24}, {100, 100}, {}, frame, 10), (point{300, 20}));
    EXPECT_EQ(snap_position({300, 945}, {100, 100}, {}, frame, 10), (point{300, 950}));
}

TEST(window_geometry, a_window_stands_on_the_screen_under_its_top_edge_that_shares_most_of_its_width)
{
    // A screen is given as x, y, width and height. The second spans 1920..3200 across and
    // -200..824 down, so its bottom lies above the first one's 1080.
    const std::vector<std::array<std::int32_t, 4>> two = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    struct case_ {
        const char* what;
        window_rect window;
        std::vector<std::array<std::int32_t, 4>> screens;
        std::optional<std::int32_t> bottom;
    };
    // The window's top edge picks the candidates, so a foot hanging below a screen changes
    // nothing. Between two screens the shared width decides: from 1800 to 2100 it is 120 against
    // 180, from 1700 to 2000 it is 220 against 80. When the top edge is on no screen, there is no
    // bottom to give.
    const case_ cases[] = {
        {"no screen known", {{100, 100}, {300, 200}}, {}, std::nullopt},
        {"on the first", {{100, 100}, {300, 200}}, two, 1080},
        {"its foot below the first", {{100, 1000}, {300, 200}}, two, 1080},
        {"more of it on the second", {{1800, 100}, {300, 200}}, two, 824},
        {"more of it on the first", {{1700, 100}, {300, 200}}, two, 1080},
        {"its top above the first, on the second", {{1800, -100}, {300, 200}}, two, 824},
        {"its top above every screen", {{100, -300}, {300, 200}}, two, std::nullopt},
        {"beside every screen", {{4000, 100}, {300, 200}}, two, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screen_bottom_under(c.window, c.screens), c.bottom) << c.what;
}

TEST(window_geometry, a_title_bar_keeps_a_grip_of_its_free_part_inside_the_area)
{
    const window_rect area{{0, 0}, {1600, 480}};
    struct case_ {
        const char* what;
        point p;
        std::int32_t free_width;
        std::int32_t bar_height;
        window_rect area;
        point expected;
    };
    // The grip is 64 pixels, or the whole free part when that is narrower. A free part of 300 may
    // therefore go right to 1600 - 64 = 1536 and left to 64 - 300 = -236, while one of 40 stays
    // between 0 and 1560. In the area 40 wide the right limit is 40 - 64 = -24. When the bar is
    // higher than the area, the top limit wins over the bottom one.
    const case_ cases[] = {
        {"inside", {100, 100}, 300, 20, area, {100, 100}},
        {"past the right edge", {1590, 100}, 300, 20, area, {1536, 100}},
        {"past the left edge", {-400, 100}, 300, 20, area, {-236, 100}},
        {"above the top", {100, -5}, 300, 20, area, {100, 0}},
        {"below the bottom", {100, 470}, 300, 20, area, {100, 460}},
        {"past a corner", {5000, -5000}, 300, 20, area, {1536, 0}},
        {"a free part narrower than the grip, left", {-100, 100}, 40, 20, area, {0, 100}},
        {"a free part narrower than the grip, right", {1590, 100}, 40, 20, area, {1560, 100}},
        {"nothing free: the bar's left end stays", {-100, 100}, 0, 20, area, {0, 100}},
        {"an area away from the origin", {-5000, -5000}, 300, 20, {{50, 30}, {800, 400}}, {-186, 30}},
        {"an area narrower than the grip", {500, 100}, 300, 20, {{0, 0}, {40, 480}}, {-24, 100}},
        {"an area lower than the bar", {100, 50}, 300, 20, {{0, 0}, {1600, 10}}, {100, 0}},
        {"positions at the ends of an int", {2147483647, -2147483647 - 1}, 300, 20, area, {1536, 0}},
    };
    // The free part is passed as the size, which leaves the buttons to its right out of the sum.
    // In the last case, adding a width to the position in 32 bits would overflow.
    for (const auto& c : cases)
        EXPECT_EQ(keep_part_in_area(c.p, {c.free_width, c.bar_height}, reachable_bar_width, c.area), c.expected)
            << c.what;
}

TEST(window_geometry, a_whole_window_kept_in_the_area_shows_its_top_left_corner_when_larger_than_it)
{
    const window_rect area{{0, 0}, {1600, 480}};
    struct case_ {
        const char* what;
        point p;
        extent size;
        window_rect area;
        point expected;
    };
    // Here the whole width has to stay inside, so the limits are 1600 - 300 = 1300 across and 480
    // - 200 = 280 down. For a window larger than the area the limits cross, as with 480 - 900 =
    // -420 against 0; the left and top ones must win, or the top left corner would be cut off.
    const case_ cases[] = {
        {"inside", {100, 100}, {300, 200}, area, {100, 100}},
        {"past the right and the bottom edge", {1500, 400}, {300, 200}, area, {1300, 280}},
        {"past the left and the top edge", {-50, -5}, {300, 200}, area, {0, 0}},
        {"taller than the area, below it", {100, 300}, {300, 900}, area, {100, 0}},
        {"taller than the area, above it", {100, -700}, {300, 900}, area, {100, 0}},
        {"wider than the area", {-100, 100}, {2000, 200}, area, {0, 100}},
        {"larger than an area away from the origin", {900, 900}, {2000, 900}, {{50, 30}, {800, 400}}, {50, 30}},
        {"positions at the ends of an int", {2147483647, -2147483647 - 1}, {300, 200}, area, {1300, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keep_part_in_area(c.p, c.size, c.size.width, c.area), c.expected) << c.what;
}

TEST_F(container_mouse_test, a_window_dragged_out_keeps_a_grip_of_its_bar_beside_its_buttons)
{
    // 200 wide, its four buttons take the bar's right 64 pixels.
    window_box* w = full_window();
    struct case_ {
        const char* what;
        point to;  // where the pointer lets go, dragged from the bar's left end
        point expected;
    };
    // The free part is 200 - 64 = 136 wide, and 64 of it must stay on the screen. Far left that
    // gives 64 - 136 = -72, far right 1280 - 64 = 1216. Up and down, the full height of the bar
    // stays between 0 and 720.
    const case_ cases[] = {
        {"far left: the free part's right end stays", {-3000, 105}, {-72, 100}},
        {"far right: the bar's left end stays", {4000, 105}, {1216, 100}},
        {"far up", {110, -3000}, {100, 0}},
        {"far down", {110, 4000}, {100, 720 - w->bar_size().height}},
    };
    for (const auto& c : cases) {
        // Puts the window back, since the case before left it at an edge.
        w->set_position(100, 100);
        press({110, 105});
        drag_to(c.to);
        release(c.to);
        EXPECT_EQ(w->position(), c.expected) << c.what;
    }
}

TEST_F(container_mouse_test, moving_by_the_bar_snaps_to_another_window_unless_the_distance_is_zero)
{
    for (std::int32_t distance : {10, 0}) {
        // Called by hand so that each distance starts from a new set-up. The test framework also
        // calls SetUp before the loop and TearDown after it, so both have to bear being repeated.
        // Other tests here loop over their cases in the same way.
        SetUp();
        ui().set_snap_distance(distance);
        add_window({500, 200}, {300, 200}, 901);
        window_box* w = add_window({100, 250}, {100, 100}, 902);
        press({150, 255});
        ASSERT_TRUE(w->is_moving());
        // 703 to the right puts the window at 803, 3 past the other's right edge at 800. Their
        // rows, 250..350 and 200..400, overlap, so a distance of 10 pulls it back.
        drag_to({853, 255});
        EXPECT_EQ(w->position(), (point{distance == 10 ? 800 : 803, 250})) << distance;
        release({853, 255});
        EXPECT_FALSE(w->is_moving());
        TearDown();
    }
}

TEST_F(container_mouse_test, shift_resizing_200_by_100_by_10_40_gives_280_by_140)
{
    window_box* w = add_window({100, 100}, {200, 100});
    w->set_resizable(true);
    // Lands in the grip, 5 pixels in from the bottom right corner at (300, 200).
    press({295, 195});
    ASSERT_TRUE(w->is_resizing());
    // Shift goes down after the press, so it has to be read while dragging. The drag of 40 down
    // makes the height 140, and the ratio of 2 to 1 then makes the width 280.
    platform_.keys.shift = true;
    drag_to({305, 235});
    EXPECT_EQ(w->size(), (extent{280, 140}));
    EXPECT_EQ(w->position(), (point{100, 100}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event_type, 9);
    // Event 9 reports a new size and carries the width in a_data.
    EXPECT_EQ(events.back().a_data, 280.0);
    release({305, 235});
    EXPECT_FALSE(w->is_resizing());
}

TEST_F(container_mouse_test, shift_resizing_a_window_without_width_stays_finite)
{
    window_box* w = add_window({100, 100}, {200, 100});
    w->set_resizable(true);
    w->set_resize_corner(8);
    press({102, 195});
    ASSERT_TRUE(w->is_resizing());
    platform_.keys.shift = true;
    // Dragged 200 right: the width goes to 0, then Shift asks for the ratio.
    drag_to({302, 195});
    EXPECT_EQ(w->width(), 0);
    // 40 further down adds to the height of 100 while the width stays 0. Without a width there is
    // no ratio to keep, and dividing by it would give no usable size.
    drag_to({302, 235});
    EXPECT_EQ(w->size(), (extent{0, 140}));
}

TEST_F(container_mouse_test, the_bottom_left_grip_grows_the_width_and_keeps_the_position)
{
    window_box* w = add_window({100, 100}, {200, 100});
    w->set_resizable(true);
    w->set_resize_corner(8);
    press({105, 195});
    drag_to({95, 195});
    // Pulling the left grip 10 to the left adds 10 to the width, but the position stays, so the
    // growth shows at the right edge.
    EXPECT_EQ(w->size(), (extent{210, 100}));
    EXPECT_EQ(w->position(), (point{100, 100}));
}

TEST_F(container_mouse_test, title_buttons_act_on_the_release_that_lands_on_them)
{
    struct case_ {
        point press_at;
        point release_at;
        std::vector<std::int32_t> kinds;
        bool visible_after;
        bool minimized_after;
    };
    // Bar 200 wide, buttons of 16: close 184..200, maximise 168..184,
    // minimise 152..168, help 136..152 (open intervals).
    const case_ cases[] = {
        {{290, 105}, {290, 105}, {18}, false, false},
        {{290, 105}, {200, 150}, {}, true, false},
        {{275, 105}, {275, 105}, {37}, true, false},
        {{260, 105}, {260, 105}, {19}, true, true},
        {{245, 105}, {245, 105}, {21}, true, false},
    };
    for (const auto& c : cases) {
        SetUp();
        window_box* w = full_window();
        press(c.press_at);
        // Drops what the press caused, so that the checks below see the release alone.
        events.clear();
        mouse_records.clear();
        release(c.release_at);
        EXPECT_EQ(kinds(), c.kinds) << c.press_at.x;
        EXPECT_EQ(w->visible(), c.visible_after) << c.press_at.x;
        EXPECT_EQ(w->is_minimized(), c.minimized_after) << c.press_at.x;
        EXPECT_TRUE(mouse_records.empty()) << "a release that ends a button press is used";
        TearDown();
    }
}

TEST_F(container_mouse_test, a_title_button_acts_only_on_a_press_that_began_on_it)
{
    struct case_ {
        const char* what;
        point press_at;
        point release_at;
        bool release_reaches_application;  // no title button's press takes it
    };
    // As above; the window is fixed, so a press in its bar moves nothing.
    // The probe lies inside at (120, 140).
    const case_ cases[] = {
        {"pressed in the bar, released on close", {150, 105}, {290, 105}, true},
        {"pressed in the bar, released on maximise", {150, 105}, {275, 105}, true},
        {"pressed in the bar, released on minimise", {150, 105}, {260, 105}, true},
        {"pressed in the bar, released on help", {150, 105}, {245, 105}, true},
        {"pressed on an item inside, released on close", {130, 150}, {290, 105}, true},
        {"pressed on minimise, released on close", {260, 105}, {290, 105}, false},
    };
    for (const auto& c : cases) {
        SetUp();
        window_box* w = full_window();
        w->set_fixed(true);
        // Forwarding is on so that the release after a press on this item also shows up as a mouse
        // record.
        add_probe(*w, {20, 30}, {40, 30})->set_forward_mouse_events(true);
        press(c.press_at);
        events.clear();
        mouse_records.clear();
        release(c.release_at);
        EXPECT_TRUE(kinds().empty()) << c.what;
        EXPECT_TRUE(w->visible()) << c.what;
        EXPECT_FALSE(w->is_minimized()) << c.what;
        EXPECT_EQ(mouse_records.size(), c.release_reaches_application ? 1u : 0u) << c.what;
        TearDown();
    }
}

TEST_F(container_mouse_test, the_maximise_button_asks_to_maximise_or_to_come_back)
{
    window_box* w = full_window();
    w->set_label("Main");
    press({275, 105});
    release({275, 105});
    ASSERT_EQ(kinds(), (std::vector<std::int32_t>{37}));
    EXPECT_EQ(events[0].s_value, "Main");
    // a_data holds the pointer's x on the screen, not its place within the window.
    EXPECT_EQ(events[0].a_data, 275.0);
    events.clear();
    // Event 37 only asks, so the test sets the state itself. The same button then sends 46 to come
    // back.
    w->maximized_ = true;
    press({275, 105});
    release({275, 105});
    EXPECT_EQ(kinds(), (std::vector<std::int32_t>{46}));
}

TEST_F(container_mouse_test, minimise_restores_a_minimised_window_and_double_click_on_the_bar_does_the_same)
{
    window_box* w = full_window();
    double_click_at(ui(), {150, 105});
    EXPECT_TRUE(w->is_minimized());
    // Minimised, the window shrinks to its bar and stays in place, so the second double click at
    // the same point still hits it.
    EXPECT_EQ(w->size(), w->bar_size());
    double_click_at(ui(), {150, 105});
    EXPECT_FALSE(w->is_minimized());
    EXPECT_EQ(w->size(), (extent{200, 100}));
    EXPECT_EQ(kinds(), (std::vector<std::int32_t>{19, 20}));
    EXPECT_EQ(events[0].a_data, 200.0) << "the stored size, also while minimised";
}

TEST_F(container_mouse_test, a_fixed_window_does_not_move_by_its_bar_and_alt_moves_are_not_applied)
{
    window_box* w = add_window({100, 100}, {200, 100});
    w->set_fixed(true);
    press({150, 105});
    EXPECT_FALSE(w->is_moving());
    drag_to({180, 135});
    release({180, 135});
    // With Alt held the move begins at (150, 150), in the body and not in the bar. The fixed
    // window enters the moving state, but its position must not follow the drag.
    platform_.keys.alt = true;
    press({150, 150});
    EXPECT_TRUE(w->is_moving()) << "alt starts a move anywhere";
    drag_to({180, 180});
    EXPECT_EQ(w->position(), (point{100, 100}));
    release({180, 180});
}

TEST_F(container_mouse_test, a_move_ends_the_maximised_state_and_the_release_after_it_is_no_click)
{
    window_box* w = full_window();
    w->maximized_ = true;
    press({200, 105});
    drag_to({290, 105});
    EXPECT_FALSE(w->maximized_);
    // The drag may have reported events of its own; only those of the release are checked below.
    events.clear();
    release({290, 105});
    EXPECT_TRUE(events.empty()) << "the move ended over the close button";
    EXPECT_TRUE(w->visible());
}

TEST_F(container_mouse_test, what_a_window_does_not_use_reaches_the_application_with_its_id)
{
    window_box* w = add_window({100, 100}, {200, 100});
    w->set_string_id("main");
    press({150, 150}, 2);
    ASSERT_EQ(mouse_records.size(), 1u);
    // Coordinates are relative to the window, 150 - 100 = 50. The press is made with button 2,
    // which the window does not use itself, and action 0 stands for the press.
    const mouse_data& m = mouse_records[0];
    EXPECT_EQ(m.item_id, 900);
    EXPECT_EQ(m.name, "main");
    EXPECT_EQ(m.x, 50);
    EXPECT_EQ(m.y, 50);
    EXPECT_EQ(m.width, 200);
    EXPECT_EQ(m.button, 2);
    EXPECT_EQ(m.action, 0);

    w->hide();
    mouse_state hidden;
    hidden.state = mouse_state::pressed;
    // The event is handed to the window directly, past the UI's search for an item under the
    // pointer, so the window itself has to refuse it.
    EXPECT_FALSE(w->mouse_event(hidden));
    EXPECT_EQ(mouse_records.size(), 1u) << "a hidden window reports nothing";
}

TEST_F(container_mouse_test, ctrl_f4_closes_a_closable_window_and_nothing_else_does)
{
    struct case_ {
        key_modifiers_state keys;
        bool closable;
        bool closes;
    };
    // The first flag is Ctrl, and it has to stand alone: with either of the others beside it, or
    // without it, the window stays open. So does a window that is not closable.
    const case_ cases[] = {{{true, false, false}, true, true},
                           {{true, false, true}, true, false},
                           {{true, true, false}, true, false},
                           {{false, false, false}, true, false},
                           {{true, false, false}, false, false}};
    for (const auto& c : cases) {
        SetUp();
        window_box* w = add_window({100, 100}, {200, 100});
        w->set_closable(c.closable, 12);
        // The key goes to the focused item, so the window needs the focus before it can react.
        ui().set_focus(w);
        platform_.keys = c.keys;
        EXPECT_EQ(ui().keyboard_event(115, 1), c.closes);
        EXPECT_EQ(w->visible(), !c.closes);
        EXPECT_EQ(kinds(), c.closes ? std::vector<std::int32_t>{18} : std::vector<std::int32_t>{});
        TearDown();
    }
}

TEST_F(container_mouse_test, replayed_events_apply_to_the_window_with_their_id)
{
    window_box* w = full_window();
    w->maximized_ = true;
    // Feeds process_event directly instead of sending input through the UI.
    const auto replay = [&](std::int32_t id, std::int32_t kind, double a, double b, const char* text) {
        event e;
        e.id = id;
        e.event_type = kind;
        e.a_data = a;
        e.b_data = b;
        e.s_value = text;
        w->process_event(e);
    };
    // Fractions are cut off, 250.7 to 250 and 120.2 to 120, and the new size ends the maximised
    // state.
    replay(900, 9, 250.7, 120.2, "");
    EXPECT_EQ(w->size(), (extent{250, 120}));
    EXPECT_FALSE(w->maximized_);
    replay(901, 18, 0, 0, "");
    EXPECT_TRUE(w->visible()) << "another id";
    replay(900, 19, 0, 0, "");
    EXPECT_TRUE(w->is_minimized());
    replay(900, 20, 0, 0, "");
    EXPECT_FALSE(w->is_minimized());
    replay(900, 7, 0, 0, "Renamed");
    EXPECT_EQ(w->get_name(), "Renamed");
    // Converting NaN or 1e300 to an integer is undefined in C++, so such values have to be caught
    // before the conversion.
    replay(900, 9, NAN, 1e300, "");
    EXPECT_GE(w->width(), 0) << "no undefined conversion";
    replay(900, 18, 0, 0, "");
    EXPECT_FALSE(w->visible());
    EXPECT_TRUE(events.empty()) << "replays throw nothing";
}

TEST_F(container_mouse_test, the_grip_shows_the_sizing_cursor_of_its_corner)
{
    struct case_ {
        std::int32_t corner;
        point at;
        int cursor;
    };
    // The points are relative to the window. Corners 10 and 2 lie on one diagonal and share a
    // shape, as 8 and 4 do on the other; 32512 is the shape outside the grip.
    const case_ cases[] = {{10, {195, 95}, 32642}, {2, {5, 5}, 32642}, {8, {5, 95}, 32643}, {4, {195, 5}, 32643}};
    for (const auto& c : cases) {
        window_box* w = add_window({100, 100}, {200, 100});
        w->set_resizable(true);
        w->set_resize_corner(c.corner);
        platform_.cursor_shapes.clear();
        w->mouse_on(c.at);
        EXPECT_EQ(w->get_cursor(), c.cursor) << c.corner;
        EXPECT_EQ(platform_.cursor_shapes, (std::vector<int>{c.cursor}));
        w->mouse_on({100, 50});
        EXPECT_EQ(w->get_cursor(), 32512);
        // The list gains one entry for each change of shape, so setting the same shape twice would
        // fail here.
        EXPECT_EQ(platform_.cursor_shapes, (std::vector<int>{c.cursor, 32512}));
        w->mouse_on(c.at);
        w->mouse_out();
        EXPECT_FALSE(w->is_hovered());
        EXPECT_EQ(w->get_cursor(), 32512);
        EXPECT_EQ(platform_.cursor_shapes.back(), 32512);
        // The next pass adds a window at the same place, so this one has to go first.
        ui().remove_container(w, true);
    }
}

// The grip pulled below the window's foot and let go there, the pointer gone
// out of the window: the release, the leave and the window's new size come
// in any order, a frame drawn after each, and the grip ends dark.
TEST_F(container_mouse_test, the_grip_goes_dark_once_the_pointer_has_left_whatever_order_release_leave_and_size_come_in)
{
    enum step { let_go, leave, new_size };
    const char* names[] = {"release", "leave", "size"};
    // These are the six possible orders of the three steps.
    const std::array<step, 3> orders[] = {
        {let_go, leave, new_size}, {let_go, new_size, leave}, {leave, let_go, new_size},
        {leave, new_size, let_go}, {new_size, let_go, leave}, {new_size, leave, let_go},
    };
    for (const auto& order : orders) {
        SetUp();
        wixel_interface::draw_access::drawing_suspended(ui()) = true;
        ui().set_screen_size(400, 300);
        window_box* w = add_window({0, 0}, {400, 300});
        w->set_resizable(true);
        const point grip{395, 295};
        // Gives the window its hover first; without it the final checks would pass even if nothing
        // cleared it.
        ui().update_mouse(grip.x, grip.y);
        ASSERT_TRUE(w->is_hovered());
        press(grip);
        const point pulled = grip + point{0, 200};
        drag_to(pulled);
        // 300 + 200 = 500 while the screen is still 300 high, so the pointer is now below it. The
        // size step later makes the screen as high as the pulled window.
        ASSERT_EQ(w->height(), 500);
        std::string what;
        for (const step s : order) {
            what += std::string(names[s]) + " ";
            if (s == let_go)
                release(pulled);
            else if (s == leave)
                ui().pointer_left();
            else
                ui().set_screen_size(400, 500);
            // Drawing between the steps gives a half-finished state the chance to bring the hover
            // back.
            ui().draw();
        }
        EXPECT_FALSE(w->is_hovered()) << what;
        EXPECT_EQ(ui().get_hover_item(), nullptr) << what;
        TearDown();
    }
}

TEST_F(container_mouse_test, a_double_click_on_an_editable_title_opens_the_editor_and_7_renames)
{
    window_box* w = full_window();
    w->set_label("Old");
    w->set_title_editable(true);
    double_click_at(ui(), {150, 105});
    ASSERT_TRUE(w->is_editing_title());
    EXPECT_FALSE(w->is_minimized()) << "editing instead of minimising";
    // The editor is a popup at the window's own corner. The focus goes to the label inside it,
    // which starts out with the old title and is already being edited.
    container* editor = w->get_title_editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ui().get_active_popup(), editor);
    auto* text = dynamic_cast<label*>(ui().get_focus_item());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->get_name(), "Old");
    EXPECT_TRUE(text->is_editing());
    EXPECT_EQ(editor->position(), (point{100, 100}));

    // Event 7 confirms the new text. It goes straight to the handler, which renames the window,
    // closes the popup and gives the focus back to the window.
    event confirmed;
    confirmed.event_type = 7;
    confirmed.s_value = "New";
    w->on_title_editor_event(confirmed);
    EXPECT_EQ(w->get_name(), "New");
    EXPECT_FALSE(w->is_editing_title());
    EXPECT_EQ(w->get_title_editor(), nullptr);
    EXPECT_EQ(ui().get_active_popup(), nullptr);
    EXPECT_EQ(ui().get_focus_item(), w);
    // The window's own event 7 has to be delivered before it can be seen in the list.
    ui().throw_all_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event_type, 7);
    EXPECT_EQ(events.back().s_value, "New");
    const std::size_t count = events.size();
    // The edit is over, so a late second confirmation must not report another change.
    w->on_title_editor_event(confirmed);
    ui().throw_all_events();
    EXPECT_EQ(events.size(), count) << "one end only";
}

TEST_F(container_mouse_test, a_closed_editor_keeps_the_title_and_leaves_a_popup_that_replaced_it_open)
{
    window_box* w = full_window();
    w->set_label("Old");
    w->set_title_editable(true);
    w->start_title_edit();
    ASSERT_NE(w->get_title_editor(), nullptr);
    test::test_container other("other", 801);
    // Replacing the popup closes the editor, but the window may learn of it only when the queue is
    // delivered below. By then the active popup is the other one, so ending the edit must not
    // clear it.
    ui().set_popup(&other);
    ui().throw_all_events();
    EXPECT_FALSE(w->is_editing_title()) << "the editor heard its close (23)";
    EXPECT_EQ(w->get_name(), "Old");
    EXPECT_EQ(ui().get_active_popup(), &other);
    // The other container lives on the stack, so the UI has to let go of it before the test ends.
    ui().set_popup(nullptr);
}

TEST_F(container_mouse_test, a_window_deleted_while_editing_its_title_hears_nothing_late)
{
    window_box* w = full_window();
    w->set_title_editable(true);
    w->start_title_edit();
    // The window goes while its editor is still open. Delivering the queue afterwards must not
    // call into the deleted window, and the editor must not stay behind as the active popup.
    ui().remove_container(w, true);
    ui().throw_all_events();
    EXPECT_EQ(ui().get_active_popup(), nullptr);
}

TEST_F(container_mouse_test, maximising_remembers_the_reference_sizes_of_fixed_size_sub_windows)
{
    window_box* w = full_window();
    // The three sub-windows are built alike; the call to set_size is what sets the fixed ones
    // apart, and growing gets none.
    auto* fixed_inner = new window_box("inner", 901, false);
    w->insert_item(fixed_inner);
    fixed_inner->set_size(80, 40);
    auto* growing = new window_box("growing", 902, false);
    w->insert_item(growing);
    auto* deep = new window_box("deep", 903, false);
    growing->insert_item(deep);
    deep->set_size(30, 20);
    ui().set_screens({{0, 0, 1280, 720}});
    // The sizes have to be noted down before they can change. The walk must not stop at growing,
    // which keeps no size itself, or deep below it would be missed.
    ui().maximize(w, 0);
    EXPECT_EQ(fixed_inner->get_old_size(), (std::optional<extent>{extent{80, 40}}));
    EXPECT_FALSE(growing->get_old_size().has_value()) << "it resizes itself";
    EXPECT_EQ(deep->get_old_size(), (std::optional<extent>{extent{30, 20}})) << "its children are still visited";
}

TEST(tab_header, a_reorder_names_the_last_moved_index_and_an_empty_list_is_ignored)
{
    event incoming;
    incoming.event_type = 14;
    incoming.a_data = 2.0;
    incoming.c_data = 1.0;
    // The list of moved indices is still empty, so there is no reorder to report.
    EXPECT_FALSE(tab_header_reorder_event(incoming, 10).has_value());
    // Of the moved indices 4 and 1, the last is passed on, under the id 10 given as the argument.
    // With no ids in the input, the output carries -1 in their place; a_data and c_data go through
    // unchanged.
    incoming.l_value = {4, 1};
    const std::optional<event> out = tab_header_reorder_event(incoming, 10);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->id, 10);
    EXPECT_EQ(out->event_type, 14);
    EXPECT_EQ(out->l_value, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(out->l_value_ids, (std::vector<std::int32_t>{-1}));
    EXPECT_EQ(out->a_data, 2.0);
    EXPECT_EQ(out->c_data, 1.0);
    incoming.l_value_ids = {7, 8};
    EXPECT_EQ(tab_header_reorder_event(incoming, 10)->l_value_ids, (std::vector<std::int32_t>{7}));
}

}  // namespace
}  // namespace kelo::wixel
