/*
 * Exercises a list whose rows form a tree through level numbers: folding, inserting, replacing,
 * moving and dropping rows. A test builds a list from name and level pairs, acts on it directly or
 * through a hand-made event or drag, then checks the row order, the selection and the reported
 * events. Events wait in the interface's queue until take() throws them into the shared events_. A
 * test therefore calls take() once to discard what its setup caused and again to read what the
 * step under test reported.
 */
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/sub_list_button.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelo::wixel {
namespace {

using test::expect_list_invariants;
using test::fill;
using test::names;

// A list that takes drops from source 55.
class dropping_list : public list {
public:
    // The id pushed here lets drop() react to source 55. The list's own id 7 comes back as id in
    // its events and as source_id in its drags.
    dropping_list() : list("tree", 7, true, false, true, point{0, 0}) { accepted_drop_ids_.push_back(55); }
};

class list_tree_test : public test::wixel_fixture {
protected:
    // The callback holds the fixture's pointer, so events land in events_ whichever list sent
    // them. The number in each pair is the row's level: {"B", 1} after {"A", 0} makes B a child of
    // A.
    std::unique_ptr<dropping_list> make(const std::vector<std::pair<std::string, std::int32_t>>& rows)
    {
        auto l = std::make_unique<dropping_list>();
        l->set_callback([this](event& e) { events_.push_back(e); });
        fill(*l, rows);
        return l;
    }
    // The queue has to be thrown before the swap, or the newest events would turn up in the next
    // call's result.
    std::vector<event> take()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
    // Parents come before their children and row_count() is read again on each pass, so opening
    // one row at a time without its subtree reaches the deeper levels too.
    static void expand_all(list& l)
    {
        for (std::int32_t r = 0; r < l.row_count(); ++r)
            l.expand(r, false);
    }
    // Hidden rows keep their place among the list's children, so a row's number indexes them
    // directly whatever is folded.
    static bool row_visible(const list& l, std::int32_t r) { return l.get_children()[static_cast<std::size_t>(r)]->visible(); }

    std::vector<event> events_;
};

TEST_F(list_tree_test, collapsed_rows_hide_their_subtree_and_show_the_button)
{
    auto l = make({{"A", 0}, {"B", 1}, {"C", 1}, {"C1", 2}, {"D", 0}});
    expect_list_invariants(*l, "built");
    EXPECT_FALSE(row_visible(*l, 1));
    EXPECT_FALSE(row_visible(*l, 2));
    EXPECT_TRUE(row_visible(*l, 4));
    // The button is the first child of the row's own container. The casts are unchecked, so a
    // change in that order would make the checks below read the wrong object.
    const auto* row_a = static_cast<const container*>(l->get_children()[0]);
    const auto* button = static_cast<const sub_list_button*>(row_a->get_children()[0]);
    EXPECT_TRUE(button->visible());
    EXPECT_TRUE(button->is_collapsed());
    EXPECT_EQ(button->position(), (point{0, 0}));
    // A level 0 row leaves 16 for its button and a level adds 20, so B at level 1 starts at 16 +
    // 20 = 36 although it has nothing to fold.
    EXPECT_EQ(l->get_list_item_at_index(0)->position(), (point{16, 0}));
    EXPECT_EQ(l->get_list_item_at_index(1)->position(), (point{36, 0})) << "a leaf starts its text where a parent would";

    l->expand(0, false);
    EXPECT_TRUE(row_visible(*l, 1));
    EXPECT_TRUE(row_visible(*l, 2));
    EXPECT_FALSE(row_visible(*l, 3)) << "C keeps its own collapsed state";
    EXPECT_FALSE(button->is_collapsed());
    l->expand(2, true);
    EXPECT_TRUE(row_visible(*l, 3));
    expect_list_invariants(*l, "expanded");
}

TEST_F(list_tree_test, collapsing_deselects_hidden_rows_then_reports_19_expanding_reports_only_20)
{
    auto l = make({{"A", 0}, {"B", 1}, {"C", 1}, {"D", 0}});
    l->get_list_item_at_index(0)->set_string_id("sa");
    l->expand(0, false);
    l->set_selected(1);
    take();
    // Folding A hides the selected B, so the lost selection is reported first (13) and the fold
    // after it (19). The 13 in seen[1].type is the sender's type, not the selection event of the
    // same number.
    l->collapse(0, false);
    auto seen = take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event_type, 13);
    EXPECT_EQ(seen[1].event_type, 19);
    EXPECT_EQ(seen[1].type, 13);
    EXPECT_EQ(seen[1].event_name, "A");
    EXPECT_EQ(seen[1].caller_id, 0);
    EXPECT_EQ(seen[1].caller_string_id, "sa");
    EXPECT_EQ(l->get_selected(), -1);
    EXPECT_TRUE(l->get_selection().empty());
    expect_list_invariants(*l, "collapsed");

    // Folding a folded row changes nothing and reports nothing. The expand after it sends 20
    // without a 13, as the selection the collapse took away does not come back.
    l->collapse(0, false);
    EXPECT_TRUE(take().empty()) << "already collapsed";
    l->expand(0, false);
    seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event_type, 20);
}

TEST_F(list_tree_test, a_sub_list_button_click_with_ctrl_works_on_the_whole_subtree)
{
    auto l = make({{"A", 0}, {"B", 1}, {"B1", 2}, {"D", 0}});
    event click;
    click.type = 2;
    click.event_type = 0;
    click.id = 0;
    click.b_value = true;  // it shows collapsed: expand
    click.key_modifiers_state.ctrl = true;
    // Ctrl carries the new state down the subtree. B's own flag tells this apart from a plain
    // expand of A, which would show B but leave it folded and B1 hidden.
    l->on_row_event(click);
    EXPECT_FALSE(l->get_list_item_at_index(1)->is_collapsed());
    EXPECT_TRUE(row_visible(*l, 2));
    // With ctrl still held the collapse reaches B as well as A, so opening A alone afterwards
    // would not bring B1 back.
    click.b_value = false;
    l->on_row_event(click);
    EXPECT_TRUE(l->get_list_item_at_index(1)->is_collapsed());
    EXPECT_FALSE(row_visible(*l, 1));
}

TEST_F(list_tree_test, inserting_under_a_row_goes_to_the_end_of_its_subtree)
{
    auto l = make({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 0}});
    // E gets A's level plus one and lands behind A's subtree of three rows, at index 0 + 3 = 3.
    // The list keeps the very object passed in, which is why e can be asked for its row.
    auto* e = new list_item("E", 9);
    l->insert_item_under(l->get_list_item_at_index(0), e);
    EXPECT_EQ(names(*l), "A0 B1 C2 E1 D0 ");
    EXPECT_EQ(e->get_row_index(), 3);
    auto* f = new list_item("F", 10);
    // This item is never put in a list, so the test keeps owning it. With no such parent to be
    // found, F goes to the end at level 0.
    auto stranger = std::make_unique<list_item>("S", 11);
    l->insert_item_under(stranger.get(), f);
    EXPECT_EQ(names(*l), "A0 B1 C2 E1 D0 F0 ");
    expect_list_invariants(*l, "under");
    // Direct children only: B and E count, while C hangs under B. is_descendant() takes the
    // ancestor first and the row to test second.
    EXPECT_EQ(l->get_children(l->get_list_item_at_index(0)).size(), 2u);
    EXPECT_TRUE(l->is_descendant(l->get_list_item_at_index(0), l->get_list_item_at_index(2)));
    EXPECT_FALSE(l->is_descendant(l->get_list_item_at_index(1), l->get_list_item_at_index(3)));
}

TEST_F(list_tree_test, inserting_before_a_row_puts_it_among_that_rows_siblings)
{
    auto l = make({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 0}});
    l->set_items_selection_mode(list::multiple_selection);
    l->set_multiple_selection({3, 1}, 3);
    auto* f = new list_item("F", 9);
    // F takes D's level 1 and row 3, pushing D to 4. The selection has to follow the rows and not
    // the numbers: {3, 1} becomes {4, 1} in the same order, and the current row goes from 3 to 4.
    l->insert_item_before(l->get_list_item_at_index(3), f);
    EXPECT_EQ(names(*l), "A0 B1 C2 F1 D1 E0 ");
    EXPECT_EQ(l->get_selection(), (std::vector<std::int32_t>{4, 1}));
    EXPECT_EQ(l->get_selected(), 4);
    auto* g = new list_item("G", 10);
    l->insert_item_before(l->get_list_item_at_index(0), g);
    EXPECT_EQ(names(*l), "G0 A0 B1 C2 F1 D1 E0 ");
    auto stranger = std::make_unique<list_item>("S", 11);
    l->insert_item_before(stranger.get(), new list_item("H", 12));
    EXPECT_EQ(names(*l), "G0 A0 B1 C2 F1 D1 E0 H0 ");
    expect_list_invariants(*l, "before");
}

TEST_F(list_tree_test, a_replaced_row_keeps_its_place_fold_and_turn_in_the_selection)
{
    auto l = make({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 0}});
    expand_all(*l);
    // B is folded while D stays open, so the two replacements below have to take over different
    // states.
    l->collapse(1, false);
    l->set_items_selection_mode(list::multiple_selection);
    // Chosen in the order D, A, C: the new B and D take their turns.
    l->set_multiple_selection({3, 0, 2}, 0);
    auto* b = new list_item("b", 20);
    auto* d = new list_item("d", 21);
    // The new items are given no level or fold here; both come from the rows they replace. D was
    // chosen first, so d has to lead get_selected_items() rather than join at the end as a freshly
    // selected row would.
    l->replace_item(l->get_list_item_at_index(1), b);
    l->replace_item(l->get_list_item_at_index(3), d);
    EXPECT_EQ(names(*l), "A0 b1 C2 d1 E0 ");
    EXPECT_TRUE(b->is_collapsed());
    EXPECT_FALSE(d->is_collapsed());
    EXPECT_FALSE(row_visible(*l, 2)) << "C stays hidden under the folded b";
    EXPECT_EQ(l->get_selection(), (std::vector<std::int32_t>{3, 0, 2}));
    EXPECT_EQ(l->get_selected(), 0);
    EXPECT_EQ(l->get_selected_items()[0], d);
    expect_list_invariants(*l, "replaced");
    // An item that is not in the list: the new one goes at the end.
    auto stranger = std::make_unique<list_item>("S", 11);
    l->replace_item(stranger.get(), new list_item("F", 22));
    EXPECT_EQ(names(*l), "A0 b1 C2 d1 E0 F0 ");
}

TEST_F(list_tree_test, insertion_points_between_rows_follow_the_levels)
{
    auto l = make({{"A", 0}, {"B", 1}, {"C", 0}});
    expand_all(*l);
    // Rows 16 high, 2 apart, from y = 2: A 2..18, B 20..36, C 38..54.
    struct case_ {
        std::int32_t y, index;
        bool after;
    };
    const case_ cases[] = {
        {5, 0, false},   // over the first row's top half
        {15, 1, false},  // before B
        {30, 1, true},   // below B's middle: after B, inside A's subtree
        {40, 2, false},  // between B's bottom and C's middle: before C
        {46, 2, true},   // at C's middle and below: after C
        {90, 2, true},
    };
    for (const auto& c : cases) {
        std::int32_t index = -9;
        bool after = false;
        l->get_insert_index_at({10, c.y}, index, after);
        EXPECT_EQ(index, c.index) << c.y;
        EXPECT_EQ(after, c.after) << c.y;
    }
    auto empty = make({});
    // Both start values differ from the expected -1 and false, so the call must write its outputs
    // even when there is no row to point at.
    std::int32_t index = 5;
    bool after = true;
    empty->get_insert_index_at({10, 10}, index, after);
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(after);
}

TEST_F(list_tree_test, moves_and_their_replay_on_a_copy_give_the_same_list)
{
    // A row moves with its subtree, and the levels shift together: with as_child, A behind E goes
    // from 0 to 1 while B and C go from 1 to 2. Without it the moved row takes the target's level,
    // as D does when it goes before B.
    struct case_ {
        const char* what;
        std::vector<std::int32_t> selected;
        std::int32_t target;
        bool after, as_child;
        const char* order;
    };
    const case_ cases[] = {
        {"before a child", {3}, 1, false, false, "A0 D1 B1 C1 E0 "},
        {"after a row", {1}, 3, true, false, "A0 C1 D0 B0 E0 "},
        {"as first child", {3}, 0, true, true, "A0 D1 B1 C1 E0 "},
        {"a subtree after the last row", {0}, 4, true, false, "D0 E0 A0 B1 C1 "},
        {"a subtree one level down", {0}, 4, true, true, "D0 E0 A1 B2 C2 "},
        {"before itself", {1}, 1, false, false, "A0 B1 C1 D0 E0 "},
        // The insertion point counts the target's whole subtree, moving rows too.
        {"two rows after a subtree", {4, 1}, 0, true, false, "A0 C1 D0 B0 E0 "},
    };
    const std::vector<std::pair<std::string, std::int32_t>> rows{{"A", 0}, {"B", 1}, {"C", 1}, {"D", 0}, {"E", 0}};
    for (const auto& c : cases) {
        auto moved = make(rows);
        auto replayed = make(rows);
        // Both lists need the mode, because one case moves two rows and the replay has to end with
        // the same selection.
        for (list* l : {static_cast<list*>(moved.get()), static_cast<list*>(replayed.get())})
            l->set_items_selection_mode(list::multiple_selection);
        moved->set_multiple_selection(c.selected, c.selected.front());
        take();
        // The event is thrown before the move, while its row numbers still fit the list; the copy
        // replays it from that same starting order. move_items() adds no report of its own, hence
        // the single event below.
        moved->throw_value_changed(c.target, c.after, c.as_child);
        moved->move_items(c.target, c.after, c.as_child);
        expect_list_invariants(*moved, c.what);
        EXPECT_EQ(names(*moved), c.order) << c.what;
        const auto seen = take();
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].event_type, 14);
        EXPECT_DOUBLE_EQ(seen[0].a_data, c.target);

        // No selection was ever set on the copy, so the rows to move, the target and both flags
        // have to come out of the event.
        replayed->process_event(seen[0]);
        expect_list_invariants(*replayed, c.what);
        EXPECT_EQ(names(*replayed), names(*moved)) << c.what;
        EXPECT_EQ(replayed->get_selection(), moved->get_selection()) << c.what;
        EXPECT_EQ(replayed->get_selected(), moved->get_selected()) << c.what;
    }
}

TEST_F(list_tree_test, drops_onto_or_into_the_selection_are_refused)
{
    auto l = make({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 0}});
    l->set_items_selection_mode(list::multiple_selection);
    l->set_multiple_selection({1}, 1);
    EXPECT_FALSE(l->can_drop_onto(1)) << "itself";
    EXPECT_FALSE(l->can_drop_onto(2)) << "its descendant";
    EXPECT_TRUE(l->can_drop_onto(0));
    EXPECT_FALSE(l->can_drop_onto(9)) << "no row";
    // Rows 1 and 2 would move as one block. The gap before row 1 is at the block's edge and
    // allowed, while the gap before row 2 lies inside it, between B and C. An index of -1 names no
    // row and is accepted.
    EXPECT_TRUE(l->can_drop_between(1)) << "just before itself";
    EXPECT_FALSE(l->can_drop_between(2));
    EXPECT_TRUE(l->can_drop_between(-1));
}

TEST_F(list_tree_test, a_foreign_drop_on_a_row_reports_10_and_an_unknown_source_nothing)
{
    auto l = make({{"a", 0}, {"b", 0}});
    drag_data d;
    d.source_id = 55;
    d.source_string_id = "src";
    d.item_id = 4;
    d.item_text = "x";
    d.indices = {2};
    d.entry_values = {8};
    // Row 1 spans y 20..36.
    l->drop(d, {10, 25});
    auto seen = take();
    ASSERT_EQ(seen.size(), 1u);
    // The caller fields name the dragged item, i_value and s_value its source, and the two lists
    // its rows and entry values. c_data and s_data tell the row under the pointer, here 1 and "b".
    const event& e = seen[0];
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.event_type, 10);
    EXPECT_EQ(e.id, 7);
    EXPECT_EQ(e.caller_id, 4);
    EXPECT_EQ(e.caller_string_id, "x");
    EXPECT_EQ(e.i_value, 55);
    EXPECT_EQ(e.s_value, "src");
    EXPECT_EQ(e.l_value, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(e.l_value_ids, (std::vector<std::int32_t>{8}));
    EXPECT_DOUBLE_EQ(e.c_data, 1);
    EXPECT_EQ(e.s_data, "b");
    // Both source ids change and the rest of the payload stays, so the silence below is due to the
    // source alone.
    d.source_id = 56;
    d.source_string_id = "other";
    l->drop(d, {10, 25});
    EXPECT_TRUE(take().empty());
}

TEST_F(list_tree_test, a_drag_carries_only_draggable_rows)
{
    auto l = make({{"a", 0}, {"b", 0}, {"c", 0}});
    l->set_items_selection_mode(list::multiple_selection);
    l->get_list_item_at_index(1)->set_draggable(false);
    l->set_multiple_selection({0, 1, 2}, -1);
    l->set_selected(-1);
    l->set_multiple_selection({0, 1, 2}, -1);
    // Row 1 is selected but not draggable, so it drops out of the indices, the entry values and
    // the text alike, and these stay in step: 0 and 2, "a" and "c".
    const drag_data d = l->make_drag_payload();
    EXPECT_EQ(d.source_id, 7);
    EXPECT_EQ(d.item_id, -1);
    EXPECT_EQ(d.indices, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(d.entry_values, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(d.item_text, "a||c");
    EXPECT_EQ(d.drag_icon, 66);
    EXPECT_EQ(d.source_item, l.get());
}

TEST_F(list_tree_test, an_internal_drag_resting_on_a_collapsed_row_opens_it_after_500_ms)
{
    auto l = make({{"A", 0}, {"B", 1}, {"C", 0}});
    l->set_allow_internal_drops(true);
    drag_data d;
    // The drag counts as internal because its source_item is the list itself; no source id is set.
    d.source_item = l.get();
    platform_.now_ms = 1000;
    l->drag_enter(d, {30, 5});
    EXPECT_TRUE(l->is_drop_indicator_shown());
    platform_.now_ms = 1400;
    l->drag_enter(d, {30, 5});
    EXPECT_TRUE(l->get_list_item_at_index(0)->is_collapsed());
    // By now 600 ms have passed since the first call, but the pointer went from x 30 to 31, so the
    // wait begins again at 1600. The call at 2200 is 600 ms past that and opens the row.
    platform_.now_ms = 1600;
    l->drag_enter(d, {31, 5});
    EXPECT_TRUE(l->get_list_item_at_index(0)->is_collapsed()) << "moving restarts the wait";
    platform_.now_ms = 2200;
    l->drag_enter(d, {31, 5});
    EXPECT_FALSE(l->get_list_item_at_index(0)->is_collapsed());
    l->drag_leave();
    EXPECT_FALSE(l->is_drop_indicator_shown());
}

TEST_F(list_tree_test, an_internal_drop_moves_the_selection_and_reports_14_then_13)
{
    auto l = make({{"a", 0}, {"b", 0}, {"c", 0}});
    l->set_allow_internal_drops(true);
    l->set_selected(0);
    take();
    drag_data d;
    d.source_item = l.get();
    // Row c spans y 38..54 with its middle at 46, so 50 means after c, and a goes from row 0 to
    // row 2.
    l->drop(d, {10, 50});  // below the last row's middle
    EXPECT_EQ(names(*l), "b0 c0 a0 ");
    EXPECT_EQ(l->get_selected(), 2);
    // The move is reported before the selection, whose row number 2 makes sense only in the new
    // order.
    const auto seen = take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event_type, 14);
    EXPECT_EQ(seen[1].event_type, 13);
    expect_list_invariants(*l, "dropped");
}

}  // namespace
}  // namespace kelo::wixel
