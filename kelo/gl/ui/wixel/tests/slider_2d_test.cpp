/*
 * Drives the two-axis slider with hand-made mouse records and checks the values, cursor calls and
 * events that come out, along with its layout block, tooltip and value editor. The slider's
 * callback copies events into a list in the fixture. Events wait in the ui's queue, so a test has
 * to flush them through take_events before looking at that list, and each flush starts a new one.
 * The free functions for fractions, joint steps and text are checked on their own first, without a
 * window or a slider.
 */
#include "kelo/gl/ui/wixel/slider_2d.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace kelo::wixel {
namespace {

constexpr double nan_position = std::numeric_limits<double>::quiet_NaN();

class slider_2d_test : public test::wixel_fixture {
protected:
    // 100 x 40 over [0, 100] x [0, 100].
    std::unique_ptr<slider_2d> make(value_pair v)
    {
        auto s = std::make_unique<slider_2d>("", 6, v, value_pair{0, 0}, value_pair{100, 100});
        s->set_size(100, 40);
        // The callback captures the fixture, so the slider must not outlive it; the tests hold it
        // in a local pointer that goes first.
        s->set_callback([this](event& e) { events_.push_back(e); });
        return s;
    }
    static mouse_state record(std::int32_t state, point pos, point down, bool ctrl = false, bool alt = false,
                              bool shift = false)
    {
        mouse_state m;
        m.state = state;
        m.position = pos;
        // Local and global positions are the same here, as for a slider whose corner is at the
        // screen's origin.
        m.local_position = pos;
        m.down_position = down;
        m.local_down_position = down;
        m.control = ctrl;
        m.alt = alt;
        m.shift = shift;
        return m;
    }
    std::vector<event> take_events()
    {
        ui().throw_all_events();
        // The exchange leaves events_ empty, so a second call in the same test reports just what
        // was queued after the first.
        return std::exchange(events_, {});
    }
    std::vector<event> events_;
};

TEST(slider_2d_math, axis_fraction_and_diagonal_step)
{
    EXPECT_EQ(axis_fraction(5, 0, 10), 0.5);
    EXPECT_EQ(axis_fraction(5, 3, 3), 0.0);  // an empty axis maps to its start
    EXPECT_EQ(axis_fraction(nan_position, 0, 10), 0.0);
    EXPECT_EQ(axis_fraction(5, 0, std::numeric_limits<double>::infinity()), 0.0);
    // One step serves both axes: the larger of the two by magnitude, cut to the room left on
    // either axis. From 95 a step of 10 has 5 left. With 4 and 10 the 10 counts, but 97 leaves 3.
    // With -8 and 3 the -8 counts and fits.
    EXPECT_EQ(diagonal_step({95, 50}, {0, 0}, {100, 100}, 10, 10), 5.0);
    EXPECT_EQ(diagonal_step({50, 97}, {0, 0}, {100, 100}, 4, 10), 3.0);
    EXPECT_EQ(diagonal_step({50, 50}, {0, 0}, {100, 100}, -8, 3), -8.0);
    EXPECT_EQ(pair_text({1.5, nan_position}, 2), "1.50 0.00");
}

TEST_F(slider_2d_test, layout_reader_builds_it_at_120_by_40_with_its_texts)
{
    std::unique_ptr<item> made = ui().make_layout_item("<slider_2d>");
    auto* s = dynamic_cast<slider_2d*>(made.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size(), (extent{120, 40}));
    EXPECT_EQ(s->get_numbers_text(), "0.00 0.00");
    EXPECT_EQ(s->get_prefix_text(), "");
    // The prefix is the label with " : " behind it, and is empty while there is no label.
    s->set_label("Pan");
    s->update_value_text();
    EXPECT_EQ(s->get_prefix_text(), "Pan : ");
}

TEST_F(slider_2d_test, drags_move_both_axes)
{
    struct case_ {
        value_pair start;
        bool ctrl, shift;
        value_pair expected;
    };
    // 10 right and 4 up on 100 x 40: (+10, +10).
    const case_ cases[] = {{{50, 50}, false, false, {60, 60}},
                           {{50, 50}, false, true, {51, 51}},
                           {{95, 50}, true, false, {100, 55}},
                           {{95, 50}, false, false, {100, 60}}};
    // Shift takes a tenth of the step, so +10 becomes +1. Ctrl moves both axes by the same amount:
    // 95 leaves room for 5, so the second axis also gets 5 and ends at 55. Without ctrl each axis
    // is clamped by itself, giving 100 and 60.
    for (const auto& c : cases) {
        auto s = make(c.start);
        mouse_state m = record(mouse_state::pressed, {50, 20}, {50, 20});
        s->mouse_event(m);
        m = record(mouse_state::dragged, {60, 16}, {50, 20}, c.ctrl, false, c.shift);
        s->mouse_event(m);
        EXPECT_NEAR(s->value().first, c.expected.first, 1e-9);
        EXPECT_NEAR(s->value().second, c.expected.second, 1e-9);
    }
}

TEST_F(slider_2d_test, an_empty_axis_gives_no_step)
{
    // The first axis has both an empty range and a width of 0, so its step must not come from a
    // division by that width. The second still moves: 4 pixels up of 40 over a range of 100 add
    // 10, from 3 to 13.
    auto s = std::make_unique<slider_2d>("", 1, value_pair{3, 3}, value_pair{3, 0}, value_pair{3, 100});
    s->set_size(0, 40);
    mouse_state m = record(mouse_state::pressed, {0, 20}, {0, 20});
    s->mouse_event(m);
    m = record(mouse_state::dragged, {10, 16}, {0, 20});
    s->mouse_event(m);
    EXPECT_EQ(s->value().first, 3.0);
    EXPECT_NEAR(s->value().second, 13.0, 1e-9);
}

TEST_F(slider_2d_test, release_reports_first_false_and_leaves_the_pointer_pinned)
{
    auto s = make({50, 50});
    platform_.cursor_log.clear();
    mouse_state m = record(mouse_state::pressed, {50, 20}, {50, 20});
    s->mouse_event(m);
    m = record(mouse_state::released, {50, 20}, {50, 20});
    s->mouse_event(m);
    // A press and release without a drag hides and shows the pointer with no move between.
    EXPECT_EQ(platform_.cursor_log, (std::vector<std::string>{"hide", "show"}));
    auto events = take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].b_value);
    EXPECT_TRUE(events[0].need_remote_update);
    EXPECT_EQ(events[0].type, 15);
    EXPECT_EQ(events[0].a_data, 50.0);

    m = record(mouse_state::pressed, {50, 20}, {50, 20}, true, true);
    // Moves the value away from the constructor's pair, so that the press with ctrl and alt has
    // something to reset; it must bring back 50, 50.
    s->set_value_pair_field({1, 1});
    s->mouse_event(m);
    EXPECT_EQ(s->value(), (value_pair{50, 50}));
    events = take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].b_value);
    mouse_state wheel = record(mouse_state::wheel_away, {50, 20}, {50, 20});
    EXPECT_FALSE(s->mouse_event(wheel));
}

TEST_F(slider_2d_test, tooltip_and_layout_block)
{
    slider_2d s("XY", 1, {1, 2}, {0, 0}, {10, 10});
    EXPECT_EQ(s.tooltip(), "XY\nvalue : 1 2\nmin : 0 0\nmax : 10 10");
    std::stringstream out;
    s.save(out);
    // Built with another value and maximum than the saved slider, so the matches below can come
    // from load alone.
    slider_2d back("", invalid_id, {0, 0}, {0, 0}, {100, 100});
    back.load(out);
    EXPECT_EQ(back.value(), (value_pair{1, 2}));
    EXPECT_EQ(back.get_max_value(), (value_pair{10, 10}));
}

TEST_F(slider_2d_test, editor_starts_with_both_numbers_and_a_single_number_sets_both)
{
    auto s = make({1.5, 2});
    s->set_slider_edit_precision(1);
    s->open_value_editor();
    label* l = s->get_value_editor().get_label();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->get_name(), "1.5 2.0");
    EXPECT_EQ(l->get_label_mode(), 4);
    // The marker ends at 3, the length of "1.5", so it stops where the first of the two numbers
    // does.
    EXPECT_EQ(l->get_marker_end(), 3);
    event commit;
    commit.event_type = 7;
    // With one number in the text both axes take it, so "7" gives 7, 7.
    commit.s_value = "7";
    s->on_value_editor_event(commit);
    EXPECT_EQ(s->value(), (value_pair{7, 7}));
    EXPECT_FALSE(s->get_value_editor().is_open());
    const auto events = take_events();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().b_value);
    EXPECT_TRUE(events.back().need_remote_update);
}

}  // namespace
}  // namespace kelo::wixel
