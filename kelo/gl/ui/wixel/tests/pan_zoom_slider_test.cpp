/*
 * Drives the pan_zoom_slider with made-up mouse records and reads back its range, its cursor calls
 * and the events it sends. The pure range functions are checked first with plain numbers, then the
 * slider through the fixture. A record goes into mouse_event, which moves the low and high values
 * and queues an event; take_events then delivers the queue to the callback and hands over what
 * arrived. With the fixture's size a value v lies at pixel 6 + 100 * v, and the expected numbers
 * of the tests follow from that.
 */
#include "kelo/gl/ui/wixel/pan_zoom_slider.h"

#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/system/cursor_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace kelo::wixel {
namespace {

class pan_zoom_test : public test::wixel_fixture {
protected:
    // 112 wide: 100 pixels between the 6-pixel knobs, at (10, 20).
    std::unique_ptr<pan_zoom_slider> make(double low, double high, double min = 0.0, double max = 1.0)
    {
        auto s = std::make_unique<pan_zoom_slider>(4, low, high, min, max);
        s->set_size(112, 10);
        s->set_position(10, 20);
        // The callback keeps a pointer to the fixture, so a slider from make must not outlive its
        // test.
        s->set_callback([this](event& e) { events_.push_back(e); });
        return s;
    }
    // Builds a record whose local and window positions agree with the slider at (10, 20): local x
    // 40 gives window x 50, and y is 5 against 25. A caller that moves the slider must not use it
    // unchanged.
    static mouse_state record(std::int32_t state, std::int32_t lx, std::int32_t down_lx, bool shift = false)
    {
        mouse_state m;
        m.state = state;
        m.local_position = {lx, 5};
        m.position = {lx + 10, 25};
        m.down_position = {down_lx + 10, 25};
        m.local_down_position = {down_lx, 5};
        m.shift = shift;
        return m;
    }
    // Events wait in the toolkit's queue until thrown, so events_ stays empty before this call.
    // The exchange empties the list, and a second call returns just the newer events.
    std::vector<event> take_events()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
    std::vector<event> events_;
};

TEST(pan_zoom_math, pixels_wheel_and_shift)
{
    // Half of the 100 free pixels plus the first knob: 6 + 0.5 * 100 = 56.
    EXPECT_EQ(pan_zoom_pixel(0.5, 0, 1, 112, 6), 56.0);
    // A full range of no width has no position to give; -1 stands for that.
    EXPECT_EQ(pan_zoom_pixel(0.5, 1, 1, 112, 6), -1.0);
    EXPECT_EQ(pan_zoom_pixel(0.5, 0, 1, 12, 6), -1.0);  // no room between the knobs
    EXPECT_EQ(pan_zoom_pixel(0.5, 0, 1, 4, 6), -1.0);
    // A forward step keeps three quarters of the width, whatever the full range.
    for (const double max : {1.0, 10.0, 1000.0}) {
        const pan_zoom_range r = pan_zoom_wheel({0.2, 0.6}, 0.0, max, true, false);
        EXPECT_NEAR(r.high - r.low, 0.3, 1e-12) << max;
    }
    // With the last flag set, the step takes 0.01 off the width instead of a quarter of it.
    const pan_zoom_range fine = pan_zoom_wheel({0.2, 0.6}, 0.0, 1.0, true, true);
    EXPECT_NEAR(fine.high - fine.low, 0.4 - 0.01, 1e-12);
    // Even a width of 0.000001 must not let the ends cross.
    const pan_zoom_range narrow = pan_zoom_wheel({0.5, 0.500001}, 0.0, 1.0, true, false);
    EXPECT_LE(narrow.low, narrow.high);
    const pan_zoom_range out = pan_zoom_wheel({0.1, 0.9}, 0.0, 1.0, false, false);
    EXPECT_EQ(out.low, 0.0);
    EXPECT_EQ(out.high, 1.0);
    // A shift that would run past the end stops there and keeps the width of 0.4, hence 0.6 to
    // 1.0.
    const pan_zoom_range moved = pan_zoom_shift({0.2, 0.6}, 0.0, 1.0, 0.7);
    EXPECT_NEAR(moved.low, 0.6, 1e-12);
    EXPECT_EQ(moved.high, 1.0);
}

TEST_F(pan_zoom_test, layout_reader_builds_a_full_range_of_120_by_10)
{
    std::unique_ptr<item> made = ui().make_layout_item("<pan_zoom_slider>");
    auto* s = dynamic_cast<pan_zoom_slider*>(made.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size(), (extent{120, 10}));
    EXPECT_EQ(s->get_low_value(), 0.0);
    EXPECT_EQ(s->get_high_value(), 1.0);
    EXPECT_EQ(s->get_knob_size(), 6);
}

// The press picks what the drag moves: 24 lies on the low knob, 66 on the high one, 40 between
// them and 2 outside the range, which pans as well. Ten pixels are 0.1, or 0.001 with shift held.
// An end dragged too far stops 0.000005 short of the other, while a pan stops at the full range
// with its width unchanged.
TEST_F(pan_zoom_test, ends_stop_short_of_each_other_and_the_middle_pans)
{
    struct case_ {
        std::int32_t press, to;
        bool shift;
        double low, high;
    };
    // low 0.2 at pixel 26, high 0.6 at 66.
    const case_ cases[] = {{24, 124, false, 0.6 - 0.000005, 0.6},
                           {66, 0, false, 0.2, 0.2 + 0.000005},
                           {40, 50, false, 0.3, 0.7},
                           {40, 50, true, 0.201, 0.601},
                           {2, 102, false, 0.6, 1.0},
                           {66, 76, false, 0.2, 0.7}};
    // A fresh slider per case, since a drag starts from the range that the case before would have
    // left.
    for (const auto& c : cases) {
        auto s = make(0.2, 0.6);
        mouse_state m = record(mouse_state::pressed, c.press, c.press);
        s->mouse_event(m);
        m = record(mouse_state::dragged, c.to, c.press, c.shift);
        s->mouse_event(m);
        EXPECT_NEAR(s->get_low_value(), c.low, 1e-12) << c.press << " -> " << c.to;
        EXPECT_NEAR(s->get_high_value(), c.high, 1e-12) << c.press << " -> " << c.to;
    }
}

TEST_F(pan_zoom_test, pointer_is_pinned_and_comes_back_shifted_inside_the_slider)
{
    auto s = make(0.2, 0.6);
    platform_.cursor_log.clear();
    mouse_state m = record(mouse_state::pressed, 40, 40);
    s->mouse_event(m);
    m = record(mouse_state::dragged, 50, 40);
    s->mouse_event(m);
    m = record(mouse_state::released, 50, 40);
    s->mouse_event(m);
    // The press hides the pointer, and the drag puts it back to the press position, window x 50.
    // On release it reappears 10 pixels further on, the way the range has moved by 0.1.
    EXPECT_EQ(platform_.cursor_log, (std::vector<std::string>{"hide", "move 50 25", "move 60 25", "show"}));
    const auto events = take_events();
    ASSERT_EQ(events.size(), 2u);
    // The drag step is announced without a remote update; the release sends the final range with
    // one.
    EXPECT_FALSE(events[0].need_remote_update);
    EXPECT_TRUE(events[1].need_remote_update);
    EXPECT_EQ(events[1].type, 7);
    EXPECT_NEAR(events[1].a_data, 0.3, 1e-12);
    EXPECT_NEAR(events[1].b_data, 0.7, 1e-12);
}

// A width of 12 is used up by the two knobs, so pixels cannot be turned into values. A drag must
// then leave the range alone, and a wheel step must not bring in an infinite value or NaN.
TEST_F(pan_zoom_test, no_room_between_the_knobs_gives_no_step)
{
    auto s = make(0.2, 0.6);
    s->set_size(12, 10);
    mouse_state m = record(mouse_state::pressed, 5, 5);
    s->mouse_event(m);
    m = record(mouse_state::dragged, 9, 5);
    s->mouse_event(m);
    EXPECT_EQ(s->get_low_value(), 0.2);
    EXPECT_EQ(s->get_high_value(), 0.6);
    m = record(mouse_state::wheel_away, 5, 5);
    s->mouse_event(m);
    EXPECT_TRUE(std::isfinite(s->get_low_value()));
}

TEST_F(pan_zoom_test, wheel_zooms_round_the_pointer)
{
    auto s = make(0.0, 1.0);
    mouse_state m = record(mouse_state::wheel_away, 56, 56);
    EXPECT_TRUE(s->mouse_event(m));
    // Pixel 56 is the value 0.5, so the new width of 0.75 reaches 0.375 to either side.
    EXPECT_NEAR(s->get_low_value(), 0.125, 1e-12);
    EXPECT_NEAR(s->get_high_value(), 0.875, 1e-12);
    m = record(mouse_state::wheel_away, 96, 96);  // 0.9 under the pointer: re-centred as far as the end allows
    s->mouse_event(m);
    // The width is now 0.75 * 0.75 = 0.5625. Centred on 0.9 it would end at 1.18125, so it is
    // pushed back to end at 1.0.
    EXPECT_NEAR(s->get_high_value(), 1.0, 1e-12);
    EXPECT_NEAR(s->get_high_value() - s->get_low_value(), 0.5625, 1e-12);
    const auto events = take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].need_remote_update);
}

TEST_F(pan_zoom_test, double_click_jumps_to_the_nearest_marker)
{
    auto s = make(0.0, 0.5);
    s->set_marker(1, {0.3, 0.4, true, white});
    s->set_marker(2, {0.8, 0.9, false, white});
    mouse_state m = record(mouse_state::double_click, 90, 90);
    // Pixel 90 is nearer to marker 2 than to marker 1, which starts at pixel 36. A fifth of the
    // 0.5 width before 0.8 would give 0.7 to 1.2, and the limit turns that into 0.5 to 1.0.
    s->mouse_event(m);
    // Marker 2 starts at pixel 86: its start would go to a fifth of the range.
    EXPECT_NEAR(s->get_low_value(), 0.5, 1e-12);
    EXPECT_NEAR(s->get_high_value(), 1.0, 1e-12) << "limited by the end";
    auto events = take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event_type, 33);

    // Without markers the range stays put, yet the double click is still announced.
    auto bare = make(0.0, 0.5);
    m = record(mouse_state::double_click, 90, 90);
    bare->mouse_event(m);
    EXPECT_EQ(bare->get_low_value(), 0.0);
    events = take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event_type, 33);
}

// The low knob covers the pixels just before 26 and the high knob those from 66 on. Parts 2 and 3
// are these knobs, 1 the stretch between them, 0 the rest, and -1 means the pointer has left.
TEST_F(pan_zoom_test, hover_shows_resize_cursor_over_the_ends)
{
    auto s = make(0.2, 0.6);
    platform_.cursor_shapes.clear();
    s->mouse_on({24, 5});
    EXPECT_EQ(s->get_hovered_part(), 2);
    s->mouse_on({68, 5});
    EXPECT_EQ(s->get_hovered_part(), 3);
    s->mouse_on({40, 5});
    EXPECT_EQ(s->get_hovered_part(), 1);
    s->mouse_on({100, 5});
    EXPECT_EQ(s->get_hovered_part(), 0);
    s->mouse_out();
    EXPECT_EQ(s->get_hovered_part(), -1);
    // Five entries for five calls: leaving the slider sets the arrow again too.
    EXPECT_EQ(platform_.cursor_shapes, (std::vector<int>{cursor_id::size_w_e, cursor_id::size_w_e, cursor_id::arrow,
                                                          cursor_id::arrow, cursor_id::arrow}));
}

TEST_F(pan_zoom_test, events_set_the_range_within_the_full_range_and_layout_round_trips)
{
    auto s = make(0.2, 0.6);
    event e;
    // The id matches the one given in make; the low value of -1.0 is then cut to the full range's
    // start.
    e.id = 4;
    e.event_type = 12;
    e.a_data = -1.0;
    e.b_data = 0.5;
    s->process_event(e);
    EXPECT_EQ(s->get_low_value(), 0.0);
    EXPECT_EQ(s->get_high_value(), 0.5);
    std::stringstream out;
    s->save(out);
    // Built with a high value of 1.0, so reading 0.5 proves that load replaced it.
    pan_zoom_slider back(invalid_id, 0.0, 1.0, 0.0, 1.0);
    back.load(out);
    EXPECT_EQ(back.get_high_value(), 0.5);
}

}  // namespace
}  // namespace kelo::wixel
