/*
 * Drives a list through its public calls and through mouse, key, row and replayed events, and
 * checks that rows, indices, selection, anchor and widths stay in step. Many tests start from five
 * flat rows and call expect_list_invariants after a change. Thrown events wait in the interface
 * and reach events_ only through take(), so a test that counts them first drains what its own
 * set-up threw. Click state is shared through the static list::clicks(), which is reset before
 * each test. The last group writes and reads layout blocks, alone and inside a window.
 */
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace kelo::wixel {
namespace {

using test::expect_list_invariants;
using test::fill;
using test::names;

// Holds one list with id 7 and the label "rows", and collects copies of the events it throws.
// Tests reach the interface through ui() and the held modifier keys through platform_.
class list_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        l_ = std::make_unique<list>("rows", 7, true, false, true, point{0, 0});
        l_->set_callback([this](event& e) { events_.push_back(e); });
        // The click state belongs to no single list, so a press or drag left over from an earlier
        // test would otherwise change how the first click here is handled.
        list::clicks() = {};
    }
    void TearDown() override
    {
        // The list is destroyed while the base fixture still stands, in the reverse order of
        // SetUp.
        l_.reset();
        wixel_fixture::TearDown();
    }
    // The custom ids follow the row order, a = 0 up to e = 4, so an index and an id are the same
    // number in tests that start from these rows.
    void five() { fill(*l_, {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}}); }
    // Delivers the waiting events to the callback and empties events_, so each call returns only
    // what was thrown since the last one. Calling it for its effect alone discards the events of a
    // set-up step.
    std::vector<event> take()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
    // A mouse action on row r, which the interface has given the focus.
    bool click(std::int32_t r, std::int32_t state, std::int32_t button = 0, bool ctrl = false, bool shift = false)
    {
        // The list learns which row was hit from the interface's focus item, not from a position,
        // and none is set here. The accessor returns a reference, so the focus is assigned
        // directly.
        wixel_interface::state_access::focus_item(ui()) = l_->get_list_item_at_index(r);
        mouse_state m;
        m.state = state;
        m.button = button;
        m.control = ctrl;
        m.shift = shift;
        return l_->mouse_event(m);
    }
    // Both halves are needed for a settled selection: on a draggable row that is already selected,
    // the press alone leaves the selection as it was.
    void press_release(std::int32_t r, std::int32_t button = 0, bool ctrl = false, bool shift = false)
    {
        click(r, mouse_state::pressed, button, ctrl, shift);
        click(r, mouse_state::released, button, ctrl, shift);
    }

    std::unique_ptr<list> l_;
    std::vector<event> events_;
};

// ---- rows and indices ------------------------------------------------------

TEST_F(list_test, rows_hold_a_hidden_button_and_the_entry_with_the_lists_callback)
{
    five();
    expect_list_invariants(*l_, "five rows");
    EXPECT_EQ(l_->type(), 13);
    // A row is a container around the entry and takes the entry's name. Child 0 is the button,
    // hidden while the row has no children to unfold, and child 1 is the entry itself.
    const auto* row = static_cast<const container*>(l_->get_children()[2]);
    EXPECT_EQ(row->type(), 9);
    EXPECT_EQ(row->get_name(), "c");
    ASSERT_EQ(row->child_count(), 2u);
    EXPECT_EQ(row->get_children()[0]->type(), 2);
    EXPECT_FALSE(row->get_children()[0]->visible());
    EXPECT_EQ(row->get_children()[1], l_->get_list_item_at_index(2));
    EXPECT_EQ(l_->get_item_by_custom_id(3)->get_name(), "d");
    EXPECT_EQ(l_->get_item_by_custom_id(99), nullptr);
    EXPECT_EQ(l_->get_list_item_at_index(5), nullptr);
    EXPECT_EQ(l_->get_list_item_at_index(-1), nullptr);
}

TEST_F(list_test, inserting_shifts_the_selection_and_an_index_past_the_end_appends)
{
    five();
    l_->set_items_selection_mode(list::multiple_selection);
    // Inserting at 2 moves every selected index from 2 on up by one: {1, 2, 4} becomes {1, 3, 5}.
    // The current row and the anchor go from 2 to 3, so the same entries stay selected.
    l_->set_multiple_selection({1, 2, 4}, 2);
    l_->insert_item_at(new list_item("new", 50), 2, 0);
    expect_list_invariants(*l_, "at 2 of 5");
    EXPECT_EQ(names(*l_), "a0 b0 new0 c0 d0 e0 ");
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{1, 3, 5}));
    EXPECT_EQ(l_->get_selected(), 3);
    EXPECT_EQ(l_->get_anchor(), 3);

    auto* late = new list_item("late", 51);
    // Six rows exist by now, so index 9 is cut to 6 and the entry goes last. No selected row lies
    // at or after it, and the selection stays.
    l_->insert_item_at(late, 9, 0);
    expect_list_invariants(*l_, "at 9 of 6");
    EXPECT_EQ(late->get_row_index(), 6);
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{1, 3, 5}));

    // Nothing for a null item or a negative index.
    l_->insert_item_at(nullptr, 0, 0);
    // A refused entry is not taken over by the list, so the test keeps ownership and frees it. The
    // count stays at 7: five rows, "new" and "late".
    auto refused = std::make_unique<list_item>("refused", 52);
    l_->insert_item_at(refused.get(), -1, 0);
    EXPECT_EQ(l_->row_count(), 7);
}

TEST_F(list_test, removing_rows_keeps_selection_and_indices_in_step)
{
    struct case_ {
        const char* what;
        std::int32_t selected, removed, selected_after;
    };
    // Removing row 1 above the selected row 3 moves the selection to 2, and removing row 3 below
    // row 1 leaves it alone. Removing the selected row clears both the current row and the anchor
    // to -1 and picks no neighbour.
    const case_ cases[] = {
        {"the selected row", 2, 2, -1},
        {"a row above", 3, 1, 2},
        {"a row below", 1, 3, 1},
    };
    for (const auto& c : cases) {
        l_->clear();
        five();
        l_->set_selected(c.selected);
        l_->remove_item(l_->get_list_item_at_index(c.removed));
        expect_list_invariants(*l_, c.what);
        EXPECT_EQ(l_->row_count(), 4) << c.what;
        EXPECT_EQ(l_->get_selected(), c.selected_after) << c.what;
        EXPECT_EQ(l_->get_anchor(), c.selected_after) << c.what;
    }
    // An item that is not in the list changes nothing.
    auto stranger = std::make_unique<list_item>("x", 9);
    l_->remove_item(stranger.get());
    l_->remove_item(nullptr);
    EXPECT_EQ(l_->row_count(), 4);
}

TEST_F(list_test, removing_a_row_takes_its_whole_subtree)
{
    // A subtree runs until the next row of the same or a lower level. Removing A takes rows 0 to
    // 3, and E moves from 4 to 0. Of the selection {2, 4}, C disappears with its parent and E
    // remains as {0}; the deepest level falls from 2 to 0.
    fill(*l_, {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 0}});
    l_->set_items_selection_mode(list::multiple_selection);
    l_->set_multiple_selection({2, 4}, 4);
    l_->remove_item(l_->get_list_item_at_index(0));
    expect_list_invariants(*l_, "subtree gone");
    EXPECT_EQ(names(*l_), "E0 ");
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(l_->get_selected(), 0);
    EXPECT_EQ(l_->get_max_level(), 0);
}

TEST_F(list_test, clear_forgets_everything_and_takes_the_inner_width)
{
    five();
    l_->set_selected(3);
    l_->set_size(300, 200);
    l_->clear();
    expect_list_invariants(*l_, "cleared");
    EXPECT_EQ(l_->row_count(), 0);
    EXPECT_EQ(l_->get_selected(), -1);
    // The inner width is 4 less than the 300 set above, and without rows it stands in as the
    // widest entry.
    EXPECT_EQ(l_->get_max_item_width(), 296);
}

// ---- selection -------------------------------------------------------------

TEST_F(list_test, selection_modes_decide_what_set_selected_does)
{
    five();
    l_->set_selected(2);
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{2}));
    l_->set_selected(-1);
    EXPECT_TRUE(l_->get_selection().empty());
    EXPECT_EQ(l_->get_selected(), -1);
    // The list has five rows, so 17 names none of them and nothing becomes selected.
    l_->set_selected(17);
    EXPECT_EQ(l_->get_selected(), -1);
    expect_list_invariants(*l_, "mode 1");

    l_->set_selected(1);
    // Changing the mode also acts on what is already selected: row 1 is dropped at once, not at
    // the next click.
    l_->set_items_selection_mode(list::no_selection);
    EXPECT_EQ(l_->get_selected(), -1);
    EXPECT_TRUE(l_->get_selection().empty());
    l_->set_selected(3);
    EXPECT_EQ(l_->get_selected(), -1) << "mode 0 selects nothing";
    expect_list_invariants(*l_, "mode 0");

    l_->set_items_selection_mode(list::multiple_selection);
    // The current row may be -1 while the selection is not empty, so code that reads one must not
    // infer the other.
    l_->set_multiple_selection({4, 4, 7}, -1);
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{4, 4})) << "duplicates stay, 7 is no row";
    EXPECT_EQ(l_->get_selected(), -1);
    l_->set_multiple_selection({0, 3}, 3);
    EXPECT_EQ(l_->get_selected(), 3);
    // Going back to single selection keeps only the current row: {0, 3} with 3 current becomes
    // {3}.
    l_->set_items_selection_mode(list::single_selection);
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{3}));
    expect_list_invariants(*l_, "back to mode 1");
}

TEST_F(list_test, the_selection_event_carries_the_current_row_and_the_whole_selection)
{
    five();
    l_->get_list_item_at_index(1)->set_string_id("sb");
    l_->set_items_selection_mode(list::multiple_selection);
    // The order given is the order kept: l_value lists 3 before 1, and s_data joins the labels in
    // that order as "d|b". The current row 1 supplies i_value, the names and the caller ids.
    // l_value holds row indices and l_value_ids custom ids, which are equal here only because of
    // how the rows were filled.
    l_->set_multiple_selection({3, 1}, 1);
    l_->throw_selection_event(13);
    auto seen = take();
    ASSERT_EQ(seen.size(), 1u);
    const event& e = seen[0];
    EXPECT_EQ(e.type, 13);
    EXPECT_EQ(e.event_type, 13);
    EXPECT_EQ(e.id, 7);
    EXPECT_EQ(e.event_name, "b");
    EXPECT_EQ(e.caller_id, 1);
    EXPECT_EQ(e.caller_string_id, "sb");
    EXPECT_EQ(e.i_value, 1);
    EXPECT_EQ(e.s_value, "b");
    EXPECT_EQ(e.l_value, (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(e.l_value_ids, (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(e.s_data, "d|b");

    l_->set_multiple_selection({}, 0);
    l_->set_selected(-1);
    // The event is thrown even with nothing selected. The row and the caller id are then -1, and
    // the list's label takes the place of the row's name.
    l_->throw_selection_event(13);
    seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].i_value, -1);
    EXPECT_EQ(seen[0].caller_id, -1);
    EXPECT_EQ(seen[0].event_name, "rows") << "the list's own label";
}

// ---- mouse -----------------------------------------------------------------

TEST_F(list_test, clicks_in_multiple_selection)
{
    struct step {
        std::int32_t row, button;
        bool ctrl, shift;
    };
    struct case_ {
        const char* what;
        std::vector<step> steps;
        std::vector<std::int32_t> selection;
        std::int32_t selected;
    };
    // When ctrl removes row 1 from {1, 3}, row 1 still becomes the current row although it is no
    // longer selected: the selection is {3} and the current row is 1. A right click keeps a
    // selection that contains the row, so an action can apply to all of it. Row 0 has no
    // descendants in a flat list, so the middle button selects it alone.
    const case_ cases[] = {
        {"plain", {{2, 0, false, false}}, {2}, 2},
        {"ctrl adds", {{1, 0, false, false}, {3, 0, true, false}}, {1, 3}, 3},
        {"ctrl removes", {{1, 0, false, false}, {3, 0, true, false}, {1, 0, true, false}}, {3}, 1},
        {"shift from the anchor", {{1, 0, false, false}, {3, 0, false, true}}, {1, 2, 3}, 3},
        {"shift without anchor from row 0", {{3, 0, false, true}}, {0, 1, 2, 3}, 3},
        {"right click on a selected row keeps the selection",
         {{1, 0, false, false}, {3, 0, true, false}, {1, 2, false, false}},
         {1, 3},
         1},
        {"right click on another row selects it alone", {{1, 0, false, false}, {2, 2, false, false}}, {2}, 2},
        {"middle selects the row and its visible descendants", {{0, 1, false, false}}, {0}, 0},
    };
    for (const auto& c : cases) {
        // Clearing also drops the anchor, which the case without an anchor relies on; otherwise
        // its range would start at a row left from the case before.
        l_->clear();
        five();
        l_->set_items_selection_mode(list::multiple_selection);
        for (const step& s : c.steps)
            press_release(s.row, s.button, s.ctrl, s.shift);
        expect_list_invariants(*l_, c.what);
        EXPECT_EQ(l_->get_selection(), c.selection) << c.what;
        EXPECT_EQ(l_->get_selected(), c.selected) << c.what;
        // Every event a click throws must be a selection event. Reading them also empties the
        // queue for the next case.
        for (const event& e : take())
            EXPECT_EQ(e.event_type, 13) << c.what;
    }
}

TEST_F(list_test, pressing_a_selected_draggable_row_waits_for_the_release)
{
    five();
    l_->set_items_selection_mode(list::multiple_selection);
    l_->set_items_draggable(true);
    l_->set_multiple_selection({1, 2, 3}, 3);
    // Drops whatever the set-up threw, so the empty check after the press speaks of the press
    // alone.
    take();
    // The press on row 2 moves the current row at once but leaves {1, 2, 3} selected, since it may
    // be the start of a drag of all three. With no drag in between, the release narrows the
    // selection to {2} and throws the one event.
    EXPECT_TRUE(click(2, mouse_state::pressed));
    EXPECT_EQ(l_->get_selected(), 2);
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{1, 2, 3})) << "deferred";
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(click(2, mouse_state::released));
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{2})) << "settled on release";
    EXPECT_EQ(take().size(), 1u);

    // A drag in between keeps the whole selection for the drag.
    l_->set_multiple_selection({1, 2, 3}, 3);
    click(2, mouse_state::pressed);
    wixel_interface::state_access::focus_item(ui()) = l_->get_list_item_at_index(2);
    // Built by hand because click() sets no positions. The pointer has moved from y = 10 to y =
    // 14, and these 4 pixels are enough to start the drag, which takes the three selected rows
    // with it.
    mouse_state move;
    move.state = mouse_state::dragged;
    move.down_position = {10, 10};
    move.position = {10, 14};
    EXPECT_FALSE(l_->mouse_event(move));
    EXPECT_TRUE(list::clicks().dragging);
    EXPECT_TRUE(ui().is_drag_in_progress());
    EXPECT_EQ(ui().get_drag().indices, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(ui().get_drag().drag_icon, 66);
    // The dragging mark set by the move tells this release not to narrow the selection to row 2.
    click(2, mouse_state::released);
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{1, 2, 3}));
    expect_list_invariants(*l_, "after the drag");
}

TEST_F(list_test, a_drag_started_while_another_runs_leaves_the_running_one_and_settles_nothing)
{
    five();
    l_->set_items_selection_mode(list::multiple_selection);
    l_->set_items_draggable(true);
    drag_data running;
    running.indices = {9};
    // The interface holds one drag at a time. The index 9 marks this one, so the check below can
    // tell whether the second drag replaced it.
    ASSERT_TRUE(ui().create_drag(running));
    l_->set_multiple_selection({1, 2, 3}, 3);
    click(2, mouse_state::pressed);
    wixel_interface::state_access::focus_item(ui()) = l_->get_list_item_at_index(2);
    mouse_state move;
    move.state = mouse_state::dragged;
    move.down_position = {10, 10};
    move.position = {10, 14};
    l_->mouse_event(move);
    // The mark is set even though the interface refuses the drag, and so the release that follows
    // still leaves all three rows selected.
    EXPECT_TRUE(list::clicks().dragging);
    EXPECT_EQ(ui().get_drag().indices, (std::vector<std::int32_t>{9})) << "the interface refused the second";
    click(2, mouse_state::released);
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(list_test, single_mode_selects_on_press_and_double_click_throws_5)
{
    five();
    // Rows are not draggable here, so the selection changes on the press and needs no release. The
    // double click throws only its own event, as row 3 is selected already.
    EXPECT_TRUE(click(3, mouse_state::pressed));
    EXPECT_EQ(l_->get_selected(), 3);
    EXPECT_TRUE(click(3, mouse_state::double_click));
    const auto seen = take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event_type, 13);
    EXPECT_EQ(seen[1].event_type, 5);
    EXPECT_EQ(seen[1].i_value, 3);
    // Without a focused row a press is taken and changes nothing.
    wixel_interface::state_access::focus_item(ui()) = nullptr;
    mouse_state m;
    m.state = mouse_state::pressed;
    EXPECT_TRUE(l_->mouse_event(m));
    EXPECT_EQ(l_->get_selected(), 3);
    // The list takes a press even with no row focused, but leaves a wheel turn to others by
    // returning false.
    m.state = mouse_state::wheel_away;
    EXPECT_FALSE(l_->mouse_event(m));
}

// ---- keys ------------------------------------------------------------------

TEST_F(list_test, arrow_keys_walk_the_visible_rows)
{
    five();
    l_->get_list_item_at_index(2)->set_visible(false);
    // Lays the rows out again after one was hidden directly on its entry.
    l_->compute_size();
    struct case_ {
        std::int32_t from, key, to;
    };
    // Key 40 goes down and 38 goes up. At either end the key is still taken, so it returns true,
    // but nothing moves.
    const case_ cases[] = {
        {-1, 40, 1},  // nothing selected: row 0 is passed over
        {1, 40, 3},   // the hidden row 2 is skipped
        {3, 38, 1},
        {0, 38, 0},   // nothing above: consumed, unchanged
        {4, 40, 4},
    };
    for (const auto& c : cases) {
        l_->set_selected(c.from);
        take();
        EXPECT_TRUE(l_->key_event(c.key, 1)) << c.from;
        EXPECT_EQ(l_->get_selected(), c.to) << c.from << " key " << c.key;
        const auto seen = take();
        // An event is thrown only when the current row really changes. The focus then moves to the
        // new row together with the selection.
        EXPECT_EQ(seen.size(), c.from == c.to ? 0u : 1u);
        if (c.from != c.to) {
            EXPECT_EQ(ui().get_focus_item(), l_->get_list_item_at_index(c.to));
        }
    }
    EXPECT_FALSE(l_->key_event(40, 3)) << "a release is not handled";
    platform_.keys.shift = true;
    EXPECT_FALSE(l_->key_event(40, 1)) << "modifiers: not the list's";
    // The held keys stay set until cleared, and shift would otherwise still be down for the ctrl
    // check below.
    platform_.keys = {};

    l_->set_items_selection_mode(list::multiple_selection);
    platform_.keys.ctrl = true;
    // Key 65 with ctrl selects four of the five rows, because row 2 was hidden above.
    EXPECT_TRUE(l_->key_event(65, 1));
    EXPECT_EQ(l_->get_selection().size(), 4u) << "every visible row";
    expect_list_invariants(*l_, "ctrl a");
}

// The focused entry is deleted while the interface, or an open menu that will give the focus back,
// may still refer to it. The focus has to end on the list, or the next key would go to a deleted
// item or to none.
TEST_F(list_test, a_focused_row_made_again_or_removed_leaves_the_focus_with_the_list_so_down_still_walks)
{
    struct case_ {
        const char* what;
        bool under_its_menu;  // the row's menu is open meanwhile, then closed with Escape
        bool removed;
        std::int32_t selected_after_down;
    };
    const case_ cases[] = {
        {"made again", false, false, 2},
        {"made again under its menu", true, false, 2},
        // Nothing is selected then: Down takes the row after the first.
        {"removed", false, true, 1},
        {"removed under its menu", true, true, 1},
    };
    // Keys go through the interface and not straight to the list, so they reach whatever holds the
    // focus. That makes the Down key a real check of where the focus ended.
    const auto press_key = [this](std::int32_t key) {
        ui().keyboard_event(key, 1);
        ui().keyboard_event(key, 3);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        l_->clear();
        five();
        l_->set_selected(1);
        list_item* focused = l_->get_list_item_at_index(1);
        ui().set_focus(focused);
        // The menu lives on the stack for one turn of the loop, and a turn that shows it also
        // closes it before the scope ends.
        test::test_container menu("menu", 9);
        if (c.under_its_menu)
            ui().show_contextual_menu(menu);
        if (c.removed)
            l_->remove_item(focused);
        else
            l_->replace_item(focused, new list_item("b again", 60));
        if (c.under_its_menu)
            press_key(27);
        EXPECT_EQ(ui().get_focus_item(), l_.get());
        press_key(40);
        EXPECT_EQ(l_->get_selected(), c.selected_after_down);
    }
}

TEST_F(list_test, scroll_to_row_does_nothing_when_the_content_fits)
{
    five();
    // At 16 pixels a row with gaps of 2, five rows take about 90 pixels, far below the height of
    // 400.
    l_->set_size(200, 400);
    test::fake_slider* bar = nullptr;
    // Any slider made from here on leaves its address in bar, so bar still being null at the end
    // proves that no scroll bar was asked for.
    ui().set_scroll_bar_maker([&](bool) {
        auto s = std::make_unique<test::fake_slider>(invalid_id, 0.0);
        bar = s.get();
        return s;
    });
    // Without a scroll bar nothing happens either.
    list::scroll_to_row(l_.get(), 4, 16, 2);
    list::scroll_to_row(nullptr, 4, 16, 2);
    EXPECT_EQ(bar, nullptr);
}

// ---- row events and replay -------------------------------------------------

TEST_F(list_test, row_events_become_list_events_and_value_changes_are_dropped)
{
    five();
    list_item* c = l_->get_list_item_at_index(2);
    // Four row events go in and three come out, as the value change is dropped. The others leave
    // as events of the list, with type 13 and the list's id 7; the row moves to i_value and the
    // custom id stays in caller_id.
    for (const std::int32_t kind : {0, 7, 10, 12}) {
        event e;
        e.type = 14;
        e.event_type = kind;
        e.id = 2;
        e.caller_id = 2;
        e.s_value = "renamed";
        l_->on_row_event(e);
    }
    const auto seen = take();
    ASSERT_EQ(seen.size(), 3u);
    for (const event& e : seen) {
        EXPECT_EQ(e.type, 13);
        EXPECT_EQ(e.id, 7);
        EXPECT_EQ(e.i_value, 2);
        EXPECT_EQ(e.caller_id, 2);
    }
    // Passing an event on only reports it: the entry keeps its text although s_value said
    // "renamed". Applying a text is the work of process_event.
    EXPECT_EQ(c->get_name(), "c");
}

TEST_F(list_test, replayed_events_restore_selection_and_texts)
{
    five();
    event e;
    e.id = 7;
    e.event_type = 13;
    e.i_value = 3;
    l_->process_event(e);
    // With single selection, i_value alone names the row and l_value may stay empty.
    EXPECT_EQ(l_->get_selected(), 3);
    // Kind 7 sets the text of row 1 and also makes that row the current one, which is why the
    // check after the foreign id expects 1 and not 3.
    e.event_type = 7;
    e.i_value = 1;
    e.s_value = "bee";
    l_->process_event(e);
    EXPECT_EQ(l_->get_list_item_at_index(1)->get_name(), "bee");
    // Only events with the list's own id 7 are applied; this one must not move the selection to
    // row 4.
    e.id = 8;
    e.event_type = 13;
    e.i_value = 4;
    l_->process_event(e);
    EXPECT_EQ(l_->get_selected(), 1) << "another id";
    l_->set_items_selection_mode(list::multiple_selection);
    e.id = 7;
    // With multiple selection, l_value gives the whole selection and i_value the current row
    // within it.
    e.l_value = {0, 4};
    e.i_value = 4;
    l_->process_event(e);
    EXPECT_EQ(l_->get_selection(), (std::vector<std::int32_t>{0, 4}));
    expect_list_invariants(*l_, "replayed");
    EXPECT_TRUE(take().empty()) << "applying throws nothing";
}

// ---- widths ----------------------------------------------------------------

TEST_F(list_test, auto_width_follows_the_widest_entry_until_a_size_is_set)
{
    five();
    const std::string wide(30, 'w');  // 210 + 8 pixels
    l_->insert_item(new list_item(wide, 9));
    // One wide entry widens all the others: 30 characters of 7 pixels plus 8 make 218.
    for (const list_item* e : l_->get_list_items())
        EXPECT_EQ(e->width(), 218);
    EXPECT_EQ(l_->get_items_size().width, 218);
    // An explicit size ends the automatic width for good: it resizes the rows already there, and
    // the second wide entry, at index 6, gets 90 instead of 218.
    l_->set_items_size(90, 20);
    EXPECT_FALSE(l_->get_auto_size_mode());
    for (const list_item* e : l_->get_list_items())
        EXPECT_EQ(e->size(), (extent{90, 20}));
    l_->insert_item(new list_item(wide, 10));
    EXPECT_EQ(l_->get_list_item_at_index(6)->size(), (extent{90, 20}));
}

TEST_F(list_test, rows_filled_under_a_lock_get_their_width_when_it_opens)
{
    l_->lock_update();
    for (std::int32_t n = 1; n <= 20; ++n)
        l_->insert_item(new list_item(std::string(static_cast<std::size_t>(n), 'x'), n));
    // While the lock holds, the rows need not agree on a width. Opening it settles them on the
    // longest name, 20 characters: 20 * 7 + 8 = 148. This must happen even with false as the
    // argument.
    l_->unlock_update(false);
    for (const list_item* e : l_->get_list_items())
        EXPECT_EQ(e->width(), 148);
    expect_list_invariants(*l_, "locked fill");
}

// ---- layout block ----------------------------------------------------------

TEST_F(list_test, the_block_writes_the_selection_and_reads_it_back)
{
    five();
    l_->set_items_selection_mode(list::multiple_selection);
    l_->set_multiple_selection({3, 1}, 1);
    l_->set_items_editable(true);
    std::stringstream out;
    l_->save(out);
    const std::string text = out.str();
    // The selected rows close the block, one tag each, in selection order and not sorted.
    EXPECT_NE(text.find("<msi> 3</msi> <msi> 1</msi> </list>\n"), std::string::npos);
    EXPECT_NE(text.find("<selected> 1 </selected> <selection_mode> 2 </selection_mode> <editable> 1 </editable> "),
              std::string::npos);

    list back("", invalid_id, true, false, true, point{0, 0});
    // The rows must be there before the block is read, since a selected index without a row is
    // dropped.
    fill(back, {{"p", 0}, {"q", 0}, {"r", 0}, {"s", 0}});
    // The current row 2 starts the selection and the tag for row 3 adds to it, giving {2, 3}.
    // Reading items_size also turns the automatic width off.
    std::istringstream in("<list>\n<selected> 2 </selected> <selection_mode> 2 </selection_mode> "
                          "<editable> 1 </editable> <items_size> 80 18 </items_size> <msi> 3</msi> </list>\n");
    back.load(in);
    EXPECT_EQ(back.get_selected(), 2);
    EXPECT_EQ(back.get_selection(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(back.get_selection_mode(), 2);
    EXPECT_TRUE(back.are_items_editable());
    EXPECT_EQ(back.get_items_size(), (extent{80, 18}));
    EXPECT_FALSE(back.get_auto_size_mode());
    expect_list_invariants(back, "read back");

    std::istringstream other("<combo> </combo>");
    // A block with another tag is not consumed, so its first word can still be read from the
    // stream.
    back.load(other);
    std::string first;
    other >> first;
    EXPECT_EQ(first, "<combo>");
}

TEST_F(list_test, settings_a_block_gives_again_leave_the_rows_as_the_last_one_says)
{
    struct case_t {
        const char* fields;
        extent row_size;
        bool editable;
        std::vector<std::int32_t> selection;
    };
    // The last value given must win for the list and for its rows. In the second case, turning the
    // automatic width on and off again has to bring back 50 by 20, not the width measured in
    // between. In the third, rows 1 and 2 are selected until the mode returns to single, which
    // keeps only the current row 1; naming that mode again changes nothing.
    const case_t cases[] = {
        {"<items_size> 50 20 </items_size> <editable> 1 </editable> <items_size> 80 18 </items_size> "
         "<editable> 0 </editable> <editable> 1 </editable>",
         {80, 18}, true, {}},
        {"<items_size> 50 20 </items_size> <auto_size_mode> 1 </auto_size_mode> <auto_size_mode> 0 </auto_size_mode> "
         "<editable> 0 </editable>",
         {50, 20}, false, {}},
        {"<selected> 1 </selected> <selection_mode> 2 </selection_mode> <msi> 2</msi> "
         "<selection_mode> 2 </selection_mode> <selection_mode> 1 </selection_mode> "
         "<selection_mode> 1 </selection_mode> <items_size> 60 16 </items_size>",
         {60, 16}, false, {1}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.fields);
        list back("", invalid_id, true, false, true, point{0, 0});
        fill(back, {{"p", 0}, {"q", 0}, {"r", 0}});
        std::istringstream in(std::string("<list>\n") + c.fields + " </list>\n");
        back.load(in);
        EXPECT_FALSE(in.fail());
        EXPECT_FALSE(back.get_auto_size_mode());
        EXPECT_EQ(back.get_items_size(), c.row_size);
        // Looks at the entries themselves, since the list could report the right settings while
        // its rows still carry earlier ones.
        for (const list_item* e : back.get_list_items()) {
            EXPECT_EQ(e->size(), c.row_size) << e->get_name();
            EXPECT_EQ(e->is_editable(), c.editable) << e->get_name();
        }
        EXPECT_EQ(back.get_selection(), c.selection);
        expect_list_invariants(back, "read back");
    }
}

TEST_F(list_test, a_saved_list_comes_back_through_the_layout_reader)
{
    five();
    l_->set_items_selection_mode(list::multiple_selection);
    l_->set_multiple_selection({1, 3}, 3);
    l_->set_items_draggable(true);
    // The list inside a window, as a layout file holds it.
    auto* window = new widget("window", 90, true, false, true, point{0, 0});
    // The window takes ownership, so deleting it also deletes the list. The fixture's pointer is
    // empty from here on, and its reset in TearDown does nothing.
    window->insert_item(static_cast<item*>(l_.release()));
    std::stringstream out;
    window->save(out);
    delete window;

    // Set up before loading, so that any failed check logged while reading or refilling is
    // counted.
    kelo::test::log_capture log;
    widget back_window("", invalid_id, true, false, true, point{0, 0});
    back_window.load(out);
    // Must stop the test on failure, because the next line reads the first child.
    ASSERT_EQ(back_window.child_count(), 1u);
    auto* back = dynamic_cast<list*>(back_window.get_children()[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_id(), 7);
    EXPECT_EQ(back->get_selection_mode(), list::multiple_selection);
    EXPECT_TRUE(back->are_items_draggable());
    // Its rows travel as row widgets without their levels: the list comes
    // back without them, never with rows that hold no entry.
    EXPECT_EQ(back->row_count(), 0);
    EXPECT_TRUE(back->get_list_items().empty());
    // The saved selection {1, 3} has no rows to refer to after loading, so it must be dropped
    // rather than kept as indices beyond the end.
    EXPECT_TRUE(back->get_selection().empty());
    EXPECT_EQ(back->get_selected(), -1);
    expect_list_invariants(*back, "read back");
    EXPECT_EQ(log.count_containing("KELO_ASSERT"), 0);
    // It takes new rows as any list does, and renumbers them without a
    // failed check.
    fill(*back, {{"x", 0}, {"y", 0}});
    // Inserting at the top forces x and y to be renumbered, which would show any stale row left
    // over from loading.
    back->insert_item_at(new list_item("w", 9), 0, 0);
    back->set_multiple_selection({1}, 1);
    expect_list_invariants(*back, "refilled");
    EXPECT_EQ(names(*back), "w0 x0 y0 ");
    EXPECT_EQ(log.count_containing("KELO_ASSERT"), 0);
}

TEST_F(list_test, list_items_in_a_lists_block_come_back_as_its_rows)
{
    // The entries stand directly in the container, with no row widget around them, and the list
    // has to build a row for each. The selected index comes after the container, when row 1
    // already exists.
    std::istringstream in("<list>\n<list_container> <container>\n"
                          "<ii> <list_item>\n<list_item_toggle>\n</list_item_toggle>\n<custom_id>\n4\n</custom_id>\n"
                          "</list_item>\n </ii>\n"
                          "<ii> <list_item>\n<list_item_toggle>\n</list_item_toggle>\n<custom_id>\n5\n</custom_id>\n"
                          "</list_item>\n </ii>\n"
                          "</container>\n </list_container> <msi> 1</msi> </list>\n");
    list back("", invalid_id, true, false, true, point{0, 0});
    back.load(in);
    ASSERT_EQ(back.row_count(), 2);
    EXPECT_EQ(back.get_list_item_at_index(1)->get_custom_id(), 5);
    EXPECT_EQ(back.get_selection(), (std::vector<std::int32_t>{1}));
    expect_list_invariants(back, "read back");
}

}  // namespace
}  // namespace kelo::wixel
