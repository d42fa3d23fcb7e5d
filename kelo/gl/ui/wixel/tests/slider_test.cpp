/*
 * Covers the one-axis slider and its scroll bar form, from the pure geometry up to bars that
 * scroll real containers. The first tests call the text and geometry functions directly. Those on
 * slider_test then feed single mouse records to a slider and compare its value, the logged cursor
 * calls and the events, which arrive once the ui's queue is flushed. The last ones work from
 * outside: they find the buttons, track and thumb of a bar by hovering it, drag or click there
 * through the ui's own mouse input, and check which items the container then shows. Those
 * measurements go stale when the bar moves, so they are taken again after each drag that is judged
 * by them.
 */
#include "kelo/gl/ui/wixel/slider.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

// Unequal to all values, itself included, so results that may be this one are checked with
// std::isnan.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

class slider_test : public test::wixel_fixture {
protected:
    // A 100-pixel slider with range [min, max] at (10, 20), its events kept.
    std::unique_ptr<slider> make(double value, double min = 0.0, double max = 1.0, std::int32_t skin = 4)
    {
        auto s = std::make_unique<slider>("", 5, value, min, max);
        s->set_slider_skin(skin);
        // A width of 100 makes one pixel a hundredth of the range, which the expected values below
        // build on. The height stays what the slider has once its skin is set.
        s->set_size(100, s->size().height);
        s->set_position(10, 20);
        s->set_callback([this](event& e) { events_.push_back(e); });
        return s;
    }

    mouse_state record(std::int32_t state, point local, point down_local, bool ctrl = false, bool alt = false,
                       bool shift = false)
    {
        mouse_state m;
        m.state = state;
        m.button = 0;
        m.local_position = local;
        // The same offset as the position given in make, so local and global places agree for a
        // slider built there.
        m.position = local + point{10, 20};
        m.local_down_position = down_local;
        m.down_position = down_local + point{10, 20};
        m.control = ctrl;
        m.alt = alt;
        m.shift = shift;
        return m;
    }

    // Takes the record by value, which gives mouse_event a named object to work on even when the
    // caller passes the temporary that record returns.
    void send(item& it, mouse_state m) { it.mouse_event(m); }

    std::vector<event> take_events()
    {
        // Nothing shows up in events_ before the queue is thrown. Emptying the list afterwards
        // lets a test ask again and see the later events alone.
        ui().throw_all_events();
        return std::exchange(events_, {});
    }

    std::vector<event> events_;
};

TEST(slider_text, values_with_precision_and_label)
{
    struct case_ {
        double value;
        std::int32_t precision;
        const char* label;
        const char* text;
    };
    // A negative value that rounds to zero loses its sign: -0.3 without decimals is "0", not "-0",
    // while -0.6 rounds to "-1" and -0.3 with one decimal keeps its sign. 1.25 is exact in binary,
    // a true tie, and goes to the even digit, 1.2.
    const case_ cases[] = {{-0.3, 0, "", "0"},        {-0.6, 0, "", "-1"},     {0.5, 2, "", "0.50"},
                           {150.0, 2, "", "150.00"},  {1.25, 1, "Gain", "Gain: 1.2"},
                           {-0.3, 1, "", "-0.3"},     {-0.0, 0, "", "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(slider_value_text(c.value, c.precision, c.label), c.text) << c.value << " " << c.precision;
}

TEST(slider_geometry, the_thumb_keeps_a_grabbable_length_and_meets_both_ends_of_its_track)
{
    struct case_ {
        const char* what;
        std::int32_t w, h;
        double visible, value;
        std::int32_t start, length;
    };
    // Buttons of h + 5 at both ends; the thumb moves over the track it leaves.
    const case_ cases[] = {
        {"half shown, at the start", 200, 10, 0.5, 0.0, 15, 85},
        {"half shown, in the middle", 200, 10, 0.5, 0.5, 15 + 42, 85},
        {"half shown, at the end", 200, 10, 0.5, 1.0, 200 - 15 - 85, 85},
        {"a sliver shown: as long as a button, at the start", 200, 10, 0.001, 0.0, 15, 15},
        {"a sliver shown: at the end", 200, 10, 0.001, 1.0, 200 - 15 - 15, 15},
        {"nothing shown", 200, 10, 0.0, 0.5, 15 + 77, 15},
        {"a thicker bar keeps a longer thumb", 200, 20, 0.001, 1.0, 200 - 25 - 25, 25},
        {"all shown: the whole track", 200, 10, 1.0, 0.7, 15, 170},
        {"a track shorter than a button: no thumb, its place halfway", 40, 10, 0.001, 0.0, 20, 0},
        {"a track one pixel short of a thumb: still none", 44, 10, 0.9, 1.0, 22, 0},
        {"a track just as long as a thumb: all of it", 45, 10, 0.001, 0.5, 15, 15},
        {"no track at all", 20, 10, 0.5, 0.5, 15, 0},
        {"a value that is not a number: at the start", 200, 10, 0.2, nan_value, 15, 34},
        {"a share that is not a number: the shortest thumb", 200, 10, nan_value, 1.0, 200 - 15 - 15, 15},
    };
    // Worked for 200 x 10: buttons of 15 leave 170 pixels. Half shown gives a thumb of 85, with 85
    // pixels left to move in, so value 0.5 starts it at 15 + trunc(42.5) = 57. The least thumb is
    // as long as a button. A track shorter than that gets none, and the start is put halfway: 40
    // wide leaves 10, so 15 + 5 = 20.
    for (const auto& c : cases) {
        const scroll_geometry g = compute_scroll_geometry(c.w, c.h, c.visible, c.value);
        EXPECT_EQ(g.button, c.h + 5) << c.what;
        // The travel is not cut at 0: a bar 20 wide with buttons of 15 reports -10, and its thumb
        // length is still 0.
        EXPECT_EQ(g.travel, c.w - 2 * (c.h + 5)) << c.what;
        EXPECT_EQ(g.thumb_start, c.start) << c.what;
        EXPECT_EQ(g.thumb_length, c.length) << c.what;
    }
    // Converting a double beyond the range of an integer is undefined in C++, so the value has to
    // be limited before it becomes a pixel count.
    EXPECT_GT(compute_scroll_geometry(100, 10, 0.2, 1e300).thumb_start, 0) << "a huge value stays a pixel count";
}

TEST(slider_geometry, scroll_parts_lie_around_the_thumb)
{
    // 100 x 10: buttons of 15, travel 70; a fifth shown at value 0.5 puts the
    // 15-pixel thumb at 15 + trunc(0.5 x 55) = 42.
    const scroll_geometry g = compute_scroll_geometry(100, 10, 0.2, 0.5);
    // The cases below are picked around a thumb on pixels 42 to 56, so they mean nothing unless
    // these two hold.
    ASSERT_EQ(g.thumb_start, 42);
    ASSERT_EQ(g.thumb_length, 15);
    struct case_ {
        std::int32_t along, across, part;
    };
    // Parts 1 and 3 are the first and last button, 4 and 5 the track before and after the thumb, 2
    // the thumb. Part 2 is also the answer on the rim, at 0 along and at 0 or 10 across, so a 2
    // alone does not prove that the pointer is on the thumb.
    const case_ cases[] = {{1, 1, 1},   {14, 9, 1},  {0, 5, 2},  {90, 5, 3},  {99, 5, 3}, {20, 5, 4},
                           {41, 5, 4},  {45, 5, 2},  {58, 5, 5}, {84, 5, 5},  {50, 0, 2}, {50, 10, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(scroll_part_at(g, 100, 10, c.along, c.across), c.part) << c.along << "," << c.across;
}

TEST(slider_geometry, a_track_without_a_thumb_pages_towards_the_end_nearer_the_pointer)
{
    // 40 x 10: buttons of 15, a track of 10 from 15 to 25, halved at 20,
    // wherever the value stands.
    struct case_ {
        std::int32_t along, part;
    };
    // With a thumb of length 0 placed at 20, pixel 19 is before it and 20 after it. Pixel 25 still
    // pages; the last button begins at 26.
    const case_ cases[] = {{5, 1}, {15, 4}, {16, 4}, {19, 4}, {20, 5}, {24, 5}, {25, 5}, {26, 3}, {30, 3}};
    // The halfway place must not depend on the value, or one half of the track would shrink as the
    // bar scrolls and could no longer be clicked.
    for (const double value : {0.0, 0.5, 1.0}) {
        const scroll_geometry g = compute_scroll_geometry(40, 10, 0.01, value);
        ASSERT_EQ(g.thumb_length, 0);
        for (const auto& c : cases)
            EXPECT_EQ(scroll_part_at(g, 40, 10, c.along, 5), c.part) << value << " at " << c.along;
    }
}

TEST(slider_geometry, fill_and_handle_stay_inside_the_track)
{
    // Half of 98 pixels is 49, and values outside the range stop at 0 or at 98.
    EXPECT_EQ(slider_fill_length(0.5, 0.0, 1.0, 98), 49);
    EXPECT_EQ(slider_fill_length(2.0, 0.0, 1.0, 98), 98);
    EXPECT_EQ(slider_fill_length(-1.0, 0.0, 1.0, 98), 0);
    EXPECT_EQ(slider_fill_length(0.5, 1.0, 1.0, 98), 98);  // empty range: full
    // A share that cannot be computed fills the whole track, as an empty range does. A minimum of
    // minus infinity is the exception and gives no fill.
    EXPECT_EQ(slider_fill_length(nan_value, 0.0, 1.0, 98), 98);
    EXPECT_EQ(slider_fill_length(0.5, 0.0, nan_value, 98), 98);
    EXPECT_EQ(slider_fill_length(0.5, -std::numeric_limits<double>::infinity(), 1.0, 98), 0);
    EXPECT_EQ(slider_handle_offset(0.25, 0.0, 1.0, 100), 25);
    EXPECT_EQ(slider_handle_offset(3.0, 0.0, 1.0, 100), 100);
    // The handle falls back to the other side than the fill: an empty or infinite range, or a
    // value that is not a number, puts it at the start.
    EXPECT_EQ(slider_handle_offset(0.5, 1.0, 1.0, 100), 0);
    EXPECT_EQ(slider_handle_offset(0.5, 0.0, std::numeric_limits<double>::infinity(), 100), 0);
    EXPECT_EQ(slider_handle_offset(nan_value, 0.0, 1.0, 100), 0);
}

TEST_F(slider_test, new_slider_keeps_an_out_of_range_value_and_is_120_by_14)
{
    // The constructor takes 150 as it is although the maximum is 100; clamping belongs to
    // set_value.
    slider s("", 1, 150.0, 0.0, 100.0);
    EXPECT_EQ(s.value(), 150.0);
    EXPECT_EQ(s.get_value_text(), "150.00");
    EXPECT_EQ(s.size(), (extent{120, 14}));
    EXPECT_EQ(s.type(), 4);
}

TEST_F(slider_test, set_value_clamps_unless_asked_and_ignores_nan)
{
    struct case_ {
        double start, value;
        bool no_clamp;
        double result;
    };
    // The last two cases are about values that are not numbers. Setting one is ignored, and a
    // slider that already holds one keeps it even when given 10, so set_value cannot bring it back
    // to a number.
    const case_ cases[] = {{50, 150, false, 100}, {50, 150, true, 150}, {50, -5, false, 0},
                           {50, 50, false, 50},   {50, nan_value, false, 50}, {nan_value, 10, false, nan_value}};
    for (const auto& c : cases) {
        slider s("", 1, c.start, 0.0, 100.0);
        s.set_value(c.value, c.no_clamp);
        // A comparison for equality would fail here even with the right result, since such a value
        // does not equal itself.
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(s.value()));
        else
            EXPECT_EQ(s.value(), c.result) << c.start << " -> " << c.value;
    }
    slider s("", 1, 0.0, 0.0, 1.0);
    s.set_value(0.5);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(slider_test, drag_steps_follow_the_modifiers)
{
    struct case_ {
        double start;
        std::int32_t dx;
        bool ctrl, shift;
        double expected;
    };
    // Ten pixels of 100 are 0.1. Shift takes a tenth, 0.01, and ctrl with shift a thousandth,
    // 0.0001. Ctrl alone keeps the full step but lifts the clamp, so 0.95 goes to 1.05 instead of
    // stopping at 1. A drag of -100 pixels would give -0.5 and stops at 0.
    const case_ cases[] = {{0.5, 10, false, false, 0.6},   {0.5, 10, false, true, 0.51},
                           {0.5, 10, true, true, 0.5001},  {0.95, 10, true, false, 1.05},
                           {0.95, 10, false, false, 1.0},  {0.5, -100, false, false, 0.0}};
    for (const auto& c : cases) {
        auto s = make(c.start);
        send(*s, record(mouse_state::pressed, {50, 5}, {50, 5}));
        send(*s, record(mouse_state::dragged, {50 + c.dx, 5}, {50, 5}, c.ctrl, false, c.shift));
        EXPECT_NEAR(s->value(), c.expected, 1e-12) << c.start << " " << c.dx << " ctrl " << c.ctrl << " shift "
                                                  << c.shift;
    }
}

TEST_F(slider_test, drag_of_zero_pixels_or_zero_width_changes_nothing)
{
    auto s = make(0.5);
    send(*s, record(mouse_state::pressed, {50, 5}, {50, 5}));
    // A drag record at the press point is no movement: the value stays and no event is queued, not
    // even a first one.
    send(*s, record(mouse_state::dragged, {50, 5}, {50, 5}));
    EXPECT_EQ(s->value(), 0.5);
    EXPECT_TRUE(take_events().empty());

    auto thin = make(0.5);
    // With no width a pixel has no share of the range, so the step has to be 0 and not a division
    // by zero.
    thin->set_size(0, 14);
    send(*thin, record(mouse_state::pressed, {0, 5}, {0, 5}));
    send(*thin, record(mouse_state::dragged, {10, 5}, {0, 5}));
    EXPECT_EQ(thin->value(), 0.5);
    // Minimum and maximum are both 1, so a pixel is worth nothing however wide the slider is.
    auto empty_range = make(1.0, 1.0, 1.0);
    send(*empty_range, record(mouse_state::pressed, {0, 5}, {0, 5}));
    send(*empty_range, record(mouse_state::dragged, {10, 5}, {0, 5}));
    EXPECT_EQ(empty_range->value(), 1.0);
}

TEST_F(slider_test, a_gesture_reports_first_and_final_and_pins_the_pointer)
{
    auto s = make(0.5);
    // Building and placing the slider is not part of the gesture, so the log starts empty here.
    platform_.cursor_log.clear();
    send(*s, record(mouse_state::pressed, {50, 5}, {50, 5}));
    send(*s, record(mouse_state::dragged, {60, 5}, {50, 5}));
    // The pointer was put back at the press point after the first move, so this record means 5
    // pixels more and not 5 back: 0.5 + 0.1 + 0.05 = 0.65. The release at the same place adds
    // nothing.
    send(*s, record(mouse_state::dragged, {55, 5}, {50, 5}));
    send(*s, record(mouse_state::released, {55, 5}, {50, 5}));
    // Pinned at the press point (60, 25) after each move, then beside the value: 10 + trunc(0.65 * 100).
    const std::vector<std::string> log{"hide", "move 60 25", "move 60 25", "move 75 25", "show"};
    EXPECT_EQ(platform_.cursor_log, log);
    EXPECT_NEAR(s->value(), 0.65, 1e-12);
    const auto events = take_events();
    ASSERT_EQ(events.size(), 3u);
    // b_value marks the first event of the gesture and need_remote_update the one from the
    // release. Listeners can tell the start and the end of a drag by these two alone.
    EXPECT_TRUE(events[0].b_value);
    EXPECT_FALSE(events[0].need_remote_update);
    EXPECT_FALSE(events[1].b_value);
    EXPECT_FALSE(events[2].b_value);
    EXPECT_TRUE(events[2].need_remote_update);
    EXPECT_EQ(events[2].type, 4);
    EXPECT_EQ(events[2].event_type, 12);
    EXPECT_EQ(events[2].id, 5);
    EXPECT_NEAR(events[2].d_value, 0.65, 1e-12);
}

TEST_F(slider_test, a_click_without_drag_leaves_the_pointer_alone)
{
    auto s = make(0.5);
    platform_.cursor_log.clear();
    send(*s, record(mouse_state::pressed, {50, 5}, {50, 5}));
    send(*s, record(mouse_state::released, {50, 5}, {50, 5}));
    // Without a drag the pointer is not moved beside the value; it is shown again where it was
    // pressed.
    EXPECT_EQ(platform_.cursor_log, (std::vector<std::string>{"hide", "show"}));
    const auto events = take_events();
    // The release is the first and the last event of the gesture at once, so it carries both
    // flags.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].b_value);
    EXPECT_TRUE(events[0].need_remote_update);
}

TEST_F(slider_test, ctrl_alt_press_resets_to_the_constructor_value)
{
    auto s = make(0.25);
    // Sets a value other than the constructor's 0.25, to show that the reset goes back to that one
    // and not to the last value set.
    s->set_value(0.75);
    send(*s, record(mouse_state::pressed, {50, 5}, {50, 5}, true, true));
    EXPECT_EQ(s->value(), 0.25);
    send(*s, record(mouse_state::released, {50, 5}, {50, 5}));
    const auto events = take_events();
    // The reset is reported at once, at the press, and the release then sends its own event. Both
    // have b_value set, and the second alone asks for the remote update.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].need_remote_update);
    EXPECT_TRUE(events[0].b_value);
    EXPECT_TRUE(events[1].need_remote_update);
    EXPECT_TRUE(events[1].b_value);
}

TEST_F(slider_test, scroll_bar_parts_move_the_value_at_the_press)
{
    struct case_ {
        std::int32_t x;
        double expected;
    };
    // Without a parent a fifth is visible: buttons 0-14 and 85-99, a 15-pixel thumb at 15 + trunc(0.5 * 55) = 42.
    const case_ cases[] = {{5, 0.45}, {20, 0.4}, {95, 0.55}, {80, 0.6}, {50, 0.5}};
    // The buttons step by 0.05 and the track by 0.1, towards the side that was pressed. Pixel 50
    // is on the thumb, which spans 42 to 56, so pressing it changes nothing.
    for (const auto& c : cases) {
        auto s = make(0.5, 0.0, 1.0, 6);
        // Height 10 gives the buttons of 15 that the pixel numbers above rely on.
        s->set_size(100, 10);
        send(*s, record(mouse_state::pressed, {c.x, 5}, {c.x, 5}));
        EXPECT_NEAR(s->value(), c.expected, 1e-12) << c.x;
        // The press has already moved the value, yet its event waits for the release, so a click
        // on a bar gives one event.
        EXPECT_TRUE(take_events().empty());
        send(*s, record(mouse_state::released, {c.x, 5}, {c.x, 5}));
        const auto events = take_events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].need_remote_update);
        EXPECT_TRUE(events[0].b_value);
        // The pressed part must be cleared at release, or the bar would go on treating it as held
        // down.
        EXPECT_EQ(s->get_pressed_part(), 0);
    }
    // A step of 0.05 down from 0.02 would fall below the range and stops at its minimum.
    auto low = make(0.02, 0.0, 1.0, 6);
    send(*low, record(mouse_state::pressed, {5, 5}, {5, 5}));
    EXPECT_EQ(low->value(), 0.0);
}

TEST_F(slider_test, hover_follows_the_scroll_bar_part)
{
    auto s = make(0.5, 0.0, 1.0, 6);
    s->set_size(100, 10);
    // 95 counts from the slider's start and lies on the last button, 85 to 99.
    s->mouse_on({95, 5});
    EXPECT_EQ(s->get_hovered_part(), 3);
    s->mouse_out();
    EXPECT_EQ(s->get_hovered_part(), 0);
    EXPECT_FALSE(s->is_hovered());
}

TEST_F(slider_test, wheel_steps_need_the_wheel_flag)
{
    struct case_ {
        bool vertical, shift;
        std::int32_t state;
        double expected;
    };
    // A wheel step is 0.05 of the range, and 0.01 with shift. On a vertical slider the direction
    // turns round: away from the user lowers the value.
    const case_ cases[] = {{false, false, mouse_state::wheel_away, 0.55},
                           {false, true, mouse_state::wheel_away, 0.51},
                           {false, false, mouse_state::wheel_towards, 0.45},
                           {true, false, mouse_state::wheel_away, 0.45},
                           {true, false, mouse_state::wheel_towards, 0.55}};
    for (const auto& c : cases) {
        auto s = make(0.5);
        s->set_vertical(c.vertical);
        s->set_accept_scroll_events(true);
        mouse_state m = record(c.state, {50, 5}, {50, 5}, false, false, c.shift);
        EXPECT_TRUE(s->mouse_event(m));
        EXPECT_NEAR(s->value(), c.expected, 1e-12);
        const auto events = take_events();
        ASSERT_EQ(events.size(), 1u);
        // A wheel step belongs to no press, so its event is neither the first of a gesture nor its
        // final one.
        EXPECT_FALSE(events[0].need_remote_update);
        EXPECT_FALSE(events[0].b_value);
    }
    // Without the flag the wheel record is refused: the value stays, and the false return tells
    // the caller that it was not used.
    auto s = make(0.5);
    mouse_state m = record(mouse_state::wheel_away, {50, 5}, {50, 5});
    EXPECT_FALSE(s->mouse_event(m));
    EXPECT_EQ(s->value(), 0.5);
}

TEST_F(slider_test, tooltip_lists_the_value_as_the_slider_shows_it_and_the_range)
{
    slider s("Gain", 1, 0.5, 0.0, 1.0);
    EXPECT_EQ(s.tooltip(), "Gain\nvalue : 0.50\nmin : 0\nmax : 1");
    // The text that is set does not replace the built lines; it follows them as a last one.
    s.set_tooltip("more");
    EXPECT_EQ(s.tooltip(), "Gain\nvalue : 0.50\nmin : 0\nmax : 1\nmore");
    // A frame slider between two frames reads the frame it shows.
    slider frames("", 2, 121.15927, 0.0, 1000.0);
    // The tooltip takes its value line from the same precision as the slider: 121.15927 without
    // decimals is 121.
    frames.set_slider_precision(0);
    EXPECT_EQ(frames.tooltip(), "\nvalue : 121\nmin : 0\nmax : 1000");
    // As a scroll bar the slider has no tooltip at all, not even the text set above.
    s.set_slider_skin(6);
    EXPECT_EQ(s.tooltip(), "");
}

TEST_F(slider_test, vertical_slider_reports_its_size_swapped)
{
    slider s("", 1, 0.0, 0.0, 1.0);
    // The slider is built as 120 x 14. Turned vertical, size() gives the extent on screen, so its
    // length is then the height.
    s.set_vertical(true);
    EXPECT_EQ(s.size(), (extent{14, 120}));
}

TEST_F(slider_test, label_shows_in_the_value_text)
{
    slider s("", 1, 0.75, 0.0, 1.0);
    s.set_label("Gain");
    EXPECT_EQ(s.get_value_text(), "Gain: 0.75");
    // The change of precision shows in the text at once, and 0.75 rounds up to 1.
    s.set_slider_precision(0);
    EXPECT_EQ(s.get_value_text(), "Gain: 1");
}

TEST_F(slider_test, events_set_the_value_without_clamping_or_nan)
{
    slider s("", 3, 0.5, 0.0, 1.0);
    event e(4, 3, 7.0);
    // The event matches the slider in type, id and event_type, so its value is taken as it is: 7
    // stays although the maximum is 1.
    e.event_type = 12;
    s.process_event(e);
    EXPECT_EQ(s.value(), 7.0);
    // A value that is not a number is dropped, and the 7 from before remains.
    e.d_value = nan_value;
    s.process_event(e);
    EXPECT_EQ(s.value(), 7.0);
    e.d_value = 0.2;
    // The number is good again but the id is another slider's, so the event passes by without
    // effect.
    e.id = 4;
    s.process_event(e);
    EXPECT_EQ(s.value(), 7.0);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(slider_test, layout_block_round_trips)
{
    slider s("", 1, 0.25, -1.0, 3.0);
    s.set_slider_precision(3);
    s.set_slider_edit_precision(4);
    s.set_vertical(true);
    s.set_show_value(false);
    s.set_editable(false);
    std::stringstream out;
    s.save(out);
    // Searching backwards from position 0 finds the text just when the output begins with it.
    EXPECT_EQ(out.str().rfind("<slider>\n<slider_item> ", 0), 0u);
    // Starts from another value and range than the saved slider, so what is checked below has to
    // come from the block.
    slider back("", invalid_id, 0.0, 0.0, 100.0);
    back.load(out);
    EXPECT_EQ(back.value(), 0.25);
    EXPECT_EQ(back.get_min_value(), -1.0);
    EXPECT_EQ(back.get_max_value(), 3.0);
    EXPECT_EQ(back.get_slider_precision(), 3);
    EXPECT_EQ(back.get_slider_edit_precision(), 4);
    EXPECT_TRUE(back.is_vertical());
    EXPECT_FALSE(back.shows_value());
    EXPECT_FALSE(back.is_editable());
    // The shown text must be built again after the load: it has three decimals, from the precision
    // that was read, and the value 0.25.
    EXPECT_EQ(back.get_value_text(), "0.250");

    // A block of another kind must leave both the slider and the stream as they were. The first
    // word can still be read afterwards, so the caller may offer the same text to another item.
    std::istringstream other("<label> x </label>");
    slider untouched("", 1, 0.5, 0.0, 1.0);
    untouched.load(other);
    EXPECT_EQ(untouched.value(), 0.5);
    std::string word;
    other >> word;
    EXPECT_EQ(word, "<label>");
}

TEST_F(slider_test, layout_files_build_sliders)
{
    std::unique_ptr<item> made = ui().make_layout_item("<slider>");
    ASSERT_NE(made, nullptr);
    auto* s = dynamic_cast<slider*>(made.get());
    ASSERT_NE(s, nullptr);
    // No block has been loaded yet, so this is the range that the layout reader starts a slider
    // with.
    EXPECT_EQ(s->get_max_value(), 100.0);
    EXPECT_EQ(s->get_id(), invalid_id);
}

TEST_F(slider_test, containers_scroll_with_slider_bars)
{
    test::test_container box("box", 1);
    // With the size held at 100 x 100, two children of 80 cannot both fit in the height, so the
    // vertical bar has to appear.
    box.set_auto_resize(false);
    box.set_size(100, 100);
    for (int i = 0; i < 2; ++i) {
        auto* child = new test::test_item();
        child->set_size(30, 80);
        box.insert_item(child);
    }
    ASSERT_TRUE(box.is_v_scroll_shown());
    // The container hands out its bar as a plain item; the cast proves that it is a slider before
    // its own methods are used.
    auto* bar = dynamic_cast<slider*>(box.get_v_scroll_bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->get_skin_type(), 6);
    EXPECT_TRUE(bar->is_vertical());
    EXPECT_FALSE(bar->is_editable());
    EXPECT_EQ(bar->tooltip(), "");
    // A 96-pixel bar showing 100 of 166 pixels: a thumb of trunc(100 / 166 x 66) = 39
    // leaves 27 pixels of track, so 10 pixels move it 10 / 27 of the range.
    ASSERT_EQ(bar->get_scroll_geometry().thumb_length, 39);
    // The thumb starts at 15 while the box is unscrolled, so a press at 20 along the bar holds the
    // thumb and not a button or the track.
    mouse_state m = record(mouse_state::pressed, {5, 20}, {5, 20});
    bar->mouse_event(m);
    m = record(mouse_state::dragged, {5, 30}, {5, 20});
    bar->mouse_event(m);
    EXPECT_NEAR(bar->value(), 10.0 / 27.0, 1e-12);
    // The box learns of the new value through the queued event, so its children do not shift
    // before the queue is thrown.
    ui().throw_all_events();
    // 66 of the 166 pixels are hidden, and 10 / 27 of them are 24.4, so the child moves up by 24.
    EXPECT_EQ(box.get_children()[1]->get_display_offset(), (point{0, -24}));
}

TEST_F(slider_test, a_scroll_bar_with_nothing_to_scroll_takes_no_step)
{
    test::test_container box("box", 1);
    std::unique_ptr<slider> owned = make_scroll_bar_slider(true);
    // Taken before the pointer is moved into the box below; from then on it is good for as long as
    // the box keeps the bar.
    slider* bar = owned.get();
    bar->set_size(50, 10);
    box.set_scroll_bars(nullptr, std::move(owned));  // kept but not shown: a visible ratio of 0
    mouse_state m = record(mouse_state::pressed, {5, 20}, {5, 20});
    bar->mouse_event(m);
    m = record(mouse_state::dragged, {5, 30}, {5, 20});
    bar->mouse_event(m);
    // With a visible ratio of 0 there is nothing to scroll over, so a drag of 10 pixels must leave
    // the value at 0.
    EXPECT_EQ(bar->value(), 0.0);
}

// ---- a scroll bar's thumb as a user sees and drags it ------------------------

// What a user finds along a scroll bar by hovering it: where its track runs
// and where its thumb lies, in pixels from the bar's start.
struct seen_bar {
    // All four are pixels that still belong to the part, ends included, so a length is end - start
    // + 1. Where no thumb is found, thumb_start and thumb_end both stay 0.
    std::int32_t track_start = 0;
    std::int32_t track_end = 0;
    std::int32_t thumb_start = 0;
    std::int32_t thumb_end = 0;
};

class scroll_thumb_test : public test::wixel_fixture {
protected:
    // A window filling a 400 x 300 screen, holding the box at (10, 10).
    container* show(item* box)
    {
        auto* top = new widget("", 1, true, false, true, {0, 0});
        ui().insert_container(top);
        top->set_size(400, 300);
        top->insert_item(box);
        box->set_position(10, 10);
        // The caller keeps this pointer to take the window out of the ui again at the end of its
        // case.
        return top;
    }

    // A bar's length and thickness, whichever way it runs.
    static std::int32_t length_of(const slider& bar)
    {
        // size() is the extent on screen, already swapped for a vertical bar, so the length is its
        // height there and its width otherwise.
        return bar.is_vertical() ? bar.size().height : bar.size().width;
    }
    static std::int32_t thickness_of(const slider& bar)
    {
        return bar.is_vertical() ? bar.size().width : bar.size().height;
    }

    static point along_bar(const slider& bar, std::int32_t along)
    {
        // Half the thickness keeps the pointer off the rim, where a part would be reported that
        // says nothing about the place along the bar.
        const std::int32_t middle = thickness_of(bar) / 2;
        return bar.global_position() + (bar.is_vertical() ? point{middle, along} : point{along, middle});
    }

    // The pointer moved over every pixel along the middle of the bar: the
    // part lit under it gives the buttons, the track and the thumb.
    seen_bar look_at(const slider& bar)
    {
        std::vector<std::int32_t> parts;
        for (std::int32_t along = 0; along < length_of(bar); ++along) {
            const point p = along_bar(bar, along);
            ui().update_mouse(p.x, p.y);
            // A pixel where the ui finds another item than the bar counts as 0, so a covered part
            // of the bar is not taken for a button, track or thumb.
            parts.push_back(ui().get_hover_item() == &bar ? bar.get_hovered_part() : 0);
        }
        const auto n = static_cast<std::int32_t>(parts.size());
        seen_bar seen;
        for (std::int32_t i = 0; i < n; ++i) {
            // Overwritten at each pixel of the first button, so it ends one past the last of them.
            // track_end is set once, to the pixel before the last button's first.
            if (parts[static_cast<std::size_t>(i)] == 1)
                seen.track_start = i + 1;
            if (parts[static_cast<std::size_t>(i)] == 3 && seen.track_end == 0)
                seen.track_end = i - 1;
        }
        // The thumb: the longest run of thumb pixels on the track.
        for (std::int32_t i = seen.track_start; i <= seen.track_end;) {
            std::int32_t j = i;
            while (j <= seen.track_end && parts[static_cast<std::size_t>(j)] == 2)
                ++j;
            // j stands one past the run, so its last pixel is j - 1. The >= lets a run of a single
            // pixel replace the initial 0, 0, and of two equally long runs the later one is kept.
            if (j > i && j - 1 - i >= seen.thumb_end - seen.thumb_start)
                seen.thumb_start = i, seen.thumb_end = j - 1;
            // Goes on behind the run, or by one pixel where there was none; j alone would stay on
            // a pixel that is not the thumb's for good.
            i = std::max(j, i + 1);
        }
        return seen;
    }

    // Pressed in the middle of the thumb, moved by `by` pixels along the bar
    // in small steps and let go. The pointer is put back where it was pressed
    // after each step, so each record reports the step alone. Gives where the
    // pointer is shown again.
    point drag_thumb(const slider& bar, const seen_bar& seen, std::int32_t by)
    {
        const point press = along_bar(bar, (seen.thumb_start + seen.thumb_end) / 2);
        // The last two arguments are 0, 0 for the press, -1, -1 for a move and 0, 1 for the
        // release.
        ui().mouse_input(press.x, press.y, 0, 0);
        for (std::int32_t done = 0; done != by;) {
            // Steps of at most 7 pixels in either direction: 17 goes as 7, 7, 3 and -17 as -7, -7,
            // -3. The last one lands exactly on `by`, which ends the loop, and a distance of 0
            // gives no move at all.
            const std::int32_t step = std::clamp(by - done, -7, 7);
            const point to = press + (bar.is_vertical() ? point{0, step} : point{step, 0});
            ui().mouse_input(to.x, to.y, -1, -1);
            done += step;
        }
        // Released at the press point, where the pointer stands after each move, so the release
        // adds no distance of its own.
        ui().mouse_input(press.x, press.y, 0, 1);
        return {platform_.cursor_x, platform_.cursor_y};
    }

    static point middle_of_thumb(const slider& bar, const seen_bar& seen)
    {
        // Halves the same sum as drag_thumb does for its press, so an odd length rounds alike and
        // pointer places can be compared exactly.
        return along_bar(bar, (seen.thumb_start + seen.thumb_end) / 2);
    }

    // Whether the item lies whole inside what the box shows along the bar.
    static bool shows(const container& box, const slider& bar, const item& it)
    {
        const point view = box.global_position();
        const point at = it.global_position();
        const std::int32_t room = container::scroll_bar_room;
        if (bar.is_vertical()) {
            // The other bar covers a strip of the box when it is shown, and an item beneath that
            // strip does not count as visible.
            const std::int32_t bottom = view.y + box.height() - (box.is_h_scroll_shown() ? room : 0);
            return at.y >= view.y && at.y + it.height() <= bottom;
        }
        const std::int32_t right = view.x + box.width() - (box.is_v_scroll_shown() ? room : 0);
        return at.x >= view.x && at.x + it.width() <= right;
    }
};

TEST_F(scroll_thumb_test, a_long_contents_thumb_can_be_seen_and_dragged_to_show_the_last_and_the_first_item)
{
    struct case_ {
        const char* what;
        bool vertical;
    };
    const case_ cases[] = {{"a list of 20,000 rows", true},
                           {"a row as wide as a plot of 1,048,627 frames", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        container* box = nullptr;
        if (c.vertical) {
            auto* rows = new list("rows", 7, true, false, true, point{0, 0});
            rows->lock_update();
            for (std::int32_t r = 0; r < 20000; ++r)
                rows->insert_item(new list_item("row " + std::to_string(r), r));
            rows->unlock_update(true);
            // Limits the list to 200 pixels in height, so that 20,000 rows have to scroll.
            rows->set_max_size(300, 200);
            box = rows;
        } else {
            box = new widget("", 2, true, false, true, {0, 0});
            box->set_items_layout(1);
            box->set_auto_resize(false);
            box->set_size(300, 100);
            // The middle part is 1048627 * 8 = 8,389,016 pixels wide. In proportion the thumb
            // would be far less than one pixel, so this reaches the least length. The first and
            // last parts are 20 wide, small enough to lie whole inside the box.
            for (const std::int32_t width : {20, 1048627 * 8, 20}) {
                auto* part = new test::test_item();
                part->set_size(width, 20);
                box->insert_item(part);
            }
        }
        container* top = show(box);
        auto* bar = dynamic_cast<slider*>(c.vertical ? box->get_v_scroll_bar() : box->get_h_scroll_bar());
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(c.vertical ? box->is_v_scroll_shown() : box->is_h_scroll_shown());
        // These refer to items inside the box, so they are good until the window is removed at the
        // end of the case.
        const item& first = *box->get_children().front();
        const item& last = *box->get_children().back();

        seen_bar seen = look_at(*bar);
        // Last pixel minus first, one less than the number of pixels; the later checks take the
        // same difference, so they compare like with like.
        const std::int32_t thumb = seen.thumb_end - seen.thumb_start;
        EXPECT_GE(thumb, thickness_of(*bar)) << "a thumb as long as the bar is thick";
        EXPECT_EQ(seen.thumb_start, seen.track_start);
        EXPECT_TRUE(shows(*box, *bar, first));

        // The thumb's end brought to the track's end, then pushed beyond.
        point pointer = drag_thumb(*bar, seen, seen.track_end - seen.thumb_end);
        EXPECT_TRUE(shows(*box, *bar, last)) << "dragged to the end of its track";
        // The drag has moved the thumb, so the bar is hovered again; the earlier numbers no longer
        // say where it is.
        seen = look_at(*bar);
        EXPECT_EQ(seen.thumb_end, seen.track_end) << "the thumb followed the pointer";
        EXPECT_EQ(seen.thumb_end - seen.thumb_start, thumb) << "all the way";
        EXPECT_EQ(pointer, middle_of_thumb(*bar, seen)) << "the pointer comes back where it holds the thumb";
        // The thumb is already at the end and cannot follow these 40 pixels. The pointer must come
        // back on the thumb all the same, and the last item must stay in view.
        pointer = drag_thumb(*bar, seen, 40);
        EXPECT_TRUE(shows(*box, *bar, last)) << "dragged beyond";
        EXPECT_EQ(pointer, middle_of_thumb(*bar, look_at(*bar))) << "on the thumb, not past it";

        // And back to the start.
        seen = look_at(*bar);
        // The distance is negative here, from where the thumb now stands back to the track's first
        // pixel.
        pointer = drag_thumb(*bar, seen, seen.track_start - seen.thumb_start);
        EXPECT_TRUE(shows(*box, *bar, first)) << "dragged back to the start of its track";
        seen = look_at(*bar);
        EXPECT_EQ(seen.thumb_start, seen.track_start);
        EXPECT_EQ(seen.thumb_end - seen.thumb_start, thumb);
        EXPECT_EQ(pointer, middle_of_thumb(*bar, seen));
        drag_thumb(*bar, seen, -40);
        EXPECT_TRUE(shows(*box, *bar, first)) << "dragged beyond the start";
        // Taken away before the next case puts up its own window, so that hovering and clicking
        // there meet one window alone.
        ui().remove_container(top, true);
    }
}

TEST_F(scroll_thumb_test, a_track_too_short_for_a_thumb_shows_none_and_its_buttons_and_track_still_scroll)
{
    // Three rows of 20 in a box 40 high: the vertical bar's track, between
    // its two 15-pixel buttons, is shorter than the least thumb.
    auto* box = new widget("", 2, true, false, true, {0, 0});
    box->set_auto_resize(false);
    box->set_size(120, 40);
    for (std::int32_t r = 0; r < 3; ++r) {
        auto* row = new test::test_item();
        row->set_size(60, 20);
        box->insert_item(row);
    }
    container* top = show(box);
    auto* bar = dynamic_cast<slider*>(box->get_v_scroll_bar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(box->is_v_scroll_shown());
    const item& first = *box->get_children().front();
    const item& last = *box->get_children().back();
    const std::int32_t button = thickness_of(*bar) + 5;
    // Checks that the case is the intended one: the least thumb is as long as a button, thickness
    // + 5, and the track must be shorter than that.
    ASSERT_LT(length_of(*bar) - 2 * button, button);
    ASSERT_TRUE(shows(*box, *bar, first));

    const seen_bar seen = look_at(*bar);
    // look_at leaves both thumb ends at 0 when no pixel of the track answers as the thumb.
    EXPECT_EQ(seen.thumb_end - seen.thumb_start, 0) << "no thumb on the track";
    EXPECT_GT(seen.track_end, seen.track_start);

    const auto click_along = [&](std::int32_t along) {
        const point p = along_bar(*bar, along);
        // Pressed and released on the same pixel: a plain click, with no drag in between.
        ui().mouse_input(p.x, p.y, 0, 0);
        ui().mouse_input(p.x, p.y, 0, 1);
    };
    // The track's far half pages to the end, its near half back to the
    // start; the end buttons step both ways.
    const auto page_until = [&](std::int32_t along, const item& wanted) {
        // At most 30 clicks, so a bar that does not scroll fails the test instead of looping for
        // ever; the clicks stop as soon as the wanted row is whole in view.
        for (std::int32_t i = 0; i < 30 && !shows(*box, *bar, wanted); ++i)
            click_along(along);
        // Asked again because the loop also ends when its clicks are used up.
        return shows(*box, *bar, wanted);
    };
    EXPECT_TRUE(page_until(seen.track_end, last)) << "the track paged to the end";
    // Three rows of 20 do not fit in a box 40 high, so showing the last row whole must have moved
    // the first out of view.
    EXPECT_FALSE(shows(*box, *bar, first));
    EXPECT_TRUE(page_until(seen.track_start, first)) << "the track paged back to the start";
    // Half a button in from the end is the middle of the last button, clear of the track's own
    // pixels.
    EXPECT_TRUE(page_until(length_of(*bar) - button / 2, last)) << "the last button stepped to the end";
    EXPECT_TRUE(page_until(button / 2, first)) << "the first button stepped back to the start";
    ui().remove_container(top, true);
}

}  // namespace
}  // namespace kelo::wixel
