// A list in real frames: what it does on a frame without input.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"
#include "kelo/gl/ui/wixel/value_access.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/widget_look.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelo::wixel {
namespace {

// Drives a list with mouse records and a clock the tests move by hand (platform_.now_ms), then
// draws frames with render and looks at the pixels or at the state the frame left behind.
class list_draw_test : public test::gl_draw_fixture<400, 300> {
protected:
    // A list at (10, 10) in a window filling the screen.
    list* add_list(const std::vector<std::pair<std::string, std::int32_t>>& rows)
    {
        auto* top = new widget("", 1, true, false, true, {0, 0});
        ui().insert_container(top);
        top->set_size(screen_w, screen_h);
        auto* l = new list("rows", 7, true, false, true, point{0, 0});
        top->insert_item(static_cast<item*>(l));
        l->set_position(10, 10);
        test::fill(*l, rows);
        // The click record is shared by all lists, so it is reset to keep presses of an earlier
        // test from counting with the first one here.
        list::clicks() = {};
        return l;
    }
    // The screen point at (x, y) inside row r of the list.
    static point in_row(const list& l, std::int32_t r, std::int32_t x, std::int32_t y)
    {
        // The position is read at the time of the call: a point taken before a scroll does not
        // follow its row.
        return l.get_children()[static_cast<std::size_t>(r)]->global_position() + point{x, y};
    }
    // A pixel of the last frame, top left first.
    static kelo::test::rgba pixel(point p) { return kelo::test::read_pixel(p.x, screen_h - 1 - p.y); }
};

// The colour of a pixel drawn in c.
kelo::test::rgba drawn_as(const rgba& c)
{
    // Adding 0.5 rounds to the nearest value instead of cutting off: 0.5 gives 128 and 1.0 gives
    // 255. The alpha of 0 below has no effect, as same_colour replaces it.
    const auto byte = [](double v) { return static_cast<int>(v * 255.0 + 0.5); };
    return {byte(c[0]), byte(c[1]), byte(c[2]), 0};
}

// The default tolerance of 4 leaves room for rounding in the drawing. Callers pass 0 to ask for an
// unchanged pixel and a large value to ask for a clearly different one.
bool same_colour(kelo::test::rgba actual, kelo::test::rgba expected, int tolerance = 4)
{
    expected.a = actual.a;  // the window's alpha is not shown
    return kelo::test::near_colour(actual, expected, tolerance);
}

TEST_F(list_draw_test, a_drag_resting_on_a_collapsed_row_opens_it_on_a_frame_without_input)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    list* l = add_list({{"A", 0}, {"B", 1}, {"C", 0}});
    l->set_items_draggable(true);
    l->set_allow_internal_drops(true);
    const point on_c = in_row(*l, 2, 18, 8);
    // In these records the last two arguments 0, 0 press the left button, 0, 1 release it and -1,
    // -1 only move the pointer. Four pixels of movement with the button down are enough to start
    // the drag.
    ui().mouse_input(on_c.x, on_c.y, 0, 0);
    ui().mouse_input(on_c.x, on_c.y - 4, -1, -1);
    ASSERT_TRUE(ui().is_drag_in_progress());
    const point on_a = in_row(*l, 0, 18, 4);
    ui().mouse_input(on_a.x, on_a.y, -1, -1);
    ASSERT_EQ(ui().get_drop_target(), l);
    render();
    // A last nudge of one pixel starts the rest again (later than the
    // tooltip's, which counts moves of two pixels).
    platform_.now_ms += 300;
    ui().mouse_input(on_a.x + 1, on_a.y, -1, -1);
    const std::uint64_t rested = platform_.now_ms;
    // Draws at 0, 100, 200 and 300 ms after the nudge for as long as frames are asked for. The
    // loop may end early, so the clock is set outright after it.
    while (ui().frame_wanted() && platform_.now_ms < rested + 400) {
        render();
        platform_.now_ms += 100;
    }
    platform_.now_ms = rested + 400;
    render();
    EXPECT_TRUE(l->get_list_item_at_index(0)->is_collapsed()) << "400 ms";
    platform_.now_ms = rested + 501;
    // Asked before render, because the row can open only in a frame that is drawn, and no input
    // will cause one.
    EXPECT_TRUE(ui().frame_wanted()) << "the row asked for the frame that opens it";
    render();
    EXPECT_FALSE(l->get_list_item_at_index(0)->is_collapsed()) << "501 ms, with no input since";
}

TEST_F(list_draw_test, rows_with_clear_colours_show_a_click_and_a_ctrl_click_in_the_selection_colour)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Rows as the monitoring hierarchy makes them: its own colours, both
    // clear, and cells beside the entry.
    list* l = add_list({});
    l->set_items_selection_mode(2);
    l->set_items_size(150, 16);
    l->set_column_layout(200, 40);
    for (std::int32_t k = 0; k < 4; ++k) {
        auto* entry = new list_item("row " + std::to_string(k), k);
        entry->set_look(57);
        entry->set_colors({0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0});
        entry->set_text_color({1.0, 1.0, 1.0, 1.0});
        entry->set_column_texts({"1", "2"});
        l->insert_item(entry);
    }
    // Points of the entries away from their texts, and of their cells.
    const auto blank = [l](std::int32_t r) { return in_row(*l, r, 120, 8); };
    const auto cell = [l](std::int32_t r) { return in_row(*l, r, 230, 8); };
    // This frame, before any click, gives the look that unselected rows and the cells must keep to
    // the exact value.
    render();
    std::vector<kelo::test::rgba> before;
    for (std::int32_t r = 0; r < 4; ++r)
        before.push_back(pixel(blank(r)));
    const kelo::test::rgba cell_before = pixel(cell(0));

    ui().mouse_input(blank(0).x, blank(0).y, 0, 0);
    ui().mouse_input(blank(0).x, blank(0).y, 0, 1);
    // Ctrl is held for both the press and the release, so that row 2 joins row 0 in the selection
    // instead of replacing it.
    platform_.keys.ctrl = true;
    ui().mouse_input(blank(2).x, blank(2).y, 0, 0);
    ui().mouse_input(blank(2).x, blank(2).y, 0, 1);
    platform_.keys.ctrl = false;
    // The pointer is moved to the far corner so that no row is under it when the pixels are read.
    ui().update_mouse(screen_w - 5, screen_h - 5);
    ASSERT_EQ(l->get_selection(), (std::vector<std::int32_t>{0, 2}));
    render();

    const kelo::test::rgba selected = drawn_as(widget_look::selection_red);
    for (const std::int32_t r : {0, 2})
        EXPECT_TRUE(same_colour(pixel(blank(r)), selected)) << "selected row " << r << ": " << pixel(blank(r));
    for (const std::int32_t r : {1, 3}) {
        const auto at = static_cast<std::size_t>(r);
        EXPECT_TRUE(same_colour(pixel(blank(r)), before[at], 0))
            << "row " << r << " is not selected and keeps its look: " << pixel(blank(r)) << ", was " << before[at];
        // With a tolerance of 30 this fails even for a faint likeness to the selection colour.
        EXPECT_FALSE(same_colour(pixel(blank(r)), selected, 30)) << r;
    }
    EXPECT_TRUE(same_colour(pixel(cell(0)), cell_before, 0)) << "the cells keep their own look";
}

TEST_F(list_draw_test, only_the_rows_drawn_hold_their_column_labels)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    list* l = add_list({});
    l->set_column_layout(40, 30);
    // A height of 100 has room for just a few of the 50 rows, so rows 20 and 49 start out of
    // sight.
    l->set_max_size(300, 100);
    for (std::int32_t k = 0; k < 50; ++k) {
        auto* entry = new list_item("row " + std::to_string(k), k);
        entry->set_column_texts({"x", "y", "z"});
        l->insert_item(entry);
    }
    const auto row = [l](std::int32_t r) { return static_cast<const container*>(l->get_children()[static_cast<std::size_t>(r)]); };
    // A row holds one label for each of its three column texts or none at all, so the count of
    // children tells the two states apart.
    const auto has_labels = [&](std::int32_t r) { return row(r)->child_count() == 3; };
    std::vector<extent> sizes;
    for (std::int32_t r = 0; r < 50; ++r) {
        EXPECT_FALSE(has_labels(r)) << r;
        // Sizes are noted while no row has labels, so the comparisons below show that making and
        // dropping labels leaves the rows' sizes alone.
        sizes.push_back(row(r)->size());
    }
    const rgba green{0.0, 1.0, 0.0, 1.0};
    // Row 1 has no labels yet, so the text and colour have to be kept by the list or its entry
    // until the row is drawn.
    l->set_cell(*l->get_list_item_at_index(1), 2, "seen", green);

    render();
    EXPECT_TRUE(has_labels(0));
    EXPECT_TRUE(has_labels(1));
    EXPECT_FALSE(has_labels(20)) << "below the list's visible part";
    EXPECT_FALSE(has_labels(49));
    // A label's id is its column plus one: column 2 is found as 3 and column 0 as 1.
    auto* cell = const_cast<container*>(row(1))->get_item(3, item_type::label);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->get_name(), "seen");
    EXPECT_EQ(cell->get_colors()[0], green);
    EXPECT_EQ(const_cast<container*>(row(1))->get_item(1, item_type::label)->get_name(), "x");
    for (std::int32_t r = 0; r < 50; ++r)
        EXPECT_EQ(row(r)->size(), sizes[static_cast<std::size_t>(r)]) << "row " << r << " keeps its size";

    // A scroll value of 1.0 is the end of the list, which brings row 49 into view and takes rows 0
    // and 1 out of it.
    l->set_vertical_scroll(1.0);
    render();
    EXPECT_FALSE(has_labels(0)) << "scrolled out of sight";
    EXPECT_FALSE(has_labels(1));
    EXPECT_TRUE(has_labels(49));
    // Row 49 has its labels now, so the new text must show in the label at once, with no frame in
    // between.
    l->set_cell(*l->get_list_item_at_index(49), 0, "now", green);
    EXPECT_EQ(const_cast<container*>(row(49))->get_item(1, item_type::label)->get_name(), "now");
    for (std::int32_t r = 0; r < 50; ++r)
        EXPECT_EQ(row(r)->size(), sizes[static_cast<std::size_t>(r)]) << "row " << r << " keeps its size";
}

TEST_F(list_draw_test, a_drag_held_at_the_lists_bottom_scrolls_on_frames_it_asks_for)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    list* l = add_list({});
    for (std::int32_t k = 0; k < 50; ++k)
        l->insert_item(new list_item("row " + std::to_string(k), k));
    l->set_max_size(300, 100);
    l->set_items_draggable(true);
    l->set_allow_internal_drops(true);
    render();
    ASSERT_TRUE(l->is_v_scroll_shown());
    const auto* bar = dynamic_cast<const double_value_access*>(l->get_v_scroll_bar());
    ASSERT_NE(bar, nullptr);
    const point on_first = in_row(*l, 0, 18, 8);
    ui().mouse_input(on_first.x, on_first.y, 0, 0);
    ui().mouse_input(on_first.x, on_first.y + 4, -1, -1);
    ASSERT_TRUE(ui().is_drag_in_progress());
    // Four pixels above the list's lower edge: still inside the list, so it stays the drop target,
    // but close enough to the edge to scroll.
    const point low = l->global_position() + point{18, l->height() - 4};
    ui().mouse_input(low.x, low.y, -1, -1);
    ASSERT_EQ(ui().get_drop_target(), l);
    render();
    // The pointer rests from here on, so a larger value after the second frame can come from
    // drawing alone.
    const double first = bar->get_value();
    EXPECT_GT(first, 0.0);
    EXPECT_TRUE(ui().frame_wanted()) << "the scroll goes on in the next frame";
    render();
    EXPECT_GT(bar->get_value(), first) << "and it did, with no input";
}

}  // namespace
}  // namespace kelo::wixel
