/*
 * Checks two small widgets: a bar that computes its own points and turns drags into events, and an
 * item that hands drawing, mouse and hover to callbacks. The line tests pass mouse records
 * straight to mouse_event and look at events_ after throw_all_events, which hands the queued
 * events to the callback. The custom item's callbacks run within the call that causes them, so its
 * results are checked right away.
 */
#include "kelo/gl/ui/wixel/custom_item.h"
#include "kelo/gl/ui/wixel/line.h"

#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/system/cursor_ids.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

class line_test : public test::wixel_fixture {
protected:
    mouse_state at(std::int32_t state, point p, std::int32_t button = 0)
    {
        mouse_state m;
        m.state = state;
        m.position = p;
        m.button = button;
        return m;
    }
    // Filled by the callbacks the tests set; a test that runs several passes has to clear it
    // between them.
    std::vector<event> events_;
};

using custom_item_test = test::wixel_fixture;

TEST_F(line_test, geometry_of_horizontal_and_vertical_bars)
{
    line h("", 1);
    EXPECT_EQ(h.size(), (extent{120, 8}));
    EXPECT_EQ(h.type(), 22);
    const auto g = h.geometry({0, 0});
    // The size is 120 by 8, so the bar is centred on y = 4 and, one unit thick, runs from 3.5 to
    // 4.5. The last three points lie 4 apart around x = 60, the middle of the length.
    const std::pair<float, float> expected[] = {{0, 3.5f},  {0, 4.5f},  {120, 3.5f}, {120, 4.5f},
                                                {56, 6.5f}, {60, 6.5f}, {64, 6.5f}};
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_FLOAT_EQ(g[k].x, expected[k].first) << k;
        EXPECT_FLOAT_EQ(g[k].y, expected[k].second) << k;
    }
    line v("", 2);
    v.set_vertical(true);
    v.set_line_width(3.0f);
    v.set_size(10, 50);
    const auto gv = v.geometry({0, 0});
    // Across a width of 10 the middle is 5, and half of the line width 3 on either side gives 3.5
    // and 6.5.
    EXPECT_FLOAT_EQ(gv[0].x, 3.5f);
    EXPECT_FLOAT_EQ(gv[2].x, 6.5f);
    EXPECT_FLOAT_EQ(gv[3].y, 50.0f);
}

TEST_F(line_test, drags_carry_only_the_axis_of_the_line)
{
    for (const bool vertical : {false, true}) {
        line l("bar", 4);
        l.set_vertical(vertical);
        l.set_manipulable(true);
        events_.clear();
        l.set_callback([this](event& e) { events_.push_back(e); });
        auto m = at(mouse_state::pressed, {10, 10});
        EXPECT_TRUE(l.mouse_event(m));
        m = at(mouse_state::dragged, {13, 17});
        EXPECT_TRUE(l.mouse_event(m));
        m = at(mouse_state::released, {15, 12});
        EXPECT_TRUE(l.mouse_event(m));
        EXPECT_FALSE(l.is_dragging());
        ui().throw_all_events();
        ASSERT_EQ(events_.size(), 2u);
        for (const event& e : events_) {
            EXPECT_EQ(e.type, 22u);
            EXPECT_EQ(e.event_type, 8);
            EXPECT_EQ(e.id, 4);
            EXPECT_EQ(e.event_name, "bar");
        }
        // Amounts are counted from the previous record, not from the press: (10, 10) to (13, 17)
        // gives 3 and 7, and the release at (15, 12) adds 2 and -5. A vertical line keeps the x
        // part in a_data, a horizontal one the y part in b_data; the other stays 0.
        EXPECT_DOUBLE_EQ(events_[0].a_data, vertical ? 3 : 0);
        EXPECT_DOUBLE_EQ(events_[0].b_data, vertical ? 0 : 7);
        EXPECT_DOUBLE_EQ(events_[1].a_data, vertical ? 2 : 0);
        EXPECT_DOUBLE_EQ(events_[1].b_data, vertical ? 0 : -5);
    }
}

TEST_F(line_test, presses_that_start_nothing)
{
    line l("", 4);
    l.set_callback([this](event& e) { events_.push_back(e); });
    auto m = at(mouse_state::double_click, {0, 0});
    EXPECT_TRUE(l.mouse_event(m));  // not manipulable: nothing sent
    m = at(mouse_state::released, {5, 5});
    EXPECT_TRUE(l.mouse_event(m));  // no press before
    l.set_manipulable(true);
    // Button 2 is refused even on a manipulable line, so the move after it finds no drag to
    // continue.
    m = at(mouse_state::pressed, {0, 0}, 2);
    EXPECT_FALSE(l.mouse_event(m));
    EXPECT_FALSE(l.is_dragging());
    m = at(mouse_state::moved, {0, 0});
    EXPECT_FALSE(l.mouse_event(m));
    ui().throw_all_events();
    EXPECT_TRUE(events_.empty());
    // The same double click that sent nothing above now sends one event, of type 5 where drags
    // send 8.
    m = at(mouse_state::double_click, {0, 0});
    EXPECT_TRUE(l.mouse_event(m));
    ui().throw_all_events();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].event_type, 5);
}

TEST_F(line_test, the_block_round_trips_the_line_fields)
{
    line source("", 1);
    source.set_vertical(true);
    source.set_line_width(2.5f);
    source.set_manipulable(true);
    std::ostringstream out;
    source.save(out);
    line target("", 2);
    std::istringstream in(out.str());
    target.load(in);
    EXPECT_TRUE(target.is_vertical());
    EXPECT_FLOAT_EQ(target.get_line_width(), 2.5f);
    EXPECT_TRUE(target.is_manipulable());

    // The line's load leaves a block with another tag unread, so <label> is still the next word.
    std::istringstream other("<label>");
    target.load(other);
    std::string token;
    other >> token;
    EXPECT_EQ(token, "<label>");
}

TEST_F(custom_item_test, callbacks_receive_drawing_pointer_and_hover)
{
    custom_item c("plot", 5);
    EXPECT_EQ(c.type(), 42);
    mouse_state m;
    EXPECT_FALSE(c.mouse_event(m));  // no callback
    c.on_draw({1, 2}, 0.5f);         // no callback: nothing

    point drawn_at;
    float drawn_alpha = 0.0f;
    int enters = 0;
    int leaves = 0;
    c.set_draw_callback([&](point p, float alpha, custom_item&) {
        drawn_at = p;
        drawn_alpha = alpha;
    });
    // The callback's answer becomes the result of mouse_event, which was false while no callback
    // was set.
    c.set_mouse_callback([](const mouse_state& s, custom_item& self) { return s.button == 0 && self.type() == 42; });
    c.set_enter_callback([&](const point&, custom_item&) { ++enters; });
    c.set_leave_callback([&] { ++leaves; });
    c.on_draw({1, 2}, 0.5f);
    EXPECT_EQ(drawn_at, (point{1, 2}));
    EXPECT_FLOAT_EQ(drawn_alpha, 0.5f);
    EXPECT_TRUE(c.mouse_event(m));
    // The cursor is set before the pointer enters, since mouse_on is what passes it to the
    // platform; mouse_out puts the arrow back.
    c.set_cursor(cursor_id::size_w_e);
    c.mouse_on({3, 3});
    EXPECT_TRUE(c.is_hovered());
    EXPECT_EQ(platform_.cursor_shapes.back(), cursor_id::size_w_e);
    c.mouse_out();
    EXPECT_FALSE(c.is_hovered());
    EXPECT_EQ(platform_.cursor_shapes.back(), cursor_id::arrow);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

}  // namespace
}  // namespace kelo::wixel
