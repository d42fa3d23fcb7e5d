/*
 * Checks the slider whose value is a count of frames shown as a time code, at 30 frames to the
 * second. Mouse records built by the fixture go straight into mouse_event, and the events they
 * cause are collected by a callback once the ui's queue is flushed. Other tests type into the
 * value editor or pass the slider through its layout block. Together they show where a value or
 * range is corrected, as in the constructor, and where it is kept exactly, as on load or on an
 * unchanged commit.
 */
#include "kelo/gl/ui/wixel/slider_ltc.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

class slider_ltc_test : public test::wixel_fixture {
protected:
    static mouse_state record(std::int32_t state, point local, point down_local, bool shift = false)
    {
        mouse_state m;
        m.state = state;
        m.local_position = local;
        // Global positions lie 10 right and 20 below the local ones. The tests do not move the
        // slider itself, so the 10 and 20 in the expected cursor places come from these records.
        m.position = local + point{10, 20};
        m.local_down_position = down_local;
        m.down_position = down_local + point{10, 20};
        m.shift = shift;
        return m;
    }
    std::vector<event> take_events()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
    std::vector<event> events_;
};

TEST_F(slider_ltc_test, construction_corrects_the_range_and_shows_a_time_code)
{
    // The minimum of -5 is raised to 0 and the maximum of -10 follows it to 0. The value is not
    // pulled into that empty range: 90 frames still read as 3 seconds.
    slider_ltc s("", 1, 90.0, -5.0, -10.0);
    EXPECT_EQ(s.get_min_value(), 0.0);
    EXPECT_EQ(s.get_max_value(), 0.0);
    EXPECT_EQ(s.get_value_text(), "00:00:03:00");
    EXPECT_EQ(s.size(), (extent{120, 20}));
    slider_ltc odd("", 1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 5);
    EXPECT_EQ(odd.get_min_value(), 0.0);
    EXPECT_EQ(odd.get_value_text(), "00:00:00:00");
}

TEST_F(slider_ltc_test, drags_add_frames_and_release_puts_the_pointer_beside_the_value)
{
    struct case_ {
        bool shift;
        double expected;
    };
    // Ten of 100 pixels over 3000 frames are 300 frames; shift makes it a tenth, 30.
    for (const case_ c : {case_{false, 300.0}, case_{true, 30.0}}) {
        slider_ltc s("", 1, 0.0, 0.0, 3000.0);
        s.set_size(100, 20);
        s.set_callback([this](event& e) { events_.push_back(e); });
        platform_.cursor_log.clear();
        mouse_state m = record(mouse_state::pressed, {40, 5}, {40, 5});
        s.mouse_event(m);
        m = record(mouse_state::dragged, {50, 5}, {40, 5}, c.shift);
        s.mouse_event(m);
        m = record(mouse_state::released, {50, 5}, {40, 5});
        s.mouse_event(m);
        EXPECT_NEAR(s.value(), c.expected, 1e-9);
        // At release the pointer goes beside the value: 300 of 3000 is pixel 10, so x is 20, and
        // 30 of 3000 is pixel 1, so x is 11. The move to 50 25 before it is the press point, 40 +
        // 10 and 5 + 20.
        const std::int32_t x = 10 + static_cast<std::int32_t>(c.expected / 3000.0 * 100.0);
        EXPECT_EQ(platform_.cursor_log, (std::vector<std::string>{"hide", "move 50 25",
                                                                  "move " + std::to_string(x) + " 25", "show"}));
        const auto events = take_events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_TRUE(events[0].b_value);
        EXPECT_EQ(events[0].value_type, event::value_double);
        EXPECT_FALSE(events[1].b_value);
        EXPECT_TRUE(events[1].need_remote_update);
    }
}

TEST_F(slider_ltc_test, an_empty_width_gives_no_step_and_the_wheel_nothing)
{
    slider_ltc s("", 1, 10.0, 0.0, 3000.0);
    // Without a width there are no pixels to share the range over, so the drag must leave the
    // value at exactly 10.
    s.set_size(0, 20);
    mouse_state m = record(mouse_state::pressed, {0, 5}, {0, 5});
    s.mouse_event(m);
    m = record(mouse_state::dragged, {10, 5}, {0, 5});
    s.mouse_event(m);
    EXPECT_EQ(s.value(), 10.0);
    m = record(mouse_state::wheel_away, {0, 5}, {0, 5});
    EXPECT_FALSE(s.mouse_event(m));
}

TEST_F(slider_ltc_test, editor_takes_a_relative_time_code)
{
    slider_ltc s("", 1, 90.0, 0.0, 3000.0);
    s.set_callback([this](event& e) { events_.push_back(e); });
    s.open_value_editor();
    label* l = s.get_value_editor().get_label();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->get_name(), "00:00:03:00");
    EXPECT_EQ(l->get_label_mode(), 6);
    l->key_event(16, 3);
    // The leading plus makes the time code an addition: one second is 30 frames, and 90 + 30 gives
    // 120.
    for (const char c : std::string("+00:00:01:00"))
        l->treat_char(c);
    l->key_event(13, 1);
    const auto events = take_events();
    EXPECT_EQ(s.value(), 120.0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].b_value);
}

TEST_F(slider_ltc_test, an_unchanged_commit_keeps_the_exact_value)
{
    // The editor's time code counts whole frames and cannot hold the .7. Reading the text back
    // would lose it, so a commit of unchanged text has to leave the value alone; it still sends
    // one event, with b_value false.
    slider_ltc s("", 1, 10.7, 0.0, 3000.0);
    s.set_callback([this](event& e) { events_.push_back(e); });
    s.open_value_editor();
    s.get_value_editor().get_label()->key_event(13, 1);
    ui().throw_all_events();
    EXPECT_EQ(s.value(), 10.7);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_FALSE(events_[0].b_value);
}

TEST_F(slider_ltc_test, layout_block_round_trips_without_corrections)
{
    slider_ltc s("", 1, 5.0, 0.0, 50.0);
    std::stringstream out;
    s.save(out);
    std::string text = out.str();
    // 13 is the length of "<min_value> 0". The edited block carries a minimum of -3, which the
    // constructor would raise to 0 and load must keep.
    text.replace(text.find("<min_value> 0"), 13, "<min_value> -3");
    std::istringstream in(text);
    slider_ltc back("", invalid_id, 0.0, 0.0, 100.0);
    back.load(in);
    EXPECT_EQ(back.value(), 5.0);
    EXPECT_EQ(back.get_min_value(), -3.0);
    EXPECT_EQ(back.get_max_value(), 50.0);
}

}  // namespace
}  // namespace kelo::wixel
