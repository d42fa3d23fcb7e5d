/*
 * Checks how a container finds items: by id, string id, type and index, by ancestry, and by a
 * point under the pointer. The lookup tests build small trees in which ids or types repeat and
 * compare the pointers returned; in the filters, type 0 stands for any type. The hit tests share
 * one window with a button and a nested panel. Their queries carry three flags, in order:
 * containers only, recursive, and only items that accept focus.
 */
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kelo::wixel {
namespace {

using test::fake_slider;
using test::test_container;
using test::test_item;
using container_lookup_test = test::wixel_fixture;

// ---- by id, string id, type and index -------------------------------------------

TEST_F(container_lookup_test, finds_registered_items_by_id_string_id_and_type)
{
    test_container top("top", 1, 9);
    auto* inner = new test_container("inner", 2, 13);
    auto* a = new test_item("a", 7, 21);
    auto* b = new test_item("b", 7, 22);
    auto* named = new test_item("named", invalid_id, 21);
    named->set_string_id("n");
    b->set_string_id("bee");
    // The nested item goes in before its parent joins top, and top must still find it by id, so
    // inserting a subtree has to make its items known as well.
    inner->insert_item(a);
    top.insert_items({inner, b, named});

    // Both items have id 7, and which comes first depends on their addresses, not on the tree, so
    // the expected one is worked out at run time.
    const item* first = std::min<const item*>(a, b);  // registry order among equal ids
    EXPECT_EQ(top.get_item(7, 0), first);
    EXPECT_EQ(top.get_item(7, 22), b);
    EXPECT_EQ(top.get_item(7, 5), nullptr);
    EXPECT_EQ(top.get_item(8, 0), nullptr);
    // The item called named has this id too, but invalid_id finds nothing by itself; a string id
    // is needed to reach such an item.
    EXPECT_EQ(top.get_item(invalid_id, 0), nullptr);
    EXPECT_EQ(top.get_item(invalid_id, "n", 0), named);
    EXPECT_EQ(top.get_item(invalid_id, "", 0), nullptr);
    EXPECT_EQ(top.get_item(7, "bee", 0), b);
    // Id, string id and type have to match together: b is of type 22, so asking for 21 gives null.
    EXPECT_EQ(top.get_item(7, "bee", 21), nullptr);
    EXPECT_EQ(top.get_item(7, "", 21), a);

    std::vector<item*> sevens = top.get_items(7, 0);
    EXPECT_EQ(sevens.size(), 2u);
    EXPECT_EQ(sevens.front(), first);
    EXPECT_EQ(top.get_items(7, 21), std::vector<item*>{a});
    EXPECT_TRUE(top.get_items(invalid_id, 0).empty());
}

TEST_F(container_lookup_test, the_container_answers_for_its_own_id_whatever_the_type)
{
    test_container top("top", 1, 9);
    top.set_string_id("top");
    auto* same = new test_item("same id", 1, 21);
    top.insert_item(same);
    EXPECT_EQ(top.get_item(1, 0), &top);
    EXPECT_EQ(top.get_item(1, 5), &top);
    // The item called same has type 21 and drops out at type 5, while the container passes
    // whatever type is asked. With type 0 both are listed, the container first.
    EXPECT_EQ(top.get_items(1, 5), std::vector<item*>{&top});
    EXPECT_EQ(top.get_items(1, 0), (std::vector<item*>{&top, same}));
    EXPECT_EQ(top.get_item(1, "top", 5), &top);
    EXPECT_EQ(top.get_item(1, "other", 0), nullptr);
}

TEST_F(container_lookup_test, items_of_a_type_come_depth_first_in_child_order)
{
    test_container top("top", 1, 9);
    auto* first = new test_item("first", 2, 21);
    auto* inner = new test_container("inner", 3, 9);
    auto* nested = new test_item("nested", 4, 21);
    auto* last = new test_item("last", 5, 21);
    auto* other = new test_item("other", 6, 22);
    inner->insert_item(nested);
    top.insert_items({first, inner, last, other});
    // Items without an id are found too: this walks the children, not the registry.
    auto* anonymous = new test_item("anonymous", invalid_id, 21);
    inner->insert_item(anonymous);

    // The anonymous item was added last but comes right after nested, because the walk finishes
    // inner before it goes on to last.
    EXPECT_EQ(top.get_items(21), (std::vector<item*>{first, nested, anonymous, last}));
    EXPECT_EQ(top.get_items(9), (std::vector<item*>{&top, inner}));
    // Seven is top itself with its six descendants. Without a type, get_items lists only the four
    // direct children.
    EXPECT_EQ(top.get_items(0).size(), 7u);
    EXPECT_EQ(top.get_first_item(22), other);
    EXPECT_EQ(top.get_first_item(30), nullptr);
    EXPECT_EQ(top.get_items(), (std::vector<item*>{first, inner, last, other}));
}

TEST_F(container_lookup_test, children_by_index_and_type)
{
    test_container top("top", 1);
    auto* a = new test_item("a", 2, 21);
    auto* b = new test_item("b", 3, 22);
    top.insert_items({a, b});
    EXPECT_EQ(top.get_item_at_index(0), a);
    EXPECT_EQ(top.get_item_at_index(1), b);
    EXPECT_EQ(top.get_item_at_index(2), nullptr);
    EXPECT_EQ(top.get_item_at_index(-1), nullptr);
    // The index counts all children, not just those of the type: b is the only one of type 22 and
    // is still found at 1. A wrong type at that index gives null, and no other child is tried.
    EXPECT_EQ(top.get_item_at_index(1, 22), b);
    EXPECT_EQ(top.get_item_at_index(1, 0), b);
    EXPECT_EQ(top.get_item_at_index(1, 21), nullptr);
}

TEST_F(container_lookup_test, ancestry_covers_children_subtrees_bars_and_the_menu)
{
    test_container top("top", 1);
    auto* inner = new test_container("inner", 2);
    auto* deep = new test_item("deep", 3);
    inner->insert_item(deep);
    top.insert_item(inner);
    auto menu = make_shared_item<test_container>("menu", 4);
    auto* entry = new test_item("entry", 5);
    menu->insert_item(entry);
    top.set_menu(menu);
    top.set_scroll_bars(nullptr, std::make_unique<fake_slider>(invalid_id, 0.0));
    const test_item stranger("stranger", 6);

    // A container counts as its own ancestor, so top is in the list. The casts give the list one
    // common pointer type.
    for (const item* it : {static_cast<const item*>(&top), static_cast<const item*>(inner),
                           static_cast<const item*>(deep), static_cast<const item*>(entry),
                           static_cast<const item*>(top.get_v_scroll_bar())})
        EXPECT_TRUE(top.is_ancestor_of(it)) << it->get_name();
    EXPECT_FALSE(top.is_ancestor_of(&stranger));
    EXPECT_FALSE(top.is_ancestor_of(nullptr));
    EXPECT_FALSE(inner->is_ancestor_of(&top));
}

TEST_F(container_lookup_test, the_scroll_container_is_the_nearest_with_a_vertical_bar_shown)
{
    test_container top("top", 1);
    auto* inner = new test_container("inner", 2);
    top.insert_item(inner);
    EXPECT_EQ(inner->get_scroll_container(), nullptr);
    top.set_scroll_bars(nullptr, std::make_unique<fake_slider>(invalid_id, 0.0));
    EXPECT_EQ(inner->get_scroll_container(), nullptr) << "a bar that is not shown does not count";
    // The second flag is for the vertical bar.
    top.show_scroll_bars(false, true);
    EXPECT_EQ(inner->get_scroll_container(), &top);
    inner->set_scroll_bars(nullptr, std::make_unique<fake_slider>(invalid_id, 0.0));
    inner->show_scroll_bars(false, true);
    // The search starts at the container itself, so its own bar now wins over that of top.
    EXPECT_EQ(inner->get_scroll_container(), inner);
}

// ---- hit tests ------------------------------------------------------------------

class hit_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        // In window coordinates the button covers 10..60 by 30..50 and the panel 100..180 by
        // 40..80. The item called inside lies at (5, 5) in the panel, so at 105..125 by 45..55 in
        // the window. The points in the tests rest on these numbers.
        window = std::make_unique<test_container>("window", 1, 9, true);
        window->set_size(200, 100);
        button = new test_item("button", 2, 2);
        button->set_size(50, 20);
        button->set_position(10, 30);
        panel = new test_container("panel", 3, 9);
        panel->set_size(80, 40);
        panel->set_position(100, 40);
        inside = new test_item("inside", 4, 21);
        inside->set_size(20, 10);
        inside->set_position(5, 5);
        panel->insert_item(inside);
        window->insert_items({button, panel});
    }

    // The one object the fixture owns; the pointers below are borrowed from its tree.
    std::unique_ptr<test_container> window;
    test_item* button = nullptr;
    test_container* panel = nullptr;
    test_item* inside = nullptr;
};

TEST_F(hit_test, points_find_the_deepest_item_by_the_query)
{
    struct case_ {
        const char* name;
        point at;
        hit_query query;
        const item* expected;
    };
    const hit_query plain{};
    const hit_query recursive{false, true, false};
    const hit_query containers{true, true, false};
    // Right edges are open for the button and for the window's body, so x 60 misses the one and
    // 200 the other, while the bar still answers at 200. Containers only, without recursion,
    // passes over the panel and gives the window itself.
    const case_ cases[] = {
        {"title bar over everything", {20, 16}, plain, window.get()},
        {"plain child", {20, 40}, plain, button},
        {"child's right edge is outside it", {60, 40}, plain, window.get()},
        {"container child, not recursive", {110, 50}, plain, panel},
        {"inside it, recursive", {110, 50}, recursive, inside},
        {"containers only, recursive", {110, 50}, containers, panel},
        {"containers only, not recursive", {110, 50}, hit_query{true, false, false}, window.get()},
        {"right edge below the bar", {200, 50}, plain, nullptr},
        {"right edge on the bar", {200, 10}, plain, window.get()},
        {"outside", {201, 50}, plain, nullptr},
        {"above", {10, -1}, plain, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window->get_item_at(c.at, c.query), c.expected) << c.name;
}

TEST_F(hit_test, invisible_disabled_and_unfocusable_items_do_not_answer)
{
    button->set_visible(false);
    EXPECT_EQ(window->get_item_at({20, 40}, {}), window.get());
    button->set_visible(true);
    button->set_accept_focus(false);
    EXPECT_EQ(window->get_item_at({20, 40}, {false, false, true}), window.get());
    EXPECT_EQ(window->get_item_at({20, 40}, {}), button);
    // With the button and the window both refusing focus, nothing is left to answer a focus query.
    window->set_accept_focus(false);
    EXPECT_EQ(window->get_item_at({20, 40}, {false, false, true}), nullptr);
    EXPECT_EQ(window->get_item_at({20, 10}, {false, false, true}), nullptr) << "nor its bar";
    window->set_accept_focus(true);
    // The button itself is visible and enabled, but a disabled container silences what it holds.
    window->set_enabled(false);
    EXPECT_EQ(window->get_item_at({20, 40}, {}), nullptr);
}

TEST_F(hit_test, scroll_bars_grips_and_drawing_outside)
{
    // Content 300 high in a window of 100 leaves 200 to scroll, so the bar's 0.5 gives the offset
    // 100.
    window->set_content_size({200, 300});
    auto bar = std::make_unique<fake_slider>(invalid_id, 0.5);
    bar->set_size(10, 84);
    bar->set_position(190, 16);
    window->set_scroll_bars(nullptr, std::move(bar));
    window->show_scroll_bars(false, true);
    EXPECT_EQ(window->scroll_offsets(), (point{0, 100}));
    EXPECT_EQ(window->get_item_at({195, 50}, {}), window->get_v_scroll_bar());
    EXPECT_EQ(window->get_item_at({195, 50}, {true, false, false}), window.get()) << "bars are not containers";
    // Scrolled by 100: the button, at 30..50 in the content, lies under window y -70..-50: gone.
    EXPECT_EQ(window->get_item_at({20, 40}, {}), window.get());
    // 130 - 100 = 30 brings the button back under the point.
    button->set_position(10, 130);
    EXPECT_EQ(window->get_item_at({20, 40}, {}), button);

    window->set_resizable(true);
    // The point also lies on the bar, which covers 190..200 by 16..100, so the grip has to win
    // over it.
    EXPECT_EQ(window->get_item_at({190, 95}, {}), window.get()) << "the grip belongs to the window";

    // Hiding the bars must also end the scroll offset of 100, or the item at y 45 to 55 would not
    // be found at y 50 in the last check.
    window->show_scroll_bars(false, false);
    EXPECT_EQ(window->get_item_at({-5, 50}, {}), nullptr);
    window->set_draw_outside(true);
    // 100 - 110 = -10 puts the item at -10..10 in the window, so half of it sticks out on the
    // left. Drawing outside has to be on for both the window and the panel before it answers
    // there.
    inside->set_position(-110, 5);
    EXPECT_EQ(window->get_item_at({-5, 50}, {false, true, false}), nullptr) << "the panel still clips";
    panel->set_draw_outside(true);
    EXPECT_EQ(window->get_item_at({-5, 50}, {false, true, false}), inside);
}

TEST_F(hit_test, a_minimised_container_answers_only_within_its_bar)
{
    window->set_bar_visible(false);
    window->minimize();
    // The button covers this point, but a minimised container ends at its bar, and here the bar is
    // hidden too.
    EXPECT_EQ(window->get_item_at({20, 40}, {}), nullptr);
}

}  // namespace
}  // namespace kelo::wixel
