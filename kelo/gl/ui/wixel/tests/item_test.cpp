/*
 * Exercises the base behaviour that wixel items share: sizing, the parent chain, focus, hovering,
 * drops, the drawing cycle, menus and lifetime. The fixture's text_, platform_ and skin_tiles_
 * stand for the font, the clock and cursor, and the skin, so a test sets them before the call that
 * reads them. Test items and containers count their layout, focus and drawing calls, and many
 * checks compare such a count before and after a step. A child given to insert_item belongs to its
 * container, which is why children are made with a bare new and seldom deleted here.
 */
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelo::wixel {
namespace {

using test::test_container;
using test::test_item;
using item_test = test::wixel_fixture;
using access = wixel_interface::state_access;

// ---- construction and size rules ---------------------------------------------

TEST_F(item_test, a_new_item_is_at_least_120_wide_and_fits_its_label)
{
    struct case_ {
        std::int32_t advance;
        std::size_t label_length;
        bool has_fonts;
        extent size;
        extent label_size;
    };
    // The starting width is the larger of 120 and the label width plus 8. The starting height is
    // 16 even when there is no font and the label measures 0 by 0.
    const case_ cases[] = {
        {7, 0, true, {120, 16}, {0, 14}},
        {10, 11, true, {120, 16}, {110, 14}},    // 110 + 8 = 118 < 120
        {10, 20, true, {208, 16}, {200, 14}},    // 200 + 8
        {10, 20, false, {120, 16}, {0, 0}},      // no font: nothing measured
    };
    for (const auto& c : cases) {
        // The font has to be set up before the item is built, because the constructor already
        // measures the label.
        text_.advance = c.advance;
        text_.has_fonts = c.has_fonts;
        const test_item it(std::string(c.label_length, 'x'), 1);
        EXPECT_EQ(it.size(), c.size) << c.label_length;
        EXPECT_EQ(it.get_label_size(), c.label_size) << c.label_length;
        EXPECT_TRUE(it.auto_resize());
        EXPECT_EQ(it.min_size(), (extent{0, 0}));
        EXPECT_EQ(it.max_size(), (extent{item::no_limit, item::no_limit}));
        EXPECT_EQ(it.get_cursor(), 32512);
    }
}

TEST_F(item_test, every_container_and_nothing_else_has_the_container_base_type)
{
    struct case_ {
        const char* what;
        std::unique_ptr<item> it;
        bool is_container;
    };
    case_ cases[] = {
        {"a plain item", std::make_unique<test_item>("i", 1), false},
        {"a label", std::make_unique<label>("l", 2), false},
        {"a slider", std::make_unique<slider>("s", 3, 0.0, 0.0, 1.0), false},
        {"a container", std::make_unique<test_container>("c", 4), true},
        {"a widget", std::make_unique<widget>("w", 5, true, true, false, point{0, 0}), true},
        {"a box", std::make_unique<message_box>("b", "", 6, point{0, 0}, false, message_box_button{"OK", 0, event(), -1},
                                                nullptr),
         true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.it->base_type(), c.is_container ? base_type::container : base_type::item);
        // The cast and base_type() must agree, or code that asks one and then relies on the other
        // would treat a plain item as a container.
        EXPECT_EQ(container::as_container(c.it.get()) != nullptr, c.is_container);
    }
}

TEST_F(item_test, an_item_built_with_id_minus_one_is_reported)
{
    // The capture has to exist before the item, since the report comes from the constructor. The
    // item is still built and keeps the id -1.
    kelo::test::log_capture logs;
    const test_item it("x", -1);
    EXPECT_EQ(logs.count_containing("id_ != -1"), 1);
    EXPECT_EQ(it.get_id(), -1);
}

TEST_F(item_test, explicit_sizes_respect_the_limits_and_end_automatic_sizing)
{
    test_item it("", 1);
    it.set_max_size(200, item::no_limit);
    // The width is cut from 300 to 200, while the height has no limit and passes unchanged. Limits
    // alone leave automatic sizing on; it is the explicit size that ends it.
    it.set_size(300, 40);
    EXPECT_EQ(it.size(), (extent{200, 40}));
    EXPECT_FALSE(it.auto_resize());

    const int relayouts = it.update_label_calls;
    it.set_size(200, 40);
    EXPECT_EQ(it.update_label_calls, relayouts) << "an unchanged size relays nothing out";
    it.set_width(10);
    EXPECT_EQ(it.size(), (extent{10, 40}));
    it.set_height(5);
    EXPECT_EQ(it.size(), (extent{10, 5}));
}

TEST_F(item_test, minimum_and_maximum_push_each_other_and_the_size)
{
    struct case_ {
        const char* name;
        extent min_before;
        extent max_before;
        bool set_min;  // else set_max
        extent limit;
        extent min_after;
        extent max_after;
        extent size_after;
    };
    // In the first row the item shrinks from 40 x 16 to 30 x 10 under its maximum, then the new
    // minimum of 50 x 20 lifts both the maximum and the size. In the second row the minimum first
    // grows the item to 50 x 20, then the new maximum pulls all three down to 30 x 10. The limit
    // set last wins.
    const case_ cases[] = {
        {"min raises max and size", {0, 0}, {30, 10}, true, {50, 20}, {50, 20}, {50, 20}, {50, 20}},
        {"max lowers min and size", {50, 20}, {item::no_limit, item::no_limit}, false, {30, 10}, {30, 10},
         {30, 10}, {30, 10}},
    };
    for (const auto& c : cases) {
        test_item it("", 1);
        it.set_size(40, 16);
        it.set_max_size(c.max_before);
        it.set_min_size(c.min_before);
        if (c.set_min)
            it.set_min_size(c.limit);
        else
            it.set_max_size(c.limit);
        EXPECT_EQ(it.min_size(), c.min_after) << c.name;
        EXPECT_EQ(it.max_size(), c.max_after) << c.name;
        EXPECT_EQ(it.size(), c.size_after) << c.name;
        EXPECT_LE(it.min_size().width, it.max_size().width) << c.name;
        EXPECT_LE(it.min_size().height, it.max_size().height) << c.name;
    }
}

TEST_F(item_test, both_limits_at_once_end_as_setting_them_in_turn_with_one_layout)
{
    struct case_ {
        const char* name;
        extent size;
        extent least;
        extent most;
    };
    const case_ cases[] = {
        {"a wide item pinned", {500, 16}, {350, 16}, {350, 16}},
        {"a narrow item pinned", {40, 16}, {350, 16}, {350, 16}},
        {"a size within", {100, 16}, {50, 10}, {200, 20}},
        {"a minimum above the maximum", {40, 16}, {50, 20}, {30, 10}},
    };
    for (const auto& c : cases) {
        test_item in_turn("", 1);
        in_turn.set_size(c.size);
        // The order matters when the limits contradict each other: with the minimum set first, the
        // maximum has the last word. In the last case 40 x 16 grows to 50 x 20 and then drops to
        // 30 x 10, with the minimum lowered to match, and set_size_limits must end there too.
        in_turn.set_min_size(c.least);
        in_turn.set_max_size(c.most);
        test_item at_once("", 1);
        at_once.set_size(c.size);
        const int layouts = at_once.update_label_calls;
        at_once.set_size_limits(c.least, c.most);
        EXPECT_EQ(at_once.min_size(), in_turn.min_size()) << c.name;
        EXPECT_EQ(at_once.max_size(), in_turn.max_size()) << c.name;
        EXPECT_EQ(at_once.size(), in_turn.size()) << c.name;
        // One layout is expected even for the 100 x 16 item that already lies within its limits,
        // so a change of limits is enough to cause it, whether or not the size moves.
        EXPECT_EQ(at_once.update_label_calls - layouts, 1) << c.name;
    }

    test_item it("", 1);
    it.set_size_limits({10, 10}, {20, 20});
    const int layouts = it.update_label_calls;
    it.set_size_limits({10, 10}, {20, 20});
    EXPECT_EQ(it.update_label_calls, layouts) << "the same limits again lay nothing out";
}

TEST_F(item_test, automatic_sizing_follows_the_label_within_the_width_limits)
{
    struct case_ {
        bool has_fonts;
        std::size_t label_length;  // 10 pixels a character
        std::int32_t min_width;
        std::int32_t max_width;
        extent size;
    };
    const case_ cases[] = {
        {true, 50, 0, 300, {300, 17}},   // 508 capped; 14 x 1.25 truncated
        {true, 2, 40, 300, {40, 17}},    // 28 raised to the minimum
        {true, 10, 0, 300, {108, 17}},
        {false, 10, 0, 300, {8, 0}},     // no font: 8 wide, 0 high
    };
    for (const auto& c : cases) {
        text_.advance = 10;
        text_.has_fonts = c.has_fonts;
        // The floor of 120 belongs to construction. Once set_label sizes the item, the width is
        // the label plus 8 held between the limits, so it can fall to 40 or even 8.
        test_item it("", 1);
        it.set_max_size(c.max_width, item::no_limit);
        it.set_min_size(c.min_width, 0);
        it.set_label(std::string(c.label_length, 'w'));
        EXPECT_EQ(it.size(), c.size) << c.label_length;
    }
}

TEST_F(item_test, compute_size_entered_again_while_it_runs_returns_at_once)
{
    auto parent = std::make_unique<test_container>("p", 1);
    auto* child = new test_item("c", 2);
    parent->insert_item(child);
    int nested = 0;
    // This hook runs from inside compute_size, while the label is being updated. Without the guard
    // against re-entry, the call below would start another update and run the hook again without
    // end.
    child->on_update_label = [&] {
        ++nested;
        child->compute_size();  // must not recurse
    };
    const int parent_before = parent->compute_calls;
    child->compute_size();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(parent->compute_calls, parent_before + 1) << "the parent is laid out once, after the label";
    EXPECT_FALSE(child->is_update_locked());

    child->lock_update();
    child->compute_size();
    EXPECT_EQ(nested, 1) << "a locked item does not relayout";
    // Passing true asks for a layout on release. The hook runs once more, and its nested
    // compute_size is again turned away, so the count goes from 1 to 2 and no further.
    child->unlock_update(true);
    EXPECT_EQ(nested, 2);
}

TEST_F(item_test, set_label_flattens_line_feeds_and_can_feed_the_tooltip)
{
    test_item it("old", 1);
    it.set_use_label_as_tooltip(true);
    it.set_label("two\nlines");
    EXPECT_EQ(it.get_name(), "two lines");
    // The tooltip receives the text as it was given, while the name has its line feed replaced by
    // a space.
    EXPECT_EQ(it.tooltip(), "two\nlines");

    // The incoming text is compared with the stored, flattened name before any flattening.
    // "two\nlines" therefore differs from "two lines" and is laid out again, although the name
    // ends up the same, and the second call matches and is dropped. That makes one layout for two
    // calls.
    const int relabels = it.update_label_calls;
    it.set_label("two\nlines");
    EXPECT_EQ(it.get_name(), "two lines");
    it.set_label("two lines");
    EXPECT_EQ(it.update_label_calls, relabels + 1) << "only a text equal to the label is ignored";
}

TEST_F(item_test, a_label_wider_than_the_item_is_shown_cut_with_an_ellipsis)
{
    text_.advance = 10;
    test_item it("", 1);
    // The explicit size is what allows a cut: with automatic sizing the item would grow to 90 + 8
    // = 98 pixels and show the whole label.
    it.set_size(40, 16);
    it.set_label("Profiling");  // 90 pixels into 32: "..." is 30, so 0 characters fit
    EXPECT_EQ(it.get_displayed_label(), "...");
    it.set_size(60, 16);  // 52 pixels: two characters and "..."
    EXPECT_EQ(it.get_displayed_label(), "Pr...");
    // The measured size is that of the text shown, five characters of 10 pixels, and not the 90
    // pixels of the full label.
    EXPECT_EQ(it.get_label_size(), (extent{50, 14}));
    it.set_size(30, 16);  // "..." alone does not fit in 22
    EXPECT_EQ(it.get_displayed_label(), "");
}

// ---- tree, visibility, focus -----------------------------------------------

TEST_F(item_test, positions_add_up_along_the_ancestors)
{
    auto top = std::make_unique<test_container>("top", 1);
    auto* middle = new test_container("middle", 2);
    auto* leaf = new test_item("leaf", 3);
    top->insert_item(middle);
    middle->insert_item(leaf);
    top->set_position(100, 50);
    middle->set_position(10, 5);
    middle->set_display_offset({0, -20});
    leaf->set_position(1, 2);
    // The display offset of a container shifts its children: x is 100 + 10 + 0 + 1 = 111 and y is
    // 50 + 5 - 20 + 2 = 37.
    EXPECT_EQ(leaf->global_position(), (point{111, 37}));
    EXPECT_EQ(leaf->get_top_container(), top.get());
    EXPECT_EQ(leaf->get_placement(), 0);

    EXPECT_TRUE(leaf->visibility());
    // The leaf's own flag is not touched in this test. visibility() answers for the whole chain,
    // so a hidden ancestor or the interface-wide switch below is enough to make it false.
    middle->set_visible(false);
    EXPECT_FALSE(leaf->visibility());
    middle->set_visible(true);
    access::widgets_visible(ui()) = false;
    EXPECT_FALSE(leaf->visibility());

    const test_item lone("lone", 4);
    EXPECT_EQ(lone.get_top_container(), nullptr);
}

TEST_F(item_test, visibility_changes_are_stamped_and_lay_the_parent_out)
{
    auto parent = std::make_unique<test_container>("p", 1);
    auto* child = new test_item("c", 2);
    parent->insert_item(child);
    platform_.now_ms = 5000;
    const int before = parent->compute_calls;
    child->set_visible(false);
    EXPECT_EQ(child->get_visibility_changed_time(), 5000u);
    EXPECT_EQ(parent->compute_calls, before + 1);
    // The clock moves on so that a second stamp, if one were wrongly made, would read 6000 instead
    // of 5000.
    platform_.now_ms = 6000;
    child->set_visible(false);
    EXPECT_EQ(child->get_visibility_changed_time(), 5000u) << "no change, no stamp";
    EXPECT_EQ(parent->compute_calls, before + 1);
}

TEST_F(item_test, focus_is_told_up_the_chain_and_kept_by_the_item_alone)
{
    auto top = std::make_unique<test_container>("top", 1);
    auto* middle = new test_container("middle", 2);
    auto* leaf = new test_item("leaf", 3);
    top->insert_item(middle);
    middle->insert_item(leaf);
    ui().set_focus(leaf);
    EXPECT_TRUE(leaf->has_focus());
    EXPECT_FALSE(middle->has_focus());
    EXPECT_FALSE(top->has_focus());
    // Ancestors hear of the focus through focus_in although they do not hold it. A container that
    // reacts there has to ask has_focus() to tell its own focus from a descendant's.
    EXPECT_EQ(top->focus_in_calls, 1);

    ui().set_focus(middle);
    EXPECT_FALSE(leaf->has_focus());
    EXPECT_TRUE(middle->has_focus());
}

TEST_F(item_test, deleting_the_focus_item_hands_the_focus_to_its_parent)
{
    auto parent = std::make_unique<test_container>("p", 1);
    auto* child = new test_item("c", 2);
    parent->insert_item(child);
    ui().set_focus(child);
    const int parent_told = parent->focus_in_calls;
    // Deleting a child directly is allowed, because its destructor takes it out of the parent's
    // list. The parent then holds nothing that it could delete a second time.
    delete child;
    EXPECT_EQ(ui().get_focus_item(), parent.get());
    EXPECT_TRUE(parent->has_focus());
    EXPECT_EQ(parent->focus_in_calls, parent_told + 1);
    EXPECT_EQ(parent->child_count(), 0u);

    auto lone = std::make_unique<test_item>("lone", 3);
    ui().set_focus(lone.get());
    // With no parent to take over, the focus becomes null, so the interface is not left pointing
    // at a destroyed item.
    lone.reset();
    EXPECT_EQ(ui().get_focus_item(), nullptr);
}

// ---- pointer and drag --------------------------------------------------------

TEST_F(item_test, hovering_sets_the_items_own_cursor_and_puts_the_arrow_back)
{
    test_item beam("beam", 1);
    beam.set_cursor(32513);
    beam.mouse_on({3, 4});
    EXPECT_TRUE(beam.is_hovered());
    beam.mouse_out();
    EXPECT_FALSE(beam.is_hovered());
    // The first entry is the item's own cursor from mouse_on, the second the arrow from mouse_out.
    // An item whose cursor is already the arrow adds neither, so the list still has two entries
    // after the plain item below.
    EXPECT_EQ(platform_.cursor_shapes, (std::vector<int>{32513, 32512}));

    test_item plain("plain", 2);
    plain.mouse_on({0, 0});
    plain.mouse_out();
    EXPECT_EQ(platform_.cursor_shapes.size(), 2u) << "the arrow item leaves the cursor alone";
}

TEST_F(item_test, drops_are_accepted_by_source_id_or_name)
{
    struct case_ {
        const char* name;
        bool accept_drop;
        std::int32_t source_id;
        const char* source_name;
        bool accepted;
        bool highlighted;
    };
    // One match is enough, either the source id in the id list or the source name in the name
    // list. The last row matches both and is still refused, because accept_drop also needs the
    // flag.
    const case_ cases[] = {
        {"by id", true, 7, "", true, true},
        {"by name", true, 1, "list", true, true},
        {"neither", true, 1, "other", false, false},
        {"not accepting", false, 7, "list", false, true},  // drag_enter does not look at the flag
    };
    for (const auto& c : cases) {
        test_item target("t", 1);
        target.accept_drop_ = c.accept_drop;
        target.accepted_drop_ids_ = {7};
        target.accepted_drop_names_ = {"list"};
        drag_data payload;
        payload.source_id = c.source_id;
        payload.source_string_id = c.source_name;
        EXPECT_EQ(target.accept_drop(payload, {5, 6}), c.accepted) << c.name;
        target.drag_enter(payload, {5, 6});
        EXPECT_EQ(target.is_drop_highlighted(), c.highlighted) << c.name;
        if (c.highlighted) {
            EXPECT_EQ(target.drop_position_, (point{5, 6})) << c.name;
        }
        target.drag_leave();
        EXPECT_FALSE(target.is_drop_highlighted()) << c.name;
    }
}

// ---- drawing cycle -------------------------------------------------------------

TEST_F(item_test, drawing_initialises_once_rebuilds_every_frame_and_stamps_the_frame)
{
    test_item it("x", 1);
    // This group is added only to be lost: the rebuild during draw clears the groups first,
    // otherwise they would pile up from frame to frame.
    it.add_vertex_range(0, {0, 4, 5});
    access::frame_counter(ui()) = 41;
    it.draw({0, 0}, 1.0f);
    access::frame_counter(ui()) = 42;
    it.draw({0, 0}, 1.0f);
    EXPECT_EQ(it.init_calls, 1);
    EXPECT_EQ(it.internal_update_calls, 2);
    EXPECT_EQ(it.on_draw_calls, 2);
    EXPECT_EQ(it.get_last_drawn_frame(), 42u);
    EXPECT_EQ(it.get_vertex_group_count(), 0u) << "the rebuild starts from no groups";

    // Two uncached draws have brought the rebuild count to 2. Of the two cached draws that follow,
    // one rebuilds and the other reuses the result, hence 3.
    it.cached_ = true;
    it.draw({0, 0}, 1.0f);
    it.draw({0, 0}, 1.0f);
    EXPECT_EQ(it.internal_update_calls, 3) << "a cached item rebuilds only while dirty";

    // A copy makes its own buffers on its own first draw.
    test_item copy(it);
    copy.draw({0, 0}, 1.0f);
    // The counter is copied along with the item, so it starts at 1 in the copy, and 2 means that
    // the copy initialised itself once.
    EXPECT_EQ(copy.init_calls, 2);
}

TEST_F(item_test, vertex_groups_grow_to_the_group_asked_for)
{
    test_item it("x", 1);
    const draw_range range{8, 4, 5};
    // Asking for group 3 creates groups 0 to 3, with the lower ones left empty. A negative group
    // is ignored when adding, and reading outside the existing groups gives an empty list.
    it.add_vertex_range(3, range);
    it.add_vertex_range(-1, range);
    EXPECT_EQ(it.get_vertex_group_count(), 4u);
    EXPECT_TRUE(it.get_vertex_group(0).empty());
    EXPECT_EQ(it.get_vertex_group(3), std::vector<draw_range>{range});
    EXPECT_TRUE(it.get_vertex_group(7).empty());
    EXPECT_TRUE(it.get_vertex_group(-2).empty());
    EXPECT_TRUE((draw_range{draw_range::no_vertex, 4, 5}).is_empty());
    EXPECT_TRUE((draw_range{0, 0, 5}).is_empty());
    EXPECT_FALSE(range.is_empty());
}

TEST_F(item_test, appearance_takes_the_skin_tile_size_or_keeps_the_label)
{
    skin_tiles_[30] = {40, 24};
    // One zero side is enough for a tile to count as empty. The item then keeps its 120 x 16, yet
    // its label is hidden just as with a usable tile.
    skin_tiles_[31] = {0, 24};
    struct case_ {
        std::int32_t skin_type;
        extent size;
        bool label_shown;
    };
    const case_ cases[] = {
        {1, {120, 16}, true}, {15, {120, 16}, true}, {46, {120, 16}, true},
        {30, {40, 24}, false},   // sized to its tile
        {31, {120, 16}, false},  // an empty tile keeps the size
        {99, {120, 16}, false},  // no texture: size kept
    };
    for (const auto& c : cases) {
        test_item button("b", 1);
        button.set_appearance(c.skin_type);
        EXPECT_EQ(button.size(), c.size) << c.skin_type;
        EXPECT_EQ(button.show_label(), c.label_shown) << c.skin_type;
        EXPECT_EQ(button.get_skin_type(), c.skin_type);
    }
}

// ---- the rest of the base ----------------------------------------------------

TEST_F(item_test, a_contextual_menu_with_a_parent_is_reported_but_kept)
{
    test_item it("x", 1);
    auto owner = std::make_unique<test_container>("owner", 2);
    auto menu = make_shared_item<test_container>("menu", 3);
    menu->set_parent(owner.get());
    kelo::test::log_capture logs;
    it.set_contextual_menu(menu);
    EXPECT_EQ(logs.count_containing("contextual menu already have a parent"), 1);
    EXPECT_EQ(it.get_contextual_menu(), menu);
    it.set_contextual_menu(menu);
    // The same capture returned 1 a moment ago, so a count covers only what was logged since the
    // previous one. Setting the menu that is already in place returns before the parent check
    // reports anything.
    EXPECT_EQ(logs.count_containing("contextual menu already have a parent"), 0) << "the same menu again";
    it.remove_contextual_menu();
    EXPECT_EQ(it.get_contextual_menu(), nullptr);
    // Undoes the set_parent made by hand above, so that the menu no longer refers to its owner
    // when both are destroyed.
    menu->set_parent(nullptr);
}

TEST_F(item_test, is_inside_excludes_the_right_and_bottom_edges)
{
    test_item it("x", 1);
    it.set_size(10, 5);
    EXPECT_TRUE(it.is_inside({0, 0}));
    // For a size of 10 x 5 the last point inside is (9, 4); x = 10 and y = 5 already belong to
    // whatever lies next to the item.
    EXPECT_TRUE(it.is_inside({9, 4}));
    EXPECT_FALSE(it.is_inside({10, 4}));
    EXPECT_FALSE(it.is_inside({9, 5}));
    EXPECT_FALSE(it.is_inside({-1, 0}));
}

TEST_F(item_test, the_lifetime_of_an_item_ends_with_it_and_is_not_shared_by_copies)
{
    auto it = std::make_unique<test_item>("x", 1);
    const std::weak_ptr<const void> life = it->lifetime();
    // The copy outlives the original on purpose. If copies shared the lifetime token, the copy
    // would keep it alive and the first check below would fail.
    auto copy = std::make_unique<test_item>(*it);
    const std::weak_ptr<const void> copy_life = copy->lifetime();
    it.reset();
    EXPECT_TRUE(life.expired());
    EXPECT_FALSE(copy_life.expired());
}

TEST_F(item_test, an_item_ends_its_life_before_its_own_destructor_runs_however_its_owners_let_it_go)
{
    // Notes, as its own destructor begins, whether its life had ended.
    class parting_item : public test_item {
    public:
        explicit parting_item(bool& ended_first) : test_item("parting", 1), ended_first_(ended_first) {}
        // A derived destructor runs before the base one, so ending the life in the base destructor
        // would come too late for this check. It has to end as the item is let go, before any
        // destructor body, so that holders of the lifetime never see a half-destroyed item as
        // alive.
        ~parting_item() override { ended_first_ = lifetime().expired(); }

    private:
        bool& ended_first_;
    };
    struct case_ {
        const char* how;
        std::function<void(bool&)> make_and_let_go;
    };
    const case_ cases[] = {
        {"deleted", [](bool& ended) { delete new parting_item(ended); }},
        {"held by a unique_ptr", [](bool& ended) { std::make_unique<parting_item>(ended).reset(); }},
        {"shared, its last owner letting go", [](bool& ended) {
             std::shared_ptr<item> first = make_shared_item<parting_item>(ended);
             // The last owner is a pointer to const item, so the right ending must travel with the
             // shared ownership and not depend on the type of the pointer that lets go.
             std::shared_ptr<const item> second = first;
             first.reset();
             second.reset();
         }},
    };
    for (const auto& c : cases) {
        // Starting from false also makes the test fail if the destructor never runs.
        bool ended_first = false;
        c.make_and_let_go(ended_first);
        EXPECT_TRUE(ended_first) << c.how;
    }
}

TEST_F(item_test, a_menu_shared_other_than_through_items_pair_is_reported_at_the_door_but_kept)
{
    test_item it("x", 1);
    auto window = std::make_unique<test_container>("window", 2);
    kelo::test::log_capture logs;
    // std::make_shared destroys its object in place, without a delete expression, so this is not
    // one of the ways of letting go tried in the test above.
    const auto made_elsewhere = std::make_shared<test_container>("menu", 3);
    it.set_contextual_menu(made_elsewhere);
    window->set_menu(made_elsewhere);
    // "a shared menu is made ..." and "a shared menu bar is made ...".
    EXPECT_EQ(logs.count_containing("is made with make_shared_item"), 2);
    EXPECT_EQ(it.get_contextual_menu(), made_elsewhere);
    EXPECT_EQ(window->get_menu(), made_elsewhere);

    const auto made_through_the_pair = make_shared_item<test_container>("menu", 4);
    it.set_contextual_menu(made_through_the_pair);
    window->set_menu(made_through_the_pair);
    it.set_contextual_menu(nullptr);
    window->set_menu(nullptr);
    // The shorter search text catches either of the two reports. It also covers the null pointers,
    // which clear the menus without being reported.
    EXPECT_EQ(logs.count_containing("make_shared_item"), 0);
}

}  // namespace
}  // namespace kelo::wixel
