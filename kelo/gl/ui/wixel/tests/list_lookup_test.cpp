#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/sub_list_button.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kelo::wixel {
namespace {

using test::mouse_probe;
using test::window_box;

// A list that can also look for the row under a point the old way: every
// row, from the last to the first.
class walking_list : public list {
public:
    walking_list() : list("rows", 7, true, false, true, point{0, 0}) {}
    bool walk = false;

protected:
    item* child_at(const point& p, const point& offset, const hit_query& query) override
    {
        return walk ? container::child_at(p, offset, query) : list::child_at(p, offset, query);
    }
};

// A window with a header above a list of tree rows taller than the list,
// as the program's hierarchy stands; the pointer moves through the interface.
class list_lookup_test : public test::input_fixture {
protected:
    static constexpr point window_at{100, 100};
    static constexpr extent window_size{400, 300};
    static constexpr hit_query hover{false, true, true};

    void SetUp() override
    {
        input_fixture::SetUp();
        window_ = add_window(window_at, window_size);
        header_ = add_probe(*window_, {2, 18}, {300, 20}, 501);
        rows_ = new walking_list();
        rows_->set_items_alignment(1);
        rows_->set_items_size(200, 16);
        window_->insert_item(rows_);
        rows_->set_position(2, 40);
        rows_->set_size(300, 200);
        // 3 roots with 5 children each, and 10 more roots: 28 rows of 16 or more pixels.
        for (int root = 0; root < 3; ++root) {
            fill_more({{"r" + std::to_string(root), 0}});
            for (int child = 0; child < 5; ++child)
                fill_more({{"r" + std::to_string(root) + "c" + std::to_string(child), 1}});
        }
        for (int k = 0; k < 10; ++k)
            fill_more({{"flat" + std::to_string(k), 0}});
        rows_->expand(0, false);
        rows_->expand(6, false);
    }

    void fill_more(const std::vector<std::pair<std::string, std::int32_t>>& more)
    {
        for (const auto& [name, level] : more)
            rows_->insert_item_at(new list_item(name, rows_->row_count()), rows_->row_count(), level);
    }

    // What the pointer at p lights, the list looking the new way or the old.
    item* lit_at(point p, bool walk)
    {
        rows_->walk = walk;
        ui().update_mouse(p.x, p.y);
        rows_->walk = false;
        return ui().get_hover_item();
    }
    item* window_hit(point p, const hit_query& query, bool walk)
    {
        rows_->walk = walk;
        item* hit = window_->get_item_at(p - window_->position(), query);
        rows_->walk = false;
        return hit;
    }

    // Every pixel of the window and a little around it, down three columns
    // (over the entries, right of them, over the scroll bar) and across
    // four lines: the new lookup answers as the walk does, for the pointer
    // and for every kind of search.
    void expect_the_walks_answers(const std::string& state)
    {
        SCOPED_TRACE(state);
        const hit_query queries[] = {{false, false, false}, {false, true, false}, {true, true, false}, hover};
        const point list_at = rows_->global_position();
        const std::int32_t columns[] = {list_at.x + 40, list_at.x + 250, list_at.x + rows_->width() - 4};
        int differences = 0;
        for (const std::int32_t x : columns) {
            for (std::int32_t y = window_at.y - 2; y <= window_at.y + window_size.height + 2; ++y) {
                const point p{x, y};
                if (lit_at(p, false) != lit_at(p, true) && ++differences < 5)
                    ADD_FAILURE() << "the pointer at " << x << ", " << y;
                for (const hit_query& q : queries)
                    if (window_hit(p, q, false) != window_hit(p, q, true) && ++differences < 5)
                        ADD_FAILURE() << "a search at " << x << ", " << y;
            }
        }
        const std::int32_t lines[] = {list_at.y + 1, list_at.y + 8, list_at.y + 50, list_at.y + 190};
        for (const std::int32_t y : lines) {
            for (std::int32_t x = window_at.x - 2; x <= window_at.x + window_size.width + 2; ++x)
                if (lit_at({x, y}, false) != lit_at({x, y}, true) && ++differences < 5)
                    ADD_FAILURE() << "the pointer at " << x << ", " << y;
        }
        EXPECT_EQ(differences, 0);
    }

    list_item* entry(const std::string& name) const
    {
        for (list_item* e : rows_->get_list_items())
            if (e->get_name() == name)
                return e;
        return nullptr;
    }
    item* row(const std::string& name) const { return entry(name)->get_parent(); }
    // A point over the row's entry, dy below the row's top.
    point over(const std::string& name, std::int32_t dy = 8) const
    {
        return row(name)->global_position() + point{entry(name)->position().x + 30, dy};
    }

    window_box* window_ = nullptr;
    mouse_probe* header_ = nullptr;
    walking_list* rows_ = nullptr;
};

TEST_F(list_lookup_test, the_row_under_the_pointer_is_found_by_position_as_the_walk_finds_it)
{
    struct case_ {
        const char* state;
        std::function<void()> make;
    };
    const case_ cases[] = {
        {"rows with gaps", [] {}},
        {"rows edge to edge", [this] { rows_->set_inner_spacing(0); }},
        {"rows overlapping", [this] { rows_->set_inner_spacing(-4); }},
        {"scrolled a third down", [this] { rows_->set_vertical_scroll(0.33); }},
        {"scrolled to the end", [this] { rows_->set_vertical_scroll(1.0); }},
        {"a subtree collapsed", [this] { rows_->collapse(0, false); }},
        {"a subtree expanded", [this] { rows_->expand(12, false); }},
        {"rows hidden", [this] {
             entry("r1c2")->set_visible(false);
             entry("flat3")->set_visible(false);
         }},
        {"rows added above and below", [this] {
             rows_->insert_item_at(new list_item("new top", 90), 0, 0);
             fill_more({{"new last", 0}});
         }},
        {"rows removed", [this] { rows_->remove_item(entry("r1c0")); }},
        {"a row made again", [this] { rows_->replace_item(entry("flat1"), new list_item("flat1 again", 91)); }},
        // The new row stands at the top until the batch is let go.
        {"a row made again in a batch still held", [this] {
             rows_->set_vertical_scroll(0.0);
             rows_->lock_update();
             rows_->replace_item(entry("flat2"), new list_item("flat2 again", 92));
         }},
        {"the batch let go", [this] { rows_->unlock_update(true); }},
        {"rows filled in one batch", [this] {
             rows_->lock_update();
             fill_more({{"batch a", 0}, {"batch b", 0}});
             rows_->unlock_update(true);
         }},
        {"rows moved", [this] {
             rows_->set_items_selection_mode(list::multiple_selection);
             rows_->set_multiple_selection({2}, 2);
             rows_->move_items(20, true, false);
         }},
        {"the list taller than its rows", [this] {
             rows_->set_size(300, 250);
             rows_->collapse(6, false);
             rows_->collapse(12, false);
         }},
        {"emptied without a layout", [this] { rows_->clear(false); }},
        {"a flat list in a row across", [this] {
             fill_more({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}});
             rows_->set_items_size(60, 16);
             rows_->set_items_layout(1);
         }},
    };
    // Each state builds on the ones before it; every lookup before the
    // change has recorded where the rows stood.
    for (const auto& c : cases) {
        c.make();
        expect_the_walks_answers(c.state);
    }
}

TEST_F(list_lookup_test, points_over_rows_gaps_edges_headers_and_bars_find_what_is_there)
{
    rows_->set_vertical_scroll(0.0);
    struct case_ {
        const char* what;
        std::function<point()> at;
        std::function<item*()> expected;
    };
    const case_ cases[] = {
        {"the middle of a row's entry", [this] { return over("r0c2"); }, [this] { return entry("r0c2"); }},
        {"a row's top edge", [this] { return over("r0c2", 0); }, [this] { return entry("r0c2"); }},
        // Items end before their bottom edge: between rows, the list answers.
        {"a row's bottom edge", [this] { return over("r0c2", 16); }, [this] { return rows_; }},
        {"the gap below a row", [this] { return over("r0c2", 17); }, [this] { return rows_; }},
        {"the first row's top edge", [this] { return over("r0", 0); }, [this] { return entry("r0"); }},
        {"a row's arrow", [this] { return row("r0")->global_position() + point{4, 8}; },
         [this] { return static_cast<container*>(row("r0"))->get_children()[0]; }},
        {"a row left of its indented entry", [this] { return row("r0c2")->global_position() + point{4, 8}; },
         [this] { return row("r0c2"); }},
        {"right of every row", [this] { return point{rows_->global_position().x + 270, over("r0c2").y}; },
         [this] { return rows_; }},
        {"the header above the list", [this] { return header_->global_position() + point{10, 10}; },
         [this] { return header_; }},
        {"the list's scroll bar", [this] { return rows_->get_v_scroll_bar()->global_position() + point{5, 30}; },
         [this] { return rows_->get_v_scroll_bar(); }},
        // Rows of 16 and gaps of 2 from y = 2: the twelfth row starts there.
        {"the list's bottom edge", [this] { return rows_->global_position() + point{40, 200}; },
         [this] { return entry("r1c4"); }},
        {"the window's title bar", [this] { return window_->global_position() + point{40, 8}; },
         [this] { return window_; }},
        {"outside the window", [this] { return window_->global_position() + point{40, 301}; },
         [] { return static_cast<item*>(nullptr); }},
    };
    for (const auto& c : cases) {
        const point p = c.at();
        EXPECT_EQ(lit_at(p, false), c.expected()) << c.what;
        EXPECT_EQ(lit_at(p, true), c.expected()) << c.what << ", the old way";
    }

    // Scrolled, the rows under the same point change.
    const point p = over("r0c2");
    rows_->set_vertical_scroll(1.0);
    EXPECT_NE(lit_at(p, false), entry("r0c2"));
    EXPECT_EQ(lit_at(p, false), lit_at(p, true));
    rows_->set_vertical_scroll(0.0);
    EXPECT_EQ(lit_at(p, false), entry("r0c2"));
}

TEST_F(list_lookup_test, rows_edge_to_edge_give_a_shared_edge_to_the_later_row)
{
    rows_->set_inner_spacing(0);
    const point edge = over("r0c2", 16);
    EXPECT_EQ(row("r0c3")->global_position().y, edge.y);
    EXPECT_EQ(lit_at(edge, false), entry("r0c3"));
    EXPECT_EQ(lit_at(edge, true), entry("r0c3"));
}

}  // namespace
}  // namespace kelo::wixel
