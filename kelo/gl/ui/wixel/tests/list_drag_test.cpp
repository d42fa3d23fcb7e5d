// A list's own drag and drop driven through the interface's mouse records:
// each point of a drag is judged where the pointer is.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelo::wixel {
namespace {

using test::fill;
using test::names;

class list_drag_test : public test::input_fixture {
protected:
    // A list in a window without a title bar.
    list* add_list(const std::vector<std::pair<std::string, std::int32_t>>& rows)
    {
        test::window_box* w = add_window({100, 100}, {400, 300}, 900, false);
        auto* l = new list("rows", 7, true, false, true, point{0, 0});
        w->insert_item(static_cast<item*>(l));
        l->set_position(10, 10);
        fill(*l, rows);
        list::clicks() = {};
        return l;
    }
    // The screen point at (x, y) inside row r of the list.
    static point in_row(const list& l, std::int32_t r, std::int32_t x, std::int32_t y)
    {
        return l.get_children()[static_cast<std::size_t>(r)]->global_position() + point{x, y};
    }
    item* target() const { return const_cast<list_drag_test*>(this)->ui().get_drop_target(); }
};

// Rows A0 B1 C1 D0 E0 with A open; A is dragged.
TEST_F(list_drag_test, every_point_of_a_drag_is_judged_where_the_pointer_is)
{
    list* l = add_list({{"A", 0}, {"B", 1}, {"C", 1}, {"D", 0}, {"E", 0}});
    l->set_items_draggable(true);
    l->set_allow_internal_drops(true);
    l->expand(0, false);
    const point on_a = in_row(*l, 0, 20, 8);
    press(on_a);
    drag_to(on_a + point{0, 4});
    ASSERT_TRUE(ui().is_drag_in_progress());
    ASSERT_EQ(l->get_selected(), 0);

    // Below E's middle: after E.
    drag_to(in_row(*l, 4, 20, 12));
    EXPECT_EQ(target(), l) << "below E";
    // B is in A's own subtree: no drop there, however often asked.
    drag_to(in_row(*l, 1, 40, 4));
    EXPECT_EQ(target(), nullptr) << "over B";
    drag_to(in_row(*l, 1, 40, 5));
    EXPECT_EQ(target(), nullptr) << "over B again";
    drag_to(in_row(*l, 4, 20, 13));
    EXPECT_EQ(target(), l) << "back below E";
    release(in_row(*l, 4, 20, 13));
    EXPECT_EQ(names(*l), "D0 E0 A0 B1 C1 ");
    test::expect_list_invariants(*l, "moved");

    // A gesture that ends refused does not decide the next one.
    const point on_e = in_row(*l, 1, 20, 8);
    press(on_e);
    drag_to(on_e + point{0, 4});
    ASSERT_TRUE(ui().is_drag_in_progress());
    drag_to(in_row(*l, 1, 20, 12));
    EXPECT_EQ(target(), l);
    drag_to(in_row(*l, 0, 20, 4));
    EXPECT_EQ(target(), l) << "before D";
    release(in_row(*l, 0, 20, 4));
    EXPECT_EQ(names(*l), "E0 D0 A0 B1 C1 ");
}

// The tab widget's list: a row of tabs where Ctrl drops onto a tab.
TEST_F(list_drag_test, a_ctrl_drop_onto_a_row_is_taken_after_passing_over_the_dragged_row)
{
    list* l = add_list({{"p", 0}, {"q", 0}, {"r", 0}});
    l->set_edge_margin(0);
    l->set_inner_spacing(0);
    l->set_items_layout(1);
    l->set_items_draggable(true);
    l->set_allow_internal_drops(true);
    l->set_drop_on_item(true);
    const point on_p = in_row(*l, 0, 5, 8);
    press(on_p);
    drag_to(on_p + point{4, 0});
    ASSERT_TRUE(ui().is_drag_in_progress());
    platform_.keys.ctrl = true;
    drag_to(on_p + point{5, 0});
    EXPECT_EQ(target(), nullptr) << "onto the dragged tab itself";
    drag_to(in_row(*l, 2, 5, 8));
    EXPECT_EQ(target(), l) << "onto r";
    release(in_row(*l, 2, 5, 8));
    EXPECT_EQ(names(*l), "q0 r0 p1 ") << "p went onto r as its child";
}

}  // namespace
}  // namespace kelo::wixel
