/*
 * Exercises a container as the owner of a tree of items: inserting, moving, removing and
 * destroying children, and the registry of (id, item) pairs that has to stay right at each level
 * above a change. Most tests build a small nested tree, change it at one level and check the child
 * lists and registries at another. Attached items are deleted by their container, so a test
 * deletes by hand only what it has detached or means to destroy directly. Log captures count
 * refused calls, and the compute_calls counter shows whether a layout ran. The later tests turn to
 * string ids, menu and scroll bars, minimising and the resize grip.
 */
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kelo::wixel {
namespace {

using test::test_container;
using test::test_item;
using container_test = test::wixel_fixture;

// Looks for the exact pair, so an item still listed under an old id counts as not registered under
// its new one. The cast is needed because the key holds a non-const pointer; nothing is changed
// through it.
bool registered(const container& c, std::int32_t id, const item* it)
{
    return c.get_registry().count({id, const_cast<item*>(it)}) == 1;
}

// top > middle > (leaf, deep > grandchild), built bottom up so the subtree
// exists before it is attached.
struct tree {
    // Only top is held by a smart pointer. The raw pointers below are borrowed once the items are
    // attached, and they dangle as soon as a test clears, deletes or destroys what they point to.
    std::unique_ptr<test_container> top = std::make_unique<test_container>("top", 1);
    test_container* middle = new test_container("middle", 2);
    test_item* leaf = new test_item("leaf", 3);
    test_container* deep = new test_container("deep", 4);
    test_item* grandchild = new test_item("grandchild", 5);

    tree()
    {
        // deep already holds the grandchild when it joins middle, and middle holds three
        // descendants when it joins top, so an insertion has to register a whole subtree and not
        // just the item passed in.
        deep->insert_item(grandchild);
        middle->insert_item(leaf);
        middle->insert_item(deep);
        top->insert_item(middle);
    }
};

// ---- construction ----------------------------------------------------------

TEST_F(container_test, construction_sets_the_window_flags_from_fixed_and_visible)
{
    // This container and the next one differ in each flag, so the checks cover the two opposite
    // settings, not the effect of one flag alone. The bar starts 16 high with no width.
    const container movable("m", 1, true, true, false, {5, 6});
    EXPECT_TRUE(movable.is_closable());
    EXPECT_TRUE(movable.is_minimizable());
    EXPECT_EQ(movable.position(), (point{5, 6}));
    EXPECT_EQ(movable.bar_size(), (extent{0, 16}));
    EXPECT_FALSE(movable.is_automatic_color());
    EXPECT_EQ(movable.get_fade(), 1.0f);
    EXPECT_EQ(movable.base_type(), 2);

    const container fixed_hidden("f", 2, false, false, true, {0, 0});
    EXPECT_FALSE(fixed_hidden.is_closable());
    EXPECT_FALSE(fixed_hidden.is_minimizable());
    EXPECT_EQ(fixed_hidden.get_fade(), 0.0f);
    EXPECT_EQ(fixed_hidden.bar_size(), (extent{0, 0})) << "a hidden bar has no size";

    // The capture starts after both constructors, so the single message counted comes from type(),
    // which a plain container answers with 0.
    kelo::test::log_capture logs;
    EXPECT_EQ(movable.type(), 0);
    EXPECT_EQ(logs.count_containing("Call to unimplemented function"), 1);
}

// ---- insert and remove keep every registry right -------------------------------

TEST_F(container_test, an_inserted_subtree_is_registered_in_every_ancestor)
{
    tree t;
    // top and middle are each checked for the three items below middle. The casts give the inner
    // list one element type, as a braced list of mixed pointer types cannot be deduced.
    for (const container* c : {static_cast<const container*>(t.top.get()), static_cast<const container*>(t.middle)})
        for (const item* it : {static_cast<const item*>(t.leaf), static_cast<const item*>(t.deep),
                               static_cast<const item*>(t.grandchild)})
            EXPECT_TRUE(registered(*c, it->get_id(), it)) << c->get_name() << " " << it->get_name();
    EXPECT_TRUE(registered(*t.top, 2, t.middle));
    EXPECT_FALSE(registered(*t.top, 1, t.top.get())) << "a container does not register itself";
    // The four are middle, leaf, deep and grandchild.
    EXPECT_EQ(t.top->get_registry().size(), 4u);
    EXPECT_EQ(t.deep->get_parent(), t.middle);

    // An item added deep down after attaching reaches the top too.
    auto* late = new test_item("late", 6);
    t.deep->insert_item(late);
    EXPECT_TRUE(registered(*t.top, 6, late));

    // Passing false detaches the subtree without deleting it, so from here on the test owns middle
    // and has to delete it at the end. The registry left in middle holds leaf, deep, grandchild
    // and late.
    t.top->remove_item(t.middle, false);
    EXPECT_TRUE(t.top->get_registry().empty());
    EXPECT_EQ(t.middle->get_parent(), nullptr);
    EXPECT_EQ(t.middle->get_registry().size(), 4u) << "the subtree keeps its own registry";
    delete t.middle;
}

// An item is registered if it has a valid id or a non-empty string id. Pairs are distinguished by
// the item as well, so a and b can share id 7.
TEST_F(container_test, registration_depends_on_the_id_and_the_string_id)
{
    test_container top("top", 1);
    auto* a = new test_item("a", 7);
    auto* b = new test_item("b", 7);
    auto* anonymous = new test_item("anonymous", invalid_id);
    auto* named = new test_item("named", invalid_id);
    named->set_string_id("name");
    // The null entry is skipped without stopping the rest: five entries give four children, and
    // three of those (a, b and named) are registered.
    top.insert_items({a, nullptr, b, anonymous, named});
    EXPECT_EQ(top.child_count(), 4u);
    EXPECT_TRUE(registered(top, 7, a));
    EXPECT_TRUE(registered(top, 7, b)) << "equal ids differ by the item";
    EXPECT_TRUE(registered(top, invalid_id, named));
    EXPECT_EQ(top.get_registry().size(), 3u) << "no id and no string id: never registered";
}

TEST_F(container_test, a_null_item_is_reported_and_changes_nothing)
{
    test_container top("top", 1);
    kelo::test::log_capture logs;
    // Read before the calls, so that an insertion refused for a null item can be shown to cause no
    // layout either. Each of the two overloads reports once.
    const int relayouts = top.compute_calls;
    top.insert_item(nullptr);
    top.insert_item(0, nullptr);
    EXPECT_EQ(logs.count_containing("item != 0"), 2);
    EXPECT_EQ(top.child_count(), 0u);
    EXPECT_EQ(top.compute_calls, relayouts);
}

TEST_F(container_test, a_container_is_not_inserted_into_itself_or_its_descendants)
{
    tree t;
    // Both registries are copied by value, because a reference would follow the changes made below
    // and the size comparison would prove nothing.
    const container::registry top_ids = t.top->get_registry();
    const container::registry deep_ids = t.deep->get_registry();
    kelo::test::log_capture logs;
    // Each of these four attempts would close the tree into a ring in which a container is its own
    // ancestor. The list insertion refuses only middle and still takes the new item, which
    // explains the one extra pair expected in top and in deep.
    t.middle->insert_item(t.middle);
    t.deep->insert_item(0, t.middle);
    t.deep->insert_item(t.top.get());
    t.deep->insert_items({t.middle, new test_item("kept", 6)});
    EXPECT_EQ(logs.count_containing("cannot be inserted into itself or into one of its descendants"), 4);
    EXPECT_EQ(t.middle->get_parent(), t.top.get());
    EXPECT_EQ(t.top->get_parent(), nullptr);
    EXPECT_EQ(t.middle->child_count(), 2u);
    ASSERT_EQ(t.deep->child_count(), 2u) << "the grandchild and the item that could be inserted";
    EXPECT_EQ(t.deep->get_children()[0], t.grandchild);
    EXPECT_EQ(t.top->get_registry().size(), top_ids.size() + 1);
    EXPECT_EQ(t.deep->get_registry().size(), deep_ids.size() + 1);

    auto menu = make_shared_item<test_container>("menu", 20);
    // The same rule holds for the menu slot: the refused call leaves both the menu and the parent
    // unset.
    menu->set_menu(menu);
    EXPECT_EQ(logs.count_containing("a menu bar cannot be the container itself"), 1);
    EXPECT_EQ(menu->get_menu(), nullptr);
    EXPECT_EQ(menu->get_parent(), nullptr);
}

TEST_F(container_test, insert_at_an_index_places_the_child_before_it_or_appends)
{
    test_container top("top", 1);
    auto* a = new test_item("a", 1);
    auto* b = new test_item("b", 2);
    auto* c = new test_item("c", 3);
    auto* d = new test_item("d", 4);
    // The list grows from a to b, a; index 5 is past those two children, so c is appended, and -1
    // appends d in the same way.
    top.insert_item(a);
    top.insert_item(0, b);
    top.insert_item(5, c);
    top.insert_item(-1, d);
    EXPECT_EQ(top.get_children(), (std::vector<item*>{b, a, c, d}));
}

TEST_F(container_test, moving_an_item_to_another_container_unregisters_it_from_the_old_tree)
{
    tree t;
    test_container other("other", 9);
    // Inserting an item that already has a parent moves it, with no separate removal. It has to
    // leave the old tree completely, since two containers holding it would both delete it.
    other.insert_item(t.grandchild);
    EXPECT_EQ(t.grandchild->get_parent(), &other);
    EXPECT_EQ(t.deep->child_count(), 0u);
    for (const container* c : {static_cast<const container*>(t.top.get()), static_cast<const container*>(t.middle),
                               static_cast<const container*>(t.deep)})
        EXPECT_FALSE(registered(*c, 5, t.grandchild)) << c->get_name();
    EXPECT_TRUE(registered(other, 5, t.grandchild));
}

TEST_F(container_test, removing_ranges_and_lists_of_children)
{
    // Each case starts from four children named 0 to 3. left lists the names expected to remain,
    // and relaid_out tells whether the removal should trigger a layout.
    struct case_ {
        const char* name;
        std::function<void(container&)> remove;
        std::vector<std::string> left;
        bool relaid_out;
    };
    // Ranges are cut to what exists: starting at 2 with a count of 10 removes only children 2 and
    // 3. A start outside the list or a count of 0 removes nothing and causes no layout. In a list
    // of indices, one out of range such as 7 is ignored while 2 and 0 still take effect.
    const std::vector<case_> cases = {
        {"count past the end", [](container& c) { c.remove_item_at(2, 10); }, {"0", "1"}, true},
        {"index at the end", [](container& c) { c.remove_item_at(4, 1); }, {"0", "1", "2", "3"}, false},
        {"negative index", [](container& c) { c.remove_item_at(-1, 2); }, {"0", "1", "2", "3"}, false},
        {"empty range", [](container& c) { c.remove_item_at(1, 0); }, {"0", "1", "2", "3"}, false},
        {"one by index", [](container& c) { c.remove_item_at(1, true); }, {"0", "2", "3"}, true},
        {"one out of range", [](container& c) { c.remove_item_at(9, true); }, {"0", "1", "2", "3"}, false},
        {"indices 2 and 0", [](container& c) { c.remove_items(std::vector<std::int32_t>{2, 0, 7}, true); },
         {"1", "3"}, true},
        {"items twice", [](container& c) {
             // With deletion on, the second entry points to an item that is already gone, so it
             // has to be passed over without being touched.
             item* first = c.get_item_at_index(0);
             c.remove_items(std::vector<item*>{first, first}, true);
         }, {"1", "2", "3"}, true},
    };
    for (const auto& c : cases) {
        test_container top("top", 100);
        for (int i = 0; i < 4; ++i)
            top.insert_item(new test_item(std::to_string(i), i + 1));
        // Read after the four insertions, so only layouts caused by the removal count.
        const int relayouts = top.compute_calls;
        c.remove(top);
        std::vector<std::string> left;
        for (const item* child : top.get_children())
            left.push_back(child->get_name());
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(top.get_registry().size(), c.left.size()) << c.name;
        EXPECT_EQ(top.compute_calls > relayouts, c.relaid_out) << c.name;
    }
}

TEST_F(container_test, removing_without_deleting_hands_the_child_back)
{
    test_container top("top", 1);
    auto* child = new test_item("c", 2);
    top.insert_item(child);
    // The weak pointer expires when the item is destroyed, so a test can ask whether the item
    // still exists without touching freed memory.
    const std::weak_ptr<const void> life = child->lifetime();
    top.remove_item(child, false);
    EXPECT_FALSE(life.expired());
    EXPECT_EQ(child->get_parent(), nullptr);
    const int relayouts = top.compute_calls;
    top.remove_item(child, false);
    EXPECT_EQ(top.compute_calls, relayouts + 1) << "not a child: nothing removed, still laid out";
    delete child;
}

TEST_F(container_test, clear_and_destruction_delete_every_child_and_empty_the_registries)
{
    tree t;
    // The lifetimes are taken before clearing, because t.leaf and t.grandchild must not be used
    // afterwards.
    const std::weak_ptr<const void> leaf = t.leaf->lifetime();
    const std::weak_ptr<const void> grandchild = t.grandchild->lifetime();
    const int relayouts = t.middle->compute_calls;
    // The argument decides about the layout only: false deletes the children silently, while true
    // runs one layout even though nothing is left to delete.
    t.middle->clear(false);
    EXPECT_TRUE(leaf.expired());
    EXPECT_TRUE(grandchild.expired());
    EXPECT_TRUE(t.top->get_registry().size() == 1 && registered(*t.top, 2, t.middle));
    EXPECT_EQ(t.middle->compute_calls, relayouts);
    t.middle->clear(true);
    EXPECT_EQ(t.middle->compute_calls, relayouts + 1);

    tree u;
    const std::weak_ptr<const void> deep = u.deep->lifetime();
    delete u.middle;  // a nested container deleted directly leaves its parent sound
    EXPECT_TRUE(deep.expired());
    EXPECT_EQ(u.top->child_count(), 0u);
    EXPECT_TRUE(u.top->get_registry().empty());
}

TEST_F(container_test, deleting_a_child_directly_removes_it_from_its_parent)
{
    tree t;
    // The item has to take itself out of deep while it is destroyed, or the tree would delete it a
    // second time at the end of the test.
    delete t.grandchild;
    EXPECT_EQ(t.deep->child_count(), 0u);
    for (container* c : {static_cast<container*>(t.top.get()), static_cast<container*>(t.middle)})
        EXPECT_EQ(c->get_item(5, 0), nullptr) << c->get_name();
}

// ---- the registry follows id changes ------------------------------------------

TEST_F(container_test, changing_an_id_in_a_tree_leaves_no_stale_pair)
{
    tree t;
    // A new id has to replace the pair (5, grandchild) in deep, middle and top alike.
    t.grandchild->set_id(50);
    EXPECT_EQ(t.top->get_item(5, 0), nullptr);
    EXPECT_EQ(t.top->get_item(50, 0), t.grandchild);
    EXPECT_EQ(t.deep->get_item(50, 0), t.grandchild);

    // The string id comes first, so the item still has a key when its numeric id becomes invalid.
    // Removing the string id then takes away the last key, and setting id 30 registers the item
    // again, as it never left the tree.
    t.leaf->set_string_id("leaf");
    t.leaf->set_id(invalid_id);
    EXPECT_EQ(t.top->get_item(invalid_id, "leaf", 0), t.leaf) << "still registered by its string id";
    t.leaf->set_string_id("");
    EXPECT_FALSE(registered(*t.top, invalid_id, t.leaf)) << "no id and no string id: unregistered";
    t.leaf->set_id(30);
    EXPECT_EQ(t.top->get_item(30, 0), t.leaf);

    // Once deleted, nothing finds the item under any of its keys.
    delete t.grandchild;
    delete t.leaf;
    // These are the ids the two deleted items have held: 3 and 30 for leaf, 5 and 50 for
    // grandchild.
    for (const std::int32_t id : {3, 5, 30, 50})
        EXPECT_EQ(t.top->get_item(id, 0), nullptr) << id;
    EXPECT_EQ(t.top->get_registry().size(), 2u);  // middle and deep
}

TEST_F(container_test, string_ids_set_on_a_tree_keep_the_registries_in_step)
{
    tree t;
    // Without an id or a string id the leaf drops out of the registries. The string id passed down
    // from middle has to bring it back, and the lookup through top shows that it does.
    t.leaf->set_id(invalid_id);
    t.middle->set_string_id("panel", true, true);
    EXPECT_EQ(t.leaf->get_string_id(), "panel");
    EXPECT_EQ(t.grandchild->get_string_id(), "panel");
    EXPECT_EQ(t.top->get_item(invalid_id, "panel", 0), t.leaf);
    EXPECT_EQ(t.top->get_item(5, "panel", 0), t.grandchild);
}

TEST_F(container_test, set_string_id_without_overwrite_fills_only_empty_ids)
{
    tree t;
    t.leaf->set_string_id("own");
    // The second argument carries the string id down the tree and the third allows overwriting.
    // Here middle and grandchild are empty and take "m", while leaf keeps its own.
    t.middle->set_string_id("m", true, false);
    EXPECT_EQ(t.middle->get_string_id(), "m");
    EXPECT_EQ(t.leaf->get_string_id(), "own");
    EXPECT_EQ(t.grandchild->get_string_id(), "m");

    t.middle->set_string_id("again", true, false);
    EXPECT_EQ(t.middle->get_string_id(), "m") << "a set string id stops everything";
    EXPECT_EQ(t.deep->get_string_id(), "m");

    t.middle->set_string_id("forced", false, true);
    EXPECT_EQ(t.middle->get_string_id(), "forced");
    EXPECT_EQ(t.deep->get_string_id(), "m") << "not recursive";
}

TEST_F(container_test, alternate_mode_reaches_the_whole_tree)
{
    tree t;
    // Set on the root alone; the root and its four descendants must all report the change.
    t.top->set_alternate_mode(false, false);
    for (const item* it : {static_cast<const item*>(t.top.get()), static_cast<const item*>(t.middle),
                           static_cast<const item*>(t.leaf), static_cast<const item*>(t.deep),
                           static_cast<const item*>(t.grandchild)})
        EXPECT_FALSE(it->is_alternate_mode()) << it->get_name();
}

TEST_F(container_test, menu_bar_and_scroll_bars_name_the_container_but_are_not_registered)
{
    test_container top("top", 1);
    auto menu = make_shared_item<test_container>("menu", 20);
    top.set_menu(menu);
    EXPECT_EQ(menu->get_parent(), &top);
    top.set_scroll_bars(std::make_unique<test::fake_slider>(21, 0.0), nullptr);
    EXPECT_EQ(top.get_h_scroll_bar()->get_parent(), &top);

    // For an ordinary child an id change updates the registries above it. These two also have a
    // parent, yet their changes must not put them into its registry.
    menu->set_string_id("menu", true, true);
    top.get_h_scroll_bar()->set_id(22);
    EXPECT_TRUE(top.get_registry().empty());
    EXPECT_EQ(top.child_count(), 0u);

    // The local shared pointer keeps the menu alive after its release, so its parent pointer can
    // still be checked.
    top.set_menu(nullptr);
    EXPECT_EQ(menu->get_parent(), nullptr) << "a released menu bar does not point at its old container";
}

TEST_F(container_test, a_hidden_container_fades_out_and_a_minimised_one_reports_its_bar)
{
    test_container box("box", 1, 101, true);
    box.set_auto_resize(false);
    box.set_size(200, 100);
    box.hide();
    EXPECT_FALSE(box.visible());
    EXPECT_EQ(box.get_fade(), 0.0f);
    box.show();
    box.minimize();
    EXPECT_EQ(box.size(), (extent{200, 16})) << "the layout gives the title bar the container's width";
    // Withdrawing the permission to minimise also restores a minimised container, and the full 200
    // by 100 size returns because minimising did not overwrite it.
    box.set_minimizable(false);
    EXPECT_FALSE(box.is_minimized());
    EXPECT_EQ(box.size(), (extent{200, 100}));
}

TEST_F(container_test, resize_grip_covers_the_chosen_corner_inclusively)
{
    test_container box("box", 1);
    box.set_size(100, 50);
    box.set_resizable(true);
    struct case_ {
        std::int32_t corner;
        point inside;
        point outside;
    };
    // The grip reaches 16 units in from the corner, edges included. In a box of 100 by 50, corner
    // 10 covers x from 84 to 100 and y from 34 to 50, so (84, 34) is inside and (83, 34) is not.
    const case_ cases[] = {
        {10, {84, 34}, {83, 34}}, {10, {100, 50}, {100, 33}}, {8, {0, 50}, {17, 40}},
        {2, {16, 16}, {16, 17}},  {4, {84, 0}, {83, 0}},
    };
    for (const auto& c : cases) {
        box.resize_corner_ = c.corner;
        EXPECT_TRUE(box.is_in_resize_grip(c.inside)) << c.corner;
        EXPECT_FALSE(box.is_in_resize_grip(c.outside)) << c.corner;
    }
    // A corner value other than the four above gives no grip at (0, 0), and a container that
    // cannot be resized has none even at a point that was inside before.
    box.resize_corner_ = 3;
    EXPECT_FALSE(box.is_in_resize_grip({0, 0}));
    box.resize_corner_ = 10;
    box.set_resizable(false);
    EXPECT_FALSE(box.is_in_resize_grip({100, 50}));
}

}  // namespace
}  // namespace kelo::wixel
