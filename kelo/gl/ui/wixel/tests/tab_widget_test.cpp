/*
 * Checks how a tab widget keeps its pages, its tab list, its combo and the current index in step,
 * whether a change comes from a direct call, an event, the mouse, the keyboard or a saved layout.
 * Tests of the plain interface hold the widget themselves and call it directly; tests of real
 * input put it into the interface as a top container, so that clicks and keys are routed to it.
 * Events wait in the interface's queue, so a test has to empty the queue before it looks at what
 * was reported.
 */
#include "kelo/gl/ui/wixel/tab_widget.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/combo.h"
#include "kelo/gl/ui/wixel/item_factory.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/mouse_state.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace kelo::wixel {
namespace {

class tab_widget_test : public test::wixel_fixture {
protected:
    // The caller owns the result and the interface does not know it, so this suits tests that call
    // the widget directly. Page i has the id 100 + i, which lets a check tell a page's id from its
    // index: page 1 has the id 101.
    std::unique_ptr<tab_widget> make(std::int32_t pages)
    {
        auto t = std::make_unique<tab_widget>("tabs", 3, true, false, false, point{0, 0}, false);
        for (std::int32_t i = 0; i < pages; ++i)
            t->insert_item(new widget("page " + std::to_string(i), 100 + i, true, false, true, point{0, 0}));
        return t;
    }

    // A tab widget shown as a top container (the interface owns it), its
    // events collected.
    tab_widget* shown(std::int32_t pages, bool reorderable)
    {
        ui().set_screen_size(1280, 720);
        auto* t = new tab_widget("tabs", 3, true, false, false, point{0, 0}, reorderable);
        for (std::int32_t i = 0; i < pages; ++i)
            t->insert_item(new widget("page " + std::to_string(i), 100 + i, true, false, true, point{0, 0}));
        ui().insert_container(t);
        t->set_callback([this](event& e) { seen_.push_back(e); });
        return t;
    }

    // Here tab is a row of the tab list, which differs from the page index once a page is
    // disabled. The point is computed from the present layout, so it must be taken again after
    // scrolling or resizing.
    static point middle_of(const tab_widget& t, std::int32_t tab)
    {
        const item* row = t.get_tab_list()->get_list_item_at_index(tab);
        return row->global_position() + point{row->width() / 2, row->height() / 2};
    }

    // A press and a release of the button, as the window sends them.
    void click(point at, std::int32_t button)
    {
        ui().mouse_input(at.x, at.y, button, 0);
        ui().mouse_input(at.x, at.y, button, 1);
    }

    // Runs the queue, which fills seen_ through the callback, then hands the events over and
    // leaves seen_ empty. Each call therefore returns what came since the last one, and a call
    // whose result is dropped clears away the events of the setup.
    std::vector<event> take()
    {
        ui().throw_all_events();
        return std::exchange(seen_, {});
    }

    std::vector<event> seen_;
};

TEST_F(tab_widget_test, only_widgets_become_pages_and_the_first_is_selected)
{
    auto t = make(0);
    EXPECT_EQ(t->type(), 10);
    auto* text = new label("x", 1);
    t->insert_item(text);
    EXPECT_TRUE(t->get_pages().empty());
    // The label was refused, so it still belongs to the test. Had it become a page, this delete
    // would leave the tab widget with a dangling pointer.
    delete text;
    // Created with its title bar on, so the check of is_bar_visible below shows that becoming a
    // page turns it off.
    t->insert_item(new widget("one", 20, true, true, false, point{0, 0}));
    ASSERT_EQ(t->get_pages().size(), 1u);
    EXPECT_EQ(t->get_current_index(), 0);
    EXPECT_TRUE(t->get_pages()[0]->visible());
    EXPECT_FALSE(t->get_pages()[0]->is_bar_visible());
    EXPECT_TRUE(t->get_pages()[0]->is_fixed());
    // The header sits 2 below a missing title bar, the page under it.
    EXPECT_EQ(t->get_header()->position().y, 2);
    EXPECT_EQ(t->get_pages()[0]->position().y, 2 + t->get_header()->height());
}

TEST_F(tab_widget_test, events_13_and_7_select_and_rename_pages_in_range)
{
    auto t = make(3);
    event e;
    // Event 13 selects the page whose index is in i_value; event 7 gives that page the name in
    // s_value.
    e.event_type = 13;
    e.i_value = 2;
    t->process_event(e);
    EXPECT_EQ(t->get_current_index(), 2);
    EXPECT_TRUE(t->get_pages()[2]->visible());
    EXPECT_FALSE(t->get_pages()[0]->visible());
    // The list and the combo have to follow a change that came from neither of them.
    EXPECT_EQ(t->get_tab_list()->get_selected(), 2);
    EXPECT_EQ(t->get_tab_combo()->get_selected_index(), 2);
    // Index 9 lies past the last of three pages, so the event must change nothing. The calls of
    // select_tab below hold the same rule at both ends: -1 and 3 are one step outside 0 to 2.
    e.i_value = 9;
    t->process_event(e);
    EXPECT_EQ(t->get_current_index(), 2);
    e.event_type = 7;
    e.i_value = 1;
    e.s_value = "renamed";
    t->process_event(e);
    EXPECT_EQ(t->get_pages()[1]->get_name(), "renamed");
    t->select_tab(-1);
    t->select_tab(3);
    EXPECT_EQ(t->get_current_index(), 2);
}

TEST_F(tab_widget_test, disabled_pages_get_no_tab_but_keep_their_index)
{
    auto t = make(3);
    t->get_pages()[1]->set_enabled(false);
    t->compute_size();
    auto* tabs = t->get_tab_list();
    ASSERT_EQ(tabs->row_count(), 2);
    // Pages 0 and 2 are left, so row 1 stands for page 2. The custom id, the string id and the id
    // of the combo entry carry the page index; code that goes from a row to a page has to use one
    // of these, not the row number.
    EXPECT_EQ(tabs->get_list_item_at_index(1)->get_custom_id(), 2);
    EXPECT_EQ(tabs->get_list_item_at_index(1)->get_string_id(), "2");
    EXPECT_EQ(t->get_tab_combo()->entries().size(), 2u);
    EXPECT_EQ(t->get_tab_combo()->entries()[1].id, 2);
}

TEST_F(tab_widget_test, the_widget_is_wide_enough_for_its_tabs_and_scrolls_when_narrowed)
{
    // Skin tiles: 16 x 16 scroll buttons and a 40 x 16 combo.
    skin_tiles_[75] = {16, 16};
    skin_tiles_[76] = {16, 16};
    skin_tiles_[74] = {40, 16};
    tab_widget* t = shown(2, false);
    // Measured at each call rather than stored, since the list grows when pages are added further
    // down.
    const auto needed = [t] { return t->get_tab_list()->width() + t->get_tab_combo()->width(); };
    EXPECT_EQ(t->min_size().width, needed());
    EXPECT_GE(t->width(), needed());
    EXPECT_FALSE(t->get_scroll_left_button()->visible());

    // Tabs added while it is maximised; taken out of that state it gets
    // back its narrower size: the tabs no longer fit.
    t->set_maximizable(true);
    ui().set_screens({{0, 0, 1280, 720}});
    ui().maximize(t, 0);
    for (std::int32_t i = 2; i < 6; ++i)
        t->insert_item(new widget("page " + std::to_string(i), 100 + i, true, false, true, point{0, 0}));
    ui().restore_maximized(t, 0);
    // The rest of the test depends on this: if the tabs still fitted, the scroll buttons would
    // have no reason to show and the clicks would prove nothing.
    ASSERT_LT(t->width(), needed());
    button* left = t->get_scroll_left_button();
    button* right = t->get_scroll_right_button();
    ASSERT_TRUE(left->visible());
    ASSERT_TRUE(right->visible());
    // With the scroll buttons shown, the tabs have the width that both buttons and the combo leave
    // over. The largest offset is the part of the list that sticks out of that strip: a list of
    // 720 pixels in a strip of 300 could scroll by 420.
    const std::int32_t strip = t->width() - left->width() - right->width() - t->get_tab_combo()->width();
    const std::int32_t end = t->get_tab_list()->width() - strip;

    // Two clicks on the right button scroll 240 pixels, or stop where no
    // empty space would show; the left button never goes below 0.
    const auto middle = [](const item* b) { return b->global_position() + point{b->width() / 2, b->height() / 2}; };
    click(middle(right), 0);
    click(middle(right), 0);
    EXPECT_EQ(t->get_scroll_offset(), std::min(2 * tab_widget::tab_width, end));
    // Scrolling moves the whole list to the left, so its x is the negated offset.
    EXPECT_EQ(t->get_tab_list()->position().x, -t->get_scroll_offset());
    // Enough clicks to run into the end, where the offset must stay.
    for (int i = 0; i < 10; ++i)
        click(middle(right), 0);
    EXPECT_EQ(t->get_scroll_offset(), end);
    click(middle(left), 0);
    // The step back starts from the offset that was held at the end, not from the twelve steps
    // asked for, so a single click on the left button already has an effect.
    EXPECT_EQ(t->get_scroll_offset(), end - tab_widget::tab_width);
    for (int i = 0; i < 10; ++i)
        click(middle(left), 0);
    EXPECT_EQ(t->get_scroll_offset(), 0);
    EXPECT_EQ(t->get_tab_list()->position().x, 0);
}

TEST_F(tab_widget_test, choosing_a_tab_row_selects_the_page_and_reports_13)
{
    auto t = make(3);
    std::vector<event> seen;
    t->set_callback([&](event& e) { seen.push_back(e); });
    event e;
    e.event_type = 13;
    // In the list's event caller_id is the chosen tab, here 1. In the event the tab widget sends
    // on, i_value holds that index and caller_id holds the page's own id, 100 + 1.
    e.caller_id = 1;
    t->on_tab_list_event(e);
    ui().throw_all_events();
    EXPECT_EQ(t->get_current_index(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, 10);
    EXPECT_EQ(seen[0].i_value, 1);
    EXPECT_EQ(seen[0].caller_id, 101);
    EXPECT_EQ(seen[0].caller_string_id, "1");
}

TEST_F(tab_widget_test, a_detached_page_comes_back_and_never_reports_to_a_tab_widget_that_is_gone)
{
    auto t = make(3);
    widget* page = t->get_pages()[1];
    // Detaching takes the page out of the tab widget and makes it a top container of the interface
    // with a title bar of its own. Its string id keeps the index, which is "1" here.
    t->set_tab_detached(1, true);
    EXPECT_EQ(page->get_parent(), nullptr);
    EXPECT_TRUE(page->is_bar_visible());
    EXPECT_EQ(page->get_string_id(), "1");
    EXPECT_EQ(ui().get_top_containers().back(), page);
    t->set_tab_detached(1, false);
    // Attaching the page again also makes it the current one.
    EXPECT_EQ(page->get_parent(), t.get());
    EXPECT_EQ(t->get_current_index(), 1);

    t->set_tab_detached(1, true);
    t.reset();  // the detached page stays, the interface's
    // The page now outlives its tab widget. A callback it still kept to that widget would run on a
    // destroyed object as soon as the queue is emptied.
    page->throw_event(18);
    ui().throw_all_events();
    EXPECT_FALSE(page->is_fixed());
}

TEST_F(tab_widget_test, a_saved_tab_widget_reloads_its_pages_and_current_tab)
{
    auto t = make(3);
    t->select_tab(1);
    std::stringstream out;
    t->save(out);
    // The current index comes last in the block, after the pages, so that on loading the pages
    // exist by the time it is read.
    EXPECT_NE(out.str().find("<current_tab_id> 1 </current_tab_id> </tab_widget>"), std::string::npos);
    // The maker is found by the opening tag and gives an empty widget; load then reads the block
    // from the same stream, opening tag included.
    auto back = builtin_item_makers().at("<tab_widget>")();
    ASSERT_EQ(back->type(), 10);
    back->load(out);
    auto& loaded = static_cast<tab_widget&>(*back);
    ASSERT_EQ(loaded.get_pages().size(), 3u);
    EXPECT_EQ(loaded.get_current_index(), 1);
    EXPECT_EQ(loaded.get_tab_list()->row_count(), 3);
}

// A label that says when it is deleted.
class watched_label : public label {
public:
    // The flag is held by reference and written in the destructor, so it must be declared before
    // whatever may own the label.
    explicit watched_label(bool& gone) : label("", invalid_id), gone_(gone) {}
    ~watched_label() override { gone_ = true; }

private:
    bool& gone_;
};

TEST_F(tab_widget_test, a_block_child_that_is_not_a_widget_is_deleted_not_kept)
{
    bool gone = false;
    // The reader gets its labels from this maker, so the label inside the block reports its own
    // deletion through gone.
    ui().set_item_maker("<label>", [&] { return std::make_unique<watched_label>(gone); });
    std::stringstream text("<tab_widget>\n<container_widget> <container>\n"
                           "<ii> <label>\n</label>\n </ii>\n"
                           "<ii> <widget>\n<container_widget> <container>\n</container>\n </container_widget> "
                           "</widget>\n </ii>\n"
                           "</container>\n </container_widget> <current_tab_id> 0 </current_tab_id> </tab_widget>\n");
    auto back = builtin_item_makers().at("<tab_widget>")();
    back->load(text);
    // The unwanted label still has to be read up to its closing tag. Otherwise the stream would
    // stand in the middle of it and the widget that follows could not be read.
    EXPECT_FALSE(text.fail());
    EXPECT_EQ(static_cast<tab_widget&>(*back).get_pages().size(), 1u);
    EXPECT_TRUE(gone) << "the label is not a page: the reader deletes it";
}

TEST_F(tab_widget_test, a_widget_that_holds_the_tab_widget_is_not_made_its_page)
{
    auto outer = std::make_unique<widget>("outer", 40, true, true, false, point{0, 0});
    auto* t = new tab_widget("tabs", 3, true, false, false, point{0, 0}, false);
    outer->insert_item(t);
    kelo::test::log_capture logs;
    // Accepting outer would make the tab widget its child and its parent at once, a ring without a
    // root. The refusal has to come before outer is touched, which is why its title bar and
    // visibility are checked too.
    t->insert_item(outer.get());
    EXPECT_EQ(logs.count_containing("cannot be inserted into itself"), 1);
    EXPECT_TRUE(t->get_pages().empty());
    EXPECT_EQ(outer->get_parent(), nullptr);
    EXPECT_TRUE(outer->is_bar_visible()) << "left as it was";
    EXPECT_TRUE(outer->visible());
}

TEST_F(tab_widget_test, only_the_left_and_middle_buttons_choose_a_tab)
{
    tab_widget* t = shown(3, false);
    struct case_ {
        const char* what;
        std::int32_t tab;
        std::int32_t button;
        std::int32_t current;
    };
    // The cases run in order on one widget, so each expected page depends on the case before it:
    // the middle click leaves page 1 current, and both right clicks must leave it there.
    const case_ cases[] = {
        {"left on tab 2", 2, 0, 2},
        {"middle on tab 1", 1, 1, 1},
        {"right on tab 0", 0, 2, 1},
        {"right on tab 2", 2, 2, 1},
    };
    for (const auto& c : cases) {
        // Drops what is still queued, so the count of one event below belongs to this click alone.
        take();
        click(middle_of(*t, c.tab), c.button);
        const auto seen = take();
        EXPECT_EQ(t->get_current_index(), c.current) << c.what;
        EXPECT_TRUE(t->get_pages()[static_cast<std::size_t>(c.current)]->visible()) << c.what;
        EXPECT_EQ(t->get_tab_list()->get_selected(), c.current) << c.what << ": the list shows the current tab";
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].event_type, 13) << c.what;
        EXPECT_EQ(seen[0].i_value, c.current) << c.what;
        EXPECT_EQ(seen[0].caller_id, 100 + c.current) << c.what << ": the current page";
        // A right click still sends an event 13. The tab that was clicked shows in
        // caller_string_id alone, while i_value and caller_id speak of the page that stayed
        // current: for the right click on tab 0 they are "0", 1 and 101.
        EXPECT_EQ(seen[0].caller_string_id, std::to_string(c.tab)) << c.what << ": the tab asked for";
    }
    // Keys still move through the tabs after a right click.
    EXPECT_TRUE(ui().keyboard_event(40, 1));
    EXPECT_EQ(t->get_current_index(), 2);
}

TEST_F(tab_widget_test, renaming_a_tab_puts_the_list_selection_back_on_the_current_tab)
{
    tab_widget* t = shown(3, false);
    list* tabs = t->get_tab_list();
    tabs->set_items_editable(true);
    ASSERT_EQ(t->get_current_index(), 0);
    // The selection strayed to tab 2, whose label the user edits (F2).
    tabs->set_selected(2);
    ui().set_focus(tabs->get_list_item_at_index(2));
    ui().keyboard_event(113, 1);
    ui().keyboard_event(113, 3);
    // Each key as the window sends it: down, the character, up.
    for (const char c : std::string("NEW")) {
        // The character doubles as the key code, which works because the key codes of the letters
        // equal their capitals. Lower case text would need separate codes.
        ui().keyboard_event(c, 1);
        ui().treat_char_input(c);
        ui().keyboard_event(c, 3);
    }
    // Enter commits the edit. The rename must reach page 2, whose label was edited, and must not
    // make it the current page.
    ui().keyboard_event(13, 1);
    const auto seen = take();
    EXPECT_EQ(t->get_pages()[2]->get_name(), "NEW");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().event_type, 7);
    EXPECT_EQ(seen.back().i_value, 2);
    EXPECT_EQ(seen.back().caller_id, 102);
    EXPECT_EQ(t->get_current_index(), 0);
    EXPECT_EQ(tabs->get_selected(), 0);
}

TEST_F(tab_widget_test, dragging_a_tab_reports_one_move_with_one_element_lists)
{
    tab_widget* t = shown(3, true);
    const point from = middle_of(*t, 0);
    const item* last = t->get_tab_list()->get_list_item_at_index(2);
    // Four pixels inside the right edge of the last row, so the drop falls on its far half and
    // counts as after the row rather than before it.
    const point to = last->global_position() + point{last->width() - 4, last->height() / 2};
    ui().mouse_input(from.x, from.y, 0, 0);
    // The press may report a selection of its own; it is dropped here so that what follows comes
    // from the drag.
    take();
    ui().mouse_input(from.x + 5, from.y, 0, -1);
    ui().mouse_input(to.x, to.y, 0, -1);
    ui().mouse_input(to.x, to.y, 0, -1);
    ui().mouse_input(to.x, to.y, 0, 1);
    std::vector<event> moves;
    // Other events may come along with the drag, so just those of type 14 are counted. Two moves
    // over the target and the release must still add up to one.
    for (const event& e : take())
        if (e.event_type == 14)
            moves.push_back(e);
    ASSERT_EQ(moves.size(), 1u);
    const event& moved = moves[0];
    EXPECT_EQ(moved.id, 3);
    EXPECT_EQ(moved.l_value, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(moved.l_value_ids, (std::vector<std::int32_t>{0}));
    EXPECT_DOUBLE_EQ(moved.a_data, 2.0) << "the target tab";
    EXPECT_DOUBLE_EQ(moved.c_data, 1.0) << "after it";
    // A new event: nothing else of the list's event comes along.
    const event fresh;
    EXPECT_EQ(moved.i_value, fresh.i_value);
    EXPECT_EQ(moved.caller_id, fresh.caller_id);
    EXPECT_EQ(moved.s_value, "");
    EXPECT_EQ(moved.s_data, "");
    EXPECT_DOUBLE_EQ(moved.b_data, fresh.b_data);
    // The pages themselves keep their order.
    EXPECT_EQ(t->get_pages()[0]->get_name(), "page 0");
}

}  // namespace
}  // namespace kelo::wixel
