/*
 * Checks how a container sizes itself and places its children in a stack, a row (layout 1) or a
 * grid (layout 2), and how its scroll bars appear and move the content. The layout tests build a
 * box, add children of fixed size, trigger a layout and compare the result with numbers worked out
 * by hand. Those sums rest on a margin of 2 at the border and a spacing of 2 between neighbours.
 * The scroll tests share a fixture that installs a maker of fake sliders, so that their containers
 * can bring up bars by themselves.
 */
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelo::wixel {
namespace {

using test::fake_slider;
using test::test_container;
using test::test_item;
using container_layout_test = test::wixel_fixture;

// Hands the child over with insert_item and returns a borrowed pointer; no test deletes it.
// Automatic resizing goes off before set_size, so that the child keeps the size the expected sums
// are built on. Placement 1 lets the child flow with the layout, while 2 to 11 anchor it.
test_item* add_child(container& box, std::int32_t w, std::int32_t h, std::int32_t placement = 1)
{
    auto* child = new test_item("", invalid_id);
    child->set_auto_resize(false);
    child->set_size(w, h);
    box.insert_item(child);
    child->set_placement(placement);
    return child;
}

// The column search as first written: start from what fits without spacing
// and step down. Only usable for small widths.
std::int64_t columns_by_search(std::int64_t avail, std::int64_t cell, std::int64_t spacing, std::int64_t n)
{
    // The quotient ignores spacing, so it can only be too high. For avail 95, cell 31 and spacing
    // 3 it is 3, but 3 * 31 + 2 * 3 = 99 does not fit, so the loop steps down to 2, which needs
    // 65. The cell must not be 0.
    std::int64_t cols = avail / cell;
    while ((cols - 1) * spacing + cols * cell > avail)
        cols -= 1;
    // A negative or too narrow width is raised to one column first; with n at least 1 the result
    // then lies in 1 to n.
    return std::min(std::max<std::int64_t>(cols, 1), n);
}

TEST_F(container_layout_test, a_stack_of_16_and_20_is_42_high)
{
    test_container box("box", 1);
    test_item* first = add_child(box, 50, 16);
    test_item* second = add_child(box, 50, 20);
    box.compute_size();
    // The second child starts at 2 + 16 + 2 = 20; its own 20 and the lower margin end the content
    // at 42.
    EXPECT_EQ(first->position().y, 2);
    EXPECT_EQ(second->position().y, 20);
    EXPECT_EQ(box.get_content_size().height, 42);
    EXPECT_EQ(box.size(), (extent{54, 42}));
    EXPECT_EQ(first->get_placement(), 1) << "flowing children keep their mode";
}

TEST_F(container_layout_test, empty_containers_get_their_margins)
{
    struct case_t {
        std::int32_t layout;
        bool title_bar;
        extent expected;
    };
    // 4 is the margin on two sides. A title bar adds its 16 to the height only.
    const case_t cases[] = {
        {0, false, {4, 4}},
        {0, true, {4, 16 + 4}},
        {2, false, {2, 2}},  // the grid step adds nothing without children
    };
    for (const case_t& c : cases) {
        test_container box("box", 1, 101, c.title_bar);
        box.set_items_layout(c.layout);
        EXPECT_EQ(box.size(), c.expected) << "layout " << c.layout << " bar " << c.title_bar;
    }
}

TEST_F(container_layout_test, a_grid_of_five_30_by_10_cells_in_100_pixels)
{
    test_container box("box", 1);
    box.set_max_size(100, item::no_limit);
    std::vector<test_item*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(add_child(box, 30, 10));
    box.set_items_layout(2);
    // Column starts are 30 + 2 = 32 apart and row starts 10 + 2 = 12. Three columns need 3 * 30 +
    // 2 * 2 + 4 = 98; a fourth would need 130 and pass the limit of 100.
    const point expected[] = {{2, 2}, {34, 2}, {66, 2}, {2, 14}, {34, 14}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cells[i]->position(), expected[i]) << "cell " << i;
    // The height counts a spacing after the last row too: 2 * 12 + 4 = 28, though the lowest cells
    // end at 24.
    EXPECT_EQ(box.size(), (extent{98, 28}));
    EXPECT_EQ(box.get_content_size(), (extent{98, 28}));
}

TEST_F(container_layout_test, a_grid_without_a_width_limit_puts_everything_in_one_row)
{
    // The default maximum width is 2147483647: the columns come out at once,
    // without overflowing, clamped to the number of cells.
    test_container box("box", 1);
    for (int i = 0; i < 5; ++i)
        add_child(box, 30, 10);
    box.set_items_layout(2);
    EXPECT_EQ(box.size(), (extent{5 * 30 + 4 * 2 + 4, 16}));
    EXPECT_EQ(box.get_children()[4]->position(), (point{2 + 4 * 32, 2}));
}

TEST_F(container_layout_test, grid_columns_match_the_stepwise_search_and_stay_within_1_to_n)
{
    for (std::int64_t avail = -40; avail <= 160; avail += 3)
        for (std::int64_t cell = 1; cell <= 35; cell += 2)
            for (std::int64_t spacing = 0; spacing <= 9; spacing += 3)
                for (std::int64_t n = 1; n <= 7; n += 2)
                    ASSERT_EQ(container::grid_columns(avail, cell, spacing, n),
                              columns_by_search(avail, cell, spacing, n))
                        << avail << " " << cell << " " << spacing << " " << n;
    // The search is left out here: with cell 1 and spacing 2 it would start at the whole width and
    // count down one by one to about a third of it.
    EXPECT_EQ(container::grid_columns(item::no_limit, 1, 0, 1000000), 1000000);
    EXPECT_EQ(container::grid_columns(item::no_limit, 1, 2, 5), 5);
    EXPECT_EQ(container::grid_columns(-100, 30, 2, 5), 1);
}

TEST_F(container_layout_test, a_row_places_children_side_by_side)
{
    test_container box("box", 1);
    test_item* first = add_child(box, 30, 10);
    test_item* second = add_child(box, 40, 12);
    box.set_items_layout(1);
    // The second child starts at 2 + 30 + 2 = 34 and ends at 74, so the row is 76 wide. The height
    // follows the taller child, 12 + 4 = 16.
    EXPECT_EQ(first->position(), (point{2, 2}));
    EXPECT_EQ(second->position(), (point{34, 2}));
    EXPECT_EQ(box.size(), (extent{76, 16}));
}

TEST_F(container_layout_test, stack_alignment_puts_children_in_the_centre_at_the_start_or_the_end)
{
    // For a child 30 wide in a box 200 wide, the centre is (200 - 30) / 2 = 85, the start is the
    // margin and the end is 200 - 30 - 2 = 168.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 85}, {1, 2}, {2, 168}};
    for (const auto& [alignment, x] : cases) {
        test_container box("box", 1);
        box.set_auto_resize(false);
        box.set_size(200, 100);
        test_item* child = add_child(box, 30, 10);
        box.set_items_alignment(alignment);
        EXPECT_EQ(child->position().x, x) << "alignment " << alignment;
    }
}

TEST_F(container_layout_test, anchored_children_take_their_place_in_the_content_area)
{
    // Modes 2 to 10 run through nine places row by row from the top left, and 11 lands where 2
    // does. Across, a child 20 wide stands at 2, (200 - 20) / 2 = 90 or 200 - 20 - 2 = 178; down,
    // a height of 10 gives 2, 45 or 88.
    const std::pair<std::int32_t, point> cases[] = {
        {2, {2, 2}},    {3, {90, 2}},   {4, {178, 2}},  {5, {2, 45}},   {6, {90, 45}},
        {7, {178, 45}}, {8, {2, 88}},   {9, {90, 88}},  {10, {178, 88}}, {11, {2, 2}},
    };
    for (const auto& [mode, expected] : cases) {
        test_container box("box", 1);
        box.set_auto_resize(false);
        box.set_size(200, 100);
        test_item* child = add_child(box, 20, 10, mode);
        box.compute_size();
        EXPECT_EQ(child->position(), expected) << "mode " << mode;
        EXPECT_EQ(child->get_placement(), mode);
    }
}

TEST_F(container_layout_test, a_child_at_its_own_place_keeps_it_and_widens_the_content)
{
    test_container box("box", 1);
    // Built by hand because add_child would set placement 1 and make the child flow.
    auto* child = new test_item("", invalid_id);
    child->set_auto_resize(false);
    child->set_size(30, 10);
    box.insert_item(child);
    child->set_position(150, 60);
    box.compute_size();
    EXPECT_EQ(child->position(), (point{150, 60}));
    EXPECT_EQ(box.get_content_size(), (extent{182, 72})) << "the stack step adds its margins";
}

class scroll_test : public container_layout_test {
protected:
    void SetUp() override
    {
        container_layout_test::SetUp();
        // The base SetUp runs first, as the maker is set on the UI. The maker ignores the
        // direction it is given and returns the same kind of fake for both bars.
        ui().set_scroll_bar_maker([](bool) { return std::make_unique<fake_slider>(invalid_id, 0.0); });
    }

    // 100 x 50 with two children 30 x 40: content 86 high.
    void fill(test_container& box)
    {
        // The box must keep its height of 50 while the content is 2 + 40 + 2 + 40 + 2 = 86 high,
        // which leaves 36 to scroll.
        box.set_auto_resize(false);
        box.set_size(100, 50);
        add_child(box, 30, 40);
        add_child(box, 30, 40);
    }

    // The cast gives access to the fake's value. It yields null when there is no bar, and callers
    // use the result unchecked, so they fill the box first.
    static fake_slider* bar(const item* it) { return dynamic_cast<fake_slider*>(const_cast<item*>(it)); }
};

TEST_F(scroll_test, content_taller_than_the_container_shows_the_vertical_bar)
{
    test_container box("box", 1);
    fill(box);
    ASSERT_TRUE(box.is_v_scroll_shown());
    EXPECT_FALSE(box.is_h_scroll_shown());
    EXPECT_EQ(box.get_content_size(), (extent{100, 86}));
    // The bar lies against the right edge, 100 - 10 = 90, and is 50 - 2 * 2 = 46 long.
    EXPECT_EQ(box.get_v_scroll_bar()->position(), (point{90, 2}));
    EXPECT_EQ(box.get_v_scroll_bar()->size(), (extent{46, 10})) << "a vertical bar stores its length as width";
    EXPECT_EQ(box.get_v_scroll_bar()->get_parent(), &box);

    box.set_vertical_scroll(0.5);
    for (const item* child : box.get_children())
        EXPECT_EQ(child->get_display_offset(), (point{0, -18}));
    box.set_vertical_scroll(7.0);
    EXPECT_EQ(bar(box.get_v_scroll_bar())->get_value(), 1.0);
}

TEST_F(scroll_test, columns_out_of_view_are_scrolled_into_it_by_the_least_step)
{
    // 100 wide over content 404 wide (a child 400 wide between margins of 2).
    test_container box("box", 1);
    box.set_auto_resize(false);
    box.set_size(100, 50);
    const test_item* child = add_child(box, 400, 20);
    ASSERT_TRUE(box.is_h_scroll_shown());
    ASSERT_FALSE(box.is_v_scroll_shown());
    struct case_ {
        std::int32_t left;
        std::int32_t right;
        bool scrolled;
        std::int32_t offset;
    };
    // In turn, each from where the one before left the view.
    const case_ cases[] = {{45, 55, false, 0},  {195, 205, true, 106}, {145, 155, false, 106}, {205, 205, false, 106},
                           {206, 206, true, 107}, {15, 25, true, 15},   {995, 1005, true, 304},  {-50, -50, true, 0},
                           {40, 300, true, 40},  {40, 300, false, 40}};
    for (const case_& c : cases) {
        EXPECT_EQ(box.scroll_to_show_columns(c.left, c.right), c.scrolled) << c.left << " to " << c.right;
        EXPECT_EQ(child->get_display_offset().x, -c.offset) << c.left << " to " << c.right;
    }
    box.set_horizontal_scroll(0.5);
    EXPECT_EQ(child->get_display_offset().x, -152);

    // Without a horizontal bar nothing scrolls.
    test_container fits("fits", 2);
    fits.set_auto_resize(false);
    fits.set_size(100, 50);
    const test_item* small = add_child(fits, 50, 20);
    EXPECT_FALSE(fits.scroll_to_show_columns(500, 500));
    fits.set_horizontal_scroll(1.0);
    EXPECT_EQ(small->get_display_offset().x, 0);
}

TEST_F(scroll_test, the_horizontal_bar_leaves_the_room_asked_at_its_end_or_its_own_grips_if_larger)
{
    struct case_ {
        const char* what;
        bool resizable;
        std::int32_t end_room;
        std::int32_t length;
    };
    // 100 wide, the bar 2 pixels in from each side; a grip of 16.
    const case_ cases[] = {
        {"no grip, no room", false, 0, 96},
        {"room for a grip around it", false, 20, 76},
        {"its own grip, larger than the room", true, 10, 80},
        {"its own grip, smaller than the room", true, 20, 76},
    };
    for (const case_& c : cases) {
        test_container box("box", 1);
        box.set_auto_resize(false);
        box.set_size(100, 50);
        box.set_resizable(c.resizable);
        add_child(box, 400, 20);
        box.set_h_scroll_end_room(c.end_room);
        ASSERT_TRUE(box.is_h_scroll_shown()) << c.what;
        EXPECT_EQ(box.get_h_scroll_bar()->size(), (extent{c.length, container::scroll_bar_thickness})) << c.what;
        EXPECT_EQ(box.get_h_scroll_bar()->position().x, 2) << c.what;
    }
}

TEST_F(scroll_test, scroll_modes_always_and_never)
{
    test_container always("always", 1);
    always.set_scroll_modes(container::scroll_always, container::scroll_always);
    EXPECT_TRUE(always.is_h_scroll_shown());
    EXPECT_TRUE(always.is_v_scroll_shown());

    test_container never("never", 2);
    never.set_scroll_modes(container::scroll_never, container::scroll_never);
    // Content 86 high would call for a bar, yet without one set_vertical_scroll has to leave the
    // children unmoved.
    fill(never);
    EXPECT_FALSE(never.is_v_scroll_shown());
    never.set_vertical_scroll(0.5);
    EXPECT_EQ(never.get_children()[0]->get_display_offset(), (point{0, 0}));
}

TEST_F(scroll_test, the_vertical_bar_can_make_the_horizontal_one_necessary)
{
    test_container box("box", 1);
    box.set_auto_resize(false);
    box.set_size(100, 50);
    add_child(box, 90, 80);  // content 94 wide: fits until the vertical bar takes its room
    // Guards the premise: with a bar room of 6 or less the 94 would still fit into 100 and no
    // horizontal bar would be needed.
    static_assert(94 + container::scroll_bar_room > 100);
    EXPECT_TRUE(box.is_v_scroll_shown());
    EXPECT_TRUE(box.is_h_scroll_shown());
}

TEST_F(scroll_test, the_wheel_moves_by_a_share_of_the_view_and_stops_at_the_ends)
{
    test_container box("box", 1);
    fill(box);
    fake_slider* v = bar(box.get_v_scroll_bar());
    // A wheel step is 0.3 of the visible share, (1 - 36 / 86) * 0.3, about 0.174. A full step up
    // from 0.05 would end below 0, so the clamp is put to the test.
    v->set_value_field(0.05);
    EXPECT_TRUE(box.wheel_scroll(mouse_state::wheel_away));
    EXPECT_EQ(v->get_value(), 0.0) << "clamped to the minimum, never negative";
    EXPECT_FALSE(box.wheel_scroll(mouse_state::wheel_away)) << "nothing more to scroll up";
    EXPECT_TRUE(box.wheel_scroll(mouse_state::wheel_towards));
    EXPECT_NEAR(v->get_value(), (1.0 - 36.0 / 86.0) * 0.3, 1e-12);

    test_container plain("plain", 2);
    EXPECT_FALSE(plain.wheel_scroll(mouse_state::wheel_towards)) << "no bar shown";
}

TEST_F(scroll_test, a_moved_bar_shifts_the_children_through_its_own_handler)
{
    int app_events = 0;
    ui().set_callback([&app_events](event&) { ++app_events; });
    test_container box("box", 1);
    fill(box);
    auto* v = bar(box.get_v_scroll_bar());
    // The test plays the bar's part: it sets the value, queues an event and lets the UI deliver
    // it. Value 1 shifts the children by the full 86 - 50 = 36.
    v->set_value_field(1.0);
    event moved;
    moved.id = 5;
    v->throw_event(moved);
    ui().throw_all_events();
    EXPECT_EQ(box.get_children()[1]->get_display_offset(), (point{0, -36}));
    EXPECT_EQ(app_events, 0) << "the bar's events stay with its container";
}

}  // namespace
}  // namespace kelo::wixel
