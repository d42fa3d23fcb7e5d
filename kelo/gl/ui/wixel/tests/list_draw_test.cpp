// A list in real frames: what it does on a frame without input.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/tests/support/gl_draw_fixture.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelo::wixel {
namespace {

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
        list::clicks() = {};
        return l;
    }
    // The screen point at (x, y) inside row r of the list.
    static point in_row(const list& l, std::int32_t r, std::int32_t x, std::int32_t y)
    {
        return l.get_children()[static_cast<std::size_t>(r)]->global_position() + point{x, y};
    }
};

TEST_F(list_draw_test, a_drag_resting_on_a_collapsed_row_opens_it_on_a_frame_without_input)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    list* l = add_list({{"A", 0}, {"B", 1}, {"C", 0}});
    l->set_items_draggable(true);
    l->set_allow_internal_drops(true);
    const point on_c = in_row(*l, 2, 18, 8);
    ui().mouse_input(on_c.x, on_c.y, 0, 0);
    ui().mouse_input(on_c.x, on_c.y - 4, -1, -1);
    ASSERT_TRUE(ui().is_drag_in_progress());
    const point on_a = in_row(*l, 0, 18, 4);
    ui().mouse_input(on_a.x, on_a.y, -1, -1);
    ASSERT_EQ(ui().get_drop_target(), l);
    render();
    platform_.now_ms += 400;
    render();
    EXPECT_TRUE(l->get_list_item_at_index(0)->is_collapsed()) << "400 ms";
    platform_.now_ms += 200;
    render();
    EXPECT_FALSE(l->get_list_item_at_index(0)->is_collapsed()) << "600 ms, with no input since";
}

}  // namespace
}  // namespace kelo::wixel
