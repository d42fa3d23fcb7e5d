/*
 * Checks the arithmetic that ties pixels, frames and labels together on a time bar, and what the
 * bar makes of mouse records, events and a saved block. Mouse records are built by hand and go
 * straight to the bar, without the interface routing them. The bar's own events still pass through
 * the interface's queue, so they reach the test when take_events empties it.
 */
#include "kelo/gl/ui/wixel/time_bar_widget.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

kelo::time frames(std::int64_t n)
{
    kelo::time t;
    t.set_total_frames(n);
    return t;
}

class time_bar_test : public test::wixel_fixture {
protected:
    // 1000 pixels for 3000 frames (100 s at 30 fps).
    std::unique_ptr<time_bar_widget> make()
    {
        auto bar = std::make_unique<time_bar_widget>(8);
        bar->set_size(1000, 30);
        bar->set_max_time_frame(frames(3000));
        bar->set_callback([this](event& e) { events_.push_back(e); });
        return bar;
    }
    // Just x matters to the bar's time, so y stays at 5. The local and the global position are the
    // same, as for a bar at the origin, and down_lx is where the button went down.
    static mouse_state record(std::int32_t state, std::int32_t lx, std::int32_t down_lx)
    {
        mouse_state m;
        m.state = state;
        m.local_position = {lx, 5};
        m.position = {lx, 5};
        m.down_position = {down_lx, 5};
        return m;
    }
    std::vector<event> take_events()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
    std::vector<event> events_;
};

TEST(time_bar_steps, rounded_down_at_least_four_frames_doubled_once)
{
    struct case_ {
        std::int32_t width;
        std::int64_t total;
        std::int32_t interval, min_interval;
        std::int64_t step_frames;
        double pixels;
    };
    // The first case in full: 160 of 1000 pixels stand for 160 * 3000 / 1000 = 480 frames, or 16 s
    // at 30 frames a second. The next round step below is 15 s, or 450 frames, which takes 450 *
    // 1000 / 3000 = 150 pixels. With a minimum of 200 pixels that is too narrow, so the step
    // doubles to 900 frames and 300 pixels.
    const case_ cases[] = {
        {1000, 3000, 160, 80, 450, 150.0},          // 16 s -> 15 s
        {1000, 30 * 3600 * 10, 160, 80, 108000, 1000.0 * 108000 / 1080000},  // 1.6 h -> 1 h
        {1000, 100, 160, 80, 15, 150.0},            // 16 frames -> 15
        {1000, 10, 160, 80, 4, 400.0},              // 1 frame -> at least 4
        {1000, 3000, 160, 200, 900, 300.0},         // 150 px below 200: doubled once
        {0, 3000, 160, 80, 0, 0.0},                 // no width
        {1000, 0, 160, 80, 0, 0.0},                 // no duration
        {1000, 3000, 0, 80, 0, 0.0},                // no spacing
    };
    for (const auto& c : cases) {
        const time_bar_step s = choose_time_bar_step(c.width, c.total, c.interval, c.min_interval);
        EXPECT_EQ(s.frames, c.step_frames) << c.width << " " << c.total;
        EXPECT_NEAR(s.pixels, c.pixels, 1e-9) << c.width << " " << c.total;
    }
    // The right edge maps to the last frame, 3000, and not to one before it. Without a duration or
    // a width there is nothing to divide by, and the result is 0.
    EXPECT_EQ(time_bar_frame_at(1000, 1000, 3000), 3000);
    EXPECT_EQ(time_bar_frame_at(500, 1000, 0), 0);
    EXPECT_EQ(time_bar_frame_at(500, 0, 3000), 0);
}

TEST_F(time_bar_test, new_bar_has_its_defaults)
{
    // Made through its layout tag, which also shows that the interface knows the tag; the cast
    // then proves the concrete class.
    std::unique_ptr<item> made = ui().make_layout_item("<time_bar_widget>");
    auto* bar = dynamic_cast<time_bar_widget*>(made.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size(), (extent{120, 30}));
    EXPECT_EQ(bar->get_division_interval(), 160);
    EXPECT_EQ(bar->get_min_division_interval(), 80);
    EXPECT_FALSE(bar->shows_reference_time());
    EXPECT_EQ(bar->get_marker_color(), (rgba{1, 0, 0, 1}));
}

TEST_F(time_bar_test, labels_follow_the_step_across_the_parent)
{
    auto* parent = new test::test_container("p", 1);
    ui().insert_container(parent);
    parent->set_auto_resize(false);
    parent->set_size(400, 40);
    auto bar = make();
    bar->set_parent(parent);
    const auto labels = bar->visible_labels({0, 0});
    // The labels are 150 pixels apart, at 0, 150, 300 and 450. The parent is 400 wide, so the last
    // one starts beyond its edge but within one interval of it, and the next at 600 is left out.
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "00:00:00:00");
    EXPECT_EQ(labels[1], "00:00:15:00");
    EXPECT_EQ(labels[2], "00:00:30:00");
    EXPECT_EQ(labels.size(), 4u) << "up to one interval past the parent's right edge";
    bar->set_parent(nullptr);
    bar->set_max_time_frame(kelo::time());
    EXPECT_TRUE(bar->visible_labels({0, 0}).empty());
}

TEST_F(time_bar_test, press_drag_release_and_double_click)
{
    auto bar = make();
    bar->set_current_time(frames(300));
    mouse_state m = record(mouse_state::pressed, 100, 100);
    bar->mouse_event(m);
    EXPECT_EQ(bar->get_current_time().get_total_frames(), 300) << "a press does not move the time";
    m = record(mouse_state::dragged, 150, 100);
    bar->mouse_event(m);
    // Pixel 150 of 1000 stands for 150 * 3000 / 1000 = 450 frames.
    EXPECT_EQ(bar->get_current_time().get_total_frames(), 450);
    m = record(mouse_state::dragged, -5000, 100);
    bar->mouse_event(m);
    // A drag can go on far outside the bar; the time is then held at the nearest end, here 0.
    EXPECT_EQ(bar->get_current_time().get_total_frames(), 0);
    m = record(mouse_state::released, -5000, 100);
    bar->mouse_event(m);
    m = record(mouse_state::double_click, 1000, 1000);
    bar->mouse_event(m);
    EXPECT_EQ(bar->get_current_time().get_total_frames(), 3000);
    const auto events = take_events();
    // Two drags, the release and the double click report, the press does not. The first drag asks
    // for no remote update and the release does, so remote sides need not follow each step of a
    // drag.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FALSE(events[0].need_remote_update);
    EXPECT_EQ(events[0].d_value, 450.0);
    EXPECT_TRUE(events[2].need_remote_update);
    EXPECT_EQ(events[3].d_value, 3000.0);
    EXPECT_EQ(events[3].type, 34);
    m = record(mouse_state::dragged, 10, 0);
    bar->mouse_event(m);  // still pressed after the double click
    m = record(mouse_state::released, 10, 0);
    bar->mouse_event(m);
    m = record(mouse_state::dragged, 10, 0);
    EXPECT_FALSE(bar->mouse_event(m)) << "no drag without a press";
}

TEST_F(time_bar_test, without_a_duration_the_mouse_maps_to_zero)
{
    auto bar = make();
    // A zero duration would be the divisor or the factor in the mapping from pixels, so both the
    // double click and the drag have to end at frame 0.
    bar->set_max_time_frame(kelo::time());
    mouse_state m = record(mouse_state::double_click, 500, 500);
    bar->mouse_event(m);
    EXPECT_EQ(bar->get_current_time().get_total_frames(), 0);
    m = record(mouse_state::dragged, 900, 500);
    bar->mouse_event(m);
    EXPECT_EQ(bar->get_current_time().get_total_frames(), 0);
}

TEST_F(time_bar_test, reference_fades_over_ten_frames)
{
    auto bar = make();
    bar->set_show_reference_time(true);
    for (int i = 0; i < 9; ++i)
        bar->step_reference_fade();
    // After nine steps the fade is still short of its end. The step after the tenth shows that the
    // alpha stops at exactly 1 instead of running past it; the way back to 0 is tested alike.
    EXPECT_LT(bar->get_reference_time_alpha(), 1.0f);
    bar->step_reference_fade();
    bar->step_reference_fade();
    EXPECT_EQ(bar->get_reference_time_alpha(), 1.0f);
    bar->set_show_reference_time(false);
    for (int i = 0; i < 11; ++i)
        bar->step_reference_fade();
    EXPECT_EQ(bar->get_reference_time_alpha(), 0.0f);
}

TEST_F(time_bar_test, events_set_the_time_and_layout_refuses_empty_spacing)
{
    auto bar = make();
    // A fraction of a frame is cut off, not rounded: 99.7 gives frame 99.
    event e(34, 8, 99.7);
    e.event_type = 12;
    bar->process_event(e);
    EXPECT_EQ(bar->get_current_time().get_total_frames(), 99);
    // Converting a NaN to an integer is undefined in C++, so the bar has to refuse it before the
    // conversion and keep the time it has.
    e.d_value = std::numeric_limits<double>::quiet_NaN();
    bar->process_event(e);
    EXPECT_EQ(bar->get_current_time().get_total_frames(), 99);

    std::stringstream out;
    bar->save(out);
    std::string text = out.str();
    // The 23 characters replaced are the tag with 19, a space and the three digits of 160. A
    // spacing of 0 is refused and the default of 160 stays, while the rest of the block is still
    // taken.
    text.replace(text.find("<division_interval> 160"), 23, "<division_interval> 0");
    std::istringstream in(text);
    time_bar_widget back(invalid_id);
    back.load(in);
    EXPECT_EQ(back.get_division_interval(), 160);
    EXPECT_EQ(back.get_max_time_frame().get_total_frames(), 3000);
    EXPECT_EQ(back.get_current_time().get_total_frames(), 99);
}

}  // namespace
}  // namespace kelo::wixel
