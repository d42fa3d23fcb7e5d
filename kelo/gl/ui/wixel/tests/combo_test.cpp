/*
 * Drives a combo by hand-made mouse, key, search and list events and checks the chosen entry, the
 * filtered rows and the events that come out. The fixture builds a combo of five entries whose
 * callback copies each event into events_; take() makes the interface throw what it holds and
 * hands over the copies. Tests therefore call take() before a step to drop older events and after
 * it to see the new ones. The list, the search field and the pop-up are reached through the combo,
 * mostly after press() has opened the drop-down.
 */
#include "kelo/gl/ui/wixel/combo.h"

#include "kelo/gl/ui/wixel/item_factory.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/tests/support/list_support.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace kelo::wixel {
namespace {

class combo_test : public test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        ui().set_screen_size(1280, 720);
        c_ = std::make_unique<combo>("tip", 5);
        c_->set_callback([this](event& e) { events_.push_back(e); });
        // Ids run 10 to 14 for indices 0 to 4, so an id cannot pass for an index. "Cab" stands at
        // 2 and at 4, which shows up a lookup by name alone.
        c_->entries() = {{"abc", 10}, {"xaby", 11}, {"Cab", 12}, {"zz", 13}, {"Cab", 14}};
    }
    void TearDown() override
    {
        // Released here by hand, because a member would otherwise live on past the base TearDown,
        // until the fixture object itself is destroyed.
        c_.reset();
        wixel_fixture::TearDown();
    }
    std::vector<event> take()
    {
        ui().throw_all_events();
        // The exchange leaves events_ empty, so the next call returns only what came after this
        // one.
        return std::exchange(events_, {});
    }
    // Toggles the drop-down: a press opens a closed combo and closes an open one.
    void press()
    {
        mouse_state m;
        m.state = mouse_state::pressed;
        c_->mouse_event(m);
    }
    // What the search field reports as the user types.
    void type(const std::string& text)
    {
        // The event goes straight to the combo's handler, without any text being inserted in the
        // field.
        event e;
        e.event_type = 7;
        e.s_value = text;
        c_->on_search_event(e);
    }
    // Names in the order shown, after filtering. The cast is unchecked, and the tests call this
    // with the drop-down open.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (const list_item* e : static_cast<list*>(c_->get_combo_list())->get_list_items())
            out.push_back(e->get_name());
        return out;
    }

    std::unique_ptr<combo> c_;
    std::vector<event> events_;
};

TEST_F(combo_test, selection_steps_clamp_and_report_the_entry)
{
    EXPECT_EQ(c_->type(), 12);
    c_->set_selected(2);
    EXPECT_EQ(c_->get_name(), "Cab");
    take();
    c_->set_skin_type(3);
    EXPECT_TRUE(c_->key_event(40, 1));
    EXPECT_EQ(c_->get_selected_index(), 3);
    auto seen = take();
    ASSERT_EQ(seen.size(), 1u);
    // The event describes the entry in several ways: its id in i_value, its name in s_value and
    // event_name, its index in a_data. The two 13s are unrelated: event_type is the kind of event,
    // i_value the id of "zz".
    EXPECT_EQ(seen[0].type, 12);
    EXPECT_EQ(seen[0].event_type, 13);
    EXPECT_EQ(seen[0].i_value, 13);
    EXPECT_EQ(seen[0].s_value, "zz");
    EXPECT_DOUBLE_EQ(seen[0].a_data, 3);
    EXPECT_EQ(seen[0].event_name, "zz");

    c_->set_selected(4);
    c_->switch_selection(true);
    EXPECT_EQ(c_->get_selected_index(), 4) << "the last entry stays";
    EXPECT_TRUE(c_->set_selected_id(11));
    EXPECT_EQ(c_->get_selected_index(), 1);
    // An unknown id clears the selection; it does not leave entry 1 chosen.
    EXPECT_FALSE(c_->set_selected_id(99));
    EXPECT_EQ(c_->get_selected_index(), -1);
    EXPECT_EQ(c_->get_name(), "");

    c_->clear();
    // With no entries there is nothing to clamp to, so a step must leave the index at -1.
    c_->switch_selection(false);
    EXPECT_EQ(c_->get_selected_index(), -1);
    EXPECT_EQ(c_->get_selected_text(), "");
}

TEST_F(combo_test, typing_filters_by_case_free_substring_and_duplicates_map_to_the_right_entry)
{
    c_->set_selected(-1);
    press();
    ASSERT_TRUE(c_->is_open());
    // This text stands in the field when nothing is selected; otherwise the placeholder is the
    // selected name.
    EXPECT_EQ(c_->get_search_label()->get_placeholder(), "Search item");
    EXPECT_EQ(rows().size(), 5u);
    EXPECT_EQ(ui().get_focus_item(), c_->get_combo_list());
    type("AB");
    EXPECT_EQ(rows(), (std::vector<std::string>{"abc", "xaby", "Cab", "Cab"}));
    // Maps a filtered row to its entry: rows 0, 1, 2, 3 stand for entries 0, 1, 2, 4, since "zz"
    // is left out.
    EXPECT_EQ(c_->get_entry_index(1), 1);
    EXPECT_EQ(c_->get_entry_index(3), 4) << "the second Cab, id 14";
    type("c");
    EXPECT_EQ(rows(), (std::vector<std::string>{"abc", "Cab", "Cab"}));
    take();
    // Choosing the third row picks the entry with id 14.
    event chosen;
    chosen.event_type = 13;
    // A list event carries the row, not the id. Rows 0, 1, 2 are now entries 0, 2, 4, so row 2
    // gives index 4 and id 14.
    chosen.i_value = 2;
    c_->on_list_event(chosen);
    EXPECT_FALSE(c_->is_open());
    EXPECT_EQ(c_->get_selected_index(), 4);
    const auto seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].i_value, 14);
    EXPECT_TRUE(c_->filtered_entries().empty());
}

TEST_F(combo_test, escape_restores_the_selection_the_drop_down_opened_with)
{
    c_->set_selected(1);
    press();
    EXPECT_EQ(c_->get_search_label()->get_placeholder(), "xaby");
    auto* l = static_cast<list*>(c_->get_combo_list());
    EXPECT_EQ(l->get_selected(), 1);
    take();
    // Arrows in the list commit each step.
    EXPECT_TRUE(l->key_event(40, 1));
    // The same key with 3 as its second argument is not taken, so the list moves one step only,
    // from 1 to 2.
    EXPECT_FALSE(l->key_event(40, 3));
    take();
    EXPECT_EQ(c_->get_selected_index(), 2);
    EXPECT_TRUE(l->key_event(27, 1));
    const auto seen = take();
    EXPECT_FALSE(c_->is_open());
    EXPECT_EQ(c_->get_selected_index(), 1);
    ASSERT_FALSE(seen.empty());
    // Only the last event counts here: it must report id 11, the entry restored.
    EXPECT_EQ(seen.back().i_value, 11);
}

TEST_F(combo_test, up_from_the_first_row_goes_to_the_search_field)
{
    c_->set_selected(0);
    press();
    auto* l = static_cast<list*>(c_->get_combo_list());
    EXPECT_TRUE(l->key_event(38, 1));
    EXPECT_EQ(l->get_selected(), -1);
    l->key_event(38, 3);
    take();
    // Focus is checked after both key calls and a flush. Leaving the list also clears the combo's
    // own selection.
    EXPECT_EQ(ui().get_focus_item(), c_->get_search_label());
    EXPECT_TRUE(c_->get_search_label()->is_editing());
    EXPECT_EQ(c_->get_selected_index(), -1);
}

TEST_F(combo_test, a_combo_near_the_bottom_opens_upward)
{
    // The screen is 720 high, so only 20 pixels remain below y 700.
    c_->set_position(10, 700);
    press();
    EXPECT_TRUE(c_->is_opened_upward());
    auto* l = c_->get_combo_list();
    EXPECT_EQ(l->position(), (point{0, 0}));
    EXPECT_EQ(c_->get_search_label()->position(), (point{0, l->height()}));
    // The field sits under the list inside the pop-up, so with this top edge it lands at y 700,
    // level with the combo.
    EXPECT_EQ(c_->get_pop_up()->position().y, 700 - l->height());
}

TEST_F(combo_test, with_confirmation_cancel_returns_to_the_previous_entry)
{
    c_->set_selected(0);
    c_->set_ask_confirmation(true, "Sure?");
    press();  // previous := 0
    event chosen;
    chosen.event_type = 13;
    chosen.i_value = 3;
    c_->on_list_event(chosen);
    EXPECT_TRUE(take().empty()) << "nothing yet: a box asks";
    ASSERT_FALSE(ui().get_popups().empty());
    auto* box = dynamic_cast<message_box*>(ui().get_popups().back());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_name(), "Confirmation Box");
    std::vector<event> seen;
    // The answer arrives at the interface's callback under the combo's id, 5, so the test passes
    // it on to process_event itself.
    ui().set_callback([&](event& e) { seen.push_back(e); });
    EXPECT_TRUE(box->key_event(27, 1));
    ui().throw_all_events();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].id, 5);
    // The id of entry 0, the one selected when the drop-down opened.
    EXPECT_EQ(seen[0].i_value, 10);
    c_->process_event(seen[0]);
    EXPECT_EQ(c_->get_selected_index(), 0);
}

TEST_F(combo_test, a_search_field_destroyed_with_the_combo_reports_to_nobody)
{
    c_->set_selected(0);
    press();
    label* field = c_->get_search_label();
    ui().set_focus(field);
    field->set_edit_enable(true);
    field->insert("ab");
    // From here on field points at a destroyed label and must not be used.
    c_.reset();  // the pop-up and the field go with it, while editing
    take();      // a late report must not reach the destroyed combo
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(ui().get_active_popup(), nullptr);
}

TEST_F(combo_test, closing_while_the_field_edits_drops_its_late_report_safely)
{
    c_->set_selected(0);
    press();
    label* field = c_->get_search_label();
    field->set_edit_enable(true);
    field->insert("zz");
    take();
    EXPECT_EQ(rows(), std::vector<std::string>{"zz"});
    // Cancelled while the field edits: the interface hides the drop-down,
    // as a press elsewhere does; the field goes with it, reporting its text.
    ui().set_popup(nullptr);
    take();
    EXPECT_FALSE(c_->is_open());
    EXPECT_EQ(ui().get_active_popup(), nullptr);
    // The typed "zz" was only a filter; dropping it leaves the earlier choice in place.
    EXPECT_EQ(c_->get_selected_index(), 0);

    // Opened again: an empty field over every entry, and the same text
    // filters again.
    press();
    ASSERT_TRUE(c_->is_open());
    EXPECT_EQ(c_->get_search_label()->get_name(), "");
    EXPECT_EQ(rows().size(), 5u);
    type("zz");
    EXPECT_EQ(rows(), std::vector<std::string>{"zz"});

    // Closed by a press on the combo itself, the same holds.
    c_->get_search_label()->set_edit_enable(true);
    c_->get_search_label()->insert("ab");
    press();
    take();
    EXPECT_FALSE(c_->is_open());
    press();
    EXPECT_EQ(c_->get_search_label()->get_name(), "");
    EXPECT_EQ(rows().size(), 5u);
}

TEST_F(combo_test, the_wheel_steps_only_when_asked)
{
    c_->set_selected(1);
    mouse_state m;
    m.state = mouse_state::wheel_towards;
    EXPECT_FALSE(c_->mouse_event(m));
    c_->set_wheel_steps(true);
    EXPECT_TRUE(c_->mouse_event(m));
    EXPECT_EQ(c_->get_selected_index(), 2);
    m.state = mouse_state::wheel_away;
    c_->set_selected(0);
    // At the first entry the wheel is still taken, though the index cannot go below 0.
    EXPECT_TRUE(c_->mouse_event(m));
    EXPECT_EQ(c_->get_selected_index(), 0);
}

TEST_F(combo_test, its_block_keeps_names_with_blanks_and_ids)
{
    c_->entries() = {{"Tab 1", 7}, {"two", 8}};
    c_->set_selected(1);
    std::stringstream out;
    c_->save(out);
    EXPECT_NE(out.str().find("<ci> <name>\nTab 1\n</name>\n<id> 7 </id> </ci> "), std::string::npos);
    // Starts without an id, so the 5 checked below can only come from the block.
    combo back("", invalid_id);
    back.load(out);
    EXPECT_EQ(back.entries(), c_->entries());
    EXPECT_EQ(back.get_selected_index(), 1);
    EXPECT_EQ(back.get_id(), 5);

    std::istringstream foreign("<list> </list>");
    back.load(foreign);
    std::string first;
    foreign >> first;
    // A block with another tag must leave the stream where it was, so that the next reader still
    // finds its tag.
    EXPECT_EQ(first, "<list>");
    EXPECT_EQ(builtin_item_makers().at("<combo>")()->type(), 12);
}

}  // namespace
}  // namespace kelo::wixel
