/*
 * Checks menus from the width of a single entry up to a window's menu bar driven by simulated
 * presses and releases. The first fixture calls the mouse methods of menus directly with local
 * positions and collects the queued events through take(). The second puts a bar in a window and
 * sends global positions through the interface, so the choice between the list, the bar and the
 * items beneath takes part. In a drop-down the release chooses, not the press, and the chosen
 * entry reports its own id along with the menu's caller.
 */
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/menu.h"
#include "kelo/gl/ui/wixel/menu_button.h"
#include "kelo/gl/ui/wixel/menu_toggle.h"
#include "kelo/gl/ui/wixel/sub_menu_toggle.h"
#include "kelo/gl/ui/wixel/widget.h"

#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/system/virtual_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelo::wixel {
namespace {

// Callbacks of menus and entries append to one vector, so a test can check the order of events
// across several senders.
class menu_test : public test::wixel_fixture {
protected:
    // Without throwing the queue first, a click would seem to have reported nothing. The swap
    // leaves events_ empty for the next step.
    std::vector<event> take()
    {
        ui().throw_all_events();
        return std::exchange(events_, {});
    }
    // The point is relative to the menu or bar that gets the state, not to the screen.
    mouse_state at(std::int32_t state, point local)
    {
        mouse_state m;
        m.state = state;
        m.local_position = local;
        return m;
    }
    // Returns a bare new object that the caller has to place: one test wraps it in a unique_ptr,
    // another hands it to a bar. The callback brings the menu's own opening event into events_.
    contextual_menu* drop_down(const std::string& name, std::int32_t id)
    {
        auto* d = new contextual_menu(name, id, nullptr);
        d->set_callback([this](event& e) { events_.push_back(e); });
        return d;
    }
    std::vector<event> events_;
};

TEST_F(menu_test, entry_widths_follow_text_and_shortcut_buttons_take_at_least_120)
{
    // With a shortcut the width is text + 8 + shortcut + 32, here 30 + 8 + 40 + 32 = 110, which
    // the last flag raises to the minimum of 120. Without one it is 30 + 8 = 38.
    EXPECT_EQ(menu_entry_width(30, 40, true, true), 120);
    EXPECT_EQ(menu_entry_width(30, 40, true, false), 110);
    EXPECT_EQ(menu_entry_width(30, 0, false, false), 38);
    // Ten pixels a character replace the fixture's usual 7, and have to be set before the entries
    // below are measured.
    text_.advance = 10;
    menu_button b("abc", 1);  // 30 pixels of text
    b.set_auto_resize(true);
    b.set_shortcut({76, true, false, false});  // "Ctrl+L": 60 pixels
    EXPECT_EQ(b.get_shortcut_text(), "Ctrl+L");
    // The sum of 130 is above the minimum and stays as it is. The plain button's 38 is raised to
    // 120, while the toggle keeps its 38 because the minimum holds for buttons.
    EXPECT_EQ(b.width(), 30 + 8 + 60 + 32);
    menu_button plain("abc", 2);
    plain.set_auto_resize(true);
    EXPECT_EQ(plain.width(), 120);
    menu_toggle t("abc", 3, false);
    t.set_auto_resize(true);
    EXPECT_EQ(t.width(), 38);
}

TEST_F(menu_test, an_entry_shows_the_first_shortcut_registered_for_its_id)
{
    shortcut per_item;
    per_item.key_code = 83;  // S
    per_item.ctrl = true;
    per_item.shift = true;
    per_item.target_id = 7;
    // Registered first and for the same id 7, yet it loses: the lookup goes through the global
    // records before those of single items.
    ui().add_shortcut(3, per_item);
    shortcut global;
    global.key_code = 76;  // L
    global.ctrl = true;
    global.target_id = 7;
    ui().add_global_shortcut(global);

    // An entry finds its key by matching its own id with target_id, so id 8, for which nothing is
    // registered, gets an empty text.
    menu_button save("Save", 7);
    EXPECT_EQ(save.get_shortcut_text(), "Ctrl+L") << "global records come first";
    menu_button other("Other", 8);
    EXPECT_EQ(other.get_shortcut_text(), "");

    // A toggle entry of the same action shows the same key and makes room
    // for it: 28 + 8 + 42 + 32, without the buttons' minimum.
    menu_toggle wrap("Wrap", 7, false);
    EXPECT_EQ(wrap.get_shortcut_text(), "Ctrl+L");
    wrap.set_auto_resize(true);
    // At 7 pixels a character, 28 is "Wrap" and 42 is "Ctrl+L". The total of 110 stays under the
    // 120 that a button would be raised to.
    EXPECT_EQ(wrap.width(), 28 + 8 + 42 + 32);
    menu_toggle plain("Wrap", 8, false);
    EXPECT_EQ(plain.get_shortcut_text(), "");
}

TEST_F(menu_test, long_labels_are_cut_with_dots_and_vanish_when_even_dots_do_not_fit)
{
    menu_button b("abcdefghijkl", 1);  // 84 pixels
    b.set_size(60, 16);                // room: 56
    // Five letters and the dots would take 35 + 21 = 56, and a text that exactly fills the room is
    // not accepted, so four letters remain.
    EXPECT_EQ(b.get_displayed_label(), "abcd...");  // 28 + 21 = 49 < 56
    EXPECT_EQ(b.get_label_size().width, 49);
    // The room is now 16, less than the 21 pixels of the dots alone, so the label becomes empty
    // instead of running over the edge.
    b.set_size(20, 16);
    EXPECT_EQ(b.get_displayed_label(), "");
    EXPECT_EQ(b.get_label_size().width, 0);
}

TEST_F(menu_test, a_long_utf8_label_is_cut_between_its_characters)
{
    // The literal is split before the d because a hex escape swallows the hex digits that follow
    // it, and d is one. The four characters kept below take six bytes; a cut after four bytes
    // would fall inside the third character.
    menu_button b("\xC3\xBCn\xC3\xAF \xC3\xA7\xC3\xB8" "d\xC3\xA9 \xC3\xBCn\xC3\xAF", 1);  // 12 characters
    b.set_size(60, 16);
    EXPECT_EQ(b.get_displayed_label(), "\xC3\xBCn\xC3\xAF ...");  // 28 + 21 = 49 < 56
    EXPECT_EQ(b.get_label_size().width, 49);
}

TEST_F(menu_test, the_interface_opens_a_contextual_menu_for_its_focus_item)
{
    test::test_item target("target", 12);
    target.set_string_id("row 12");
    // Nothing calls set_caller() in this test: the menu gets its caller's id and string id from
    // the item in focus, so the focus has to be set before the menu is shown.
    ui().set_focus(&target);
    std::unique_ptr<contextual_menu> menu(drop_down("ctx", 40));
    ui().show_contextual_menu(*menu);
    EXPECT_EQ(menu->get_caller_id(), 12);
    EXPECT_EQ(menu->get_caller_string_id(), "row 12");
    auto seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event_type, 24);
    EXPECT_EQ(seen[0].id, 40);
    EXPECT_EQ(seen[0].caller_id, 12);
    EXPECT_EQ(seen[0].s_value, "row 12");
    EXPECT_EQ(ui().get_active_popup(), menu.get());
}

TEST_F(menu_test, choosing_a_menu_entry_posts_the_callers_ids)
{
    contextual_menu menu("ctx", 40, nullptr);
    menu_button cut("Cut", 41);
    menu_button off("Off", 42);
    // This has to come before the insertion, since the menu stores a copy that a later change to
    // off would not reach.
    off.set_enabled(false);
    menu.insert_item(cut);
    menu.insert_item(off);
    auto* entries = menu.get_entries();
    ASSERT_EQ(entries->child_count(), 2u);
    // The menu's entries are copies, so the callback goes on them; set on cut or off now, it would
    // hear nothing.
    for (item* e : entries->get_children())
        e->set_callback([this](event& ev) { events_.push_back(ev); });
    menu.set_callback([this](event& ev) { events_.push_back(ev); });
    menu.set_caller(12, "row 12");
    menu.compute_size();
    item* first = entries->get_children()[0];
    item* second = entries->get_children()[1];
    // The mouse calls below take menu coordinates, so the position of the entry and that of the
    // entry container are added up. They are read after compute_size(), once the layout is
    // settled.
    const point p1 = first->position() + entries->position() + point{3, 3};
    const point p2 = second->position() + entries->position() + point{3, 3};

    // The menu takes the press on a disabled entry all the same, but lets the release go by
    // unhandled and posts nothing.
    auto press_off = at(mouse_state::pressed, p2);
    EXPECT_TRUE(menu.mouse_event(press_off));
    auto release_off = at(mouse_state::released, p2);
    EXPECT_FALSE(menu.mouse_event(release_off)) << "a disabled entry";
    EXPECT_TRUE(take().empty());
    auto press = at(mouse_state::pressed, p1);
    EXPECT_TRUE(menu.mouse_event(press));
    EXPECT_TRUE(take().empty()) << "only the release chooses";
    auto release = at(mouse_state::released, p1);
    EXPECT_TRUE(menu.mouse_event(release));
    // The menu's caller travels on the entry's event twice, the id in caller_id and i_value, the
    // text in caller_string_id and s_value. The type and id are the entry's own, not the menu's.
    auto seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, 28);
    EXPECT_EQ(seen[0].event_type, 0);
    EXPECT_EQ(seen[0].id, 41);
    EXPECT_EQ(seen[0].caller_id, 12);
    EXPECT_EQ(seen[0].i_value, 12);
    EXPECT_EQ(seen[0].caller_string_id, "row 12");
    EXPECT_EQ(seen[0].s_value, "row 12");

    menu.throw_opened();
    seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, 26);
    EXPECT_EQ(seen[0].event_type, 24);
    EXPECT_EQ(seen[0].id, 40);
    EXPECT_EQ(seen[0].i_value, 12);

    menu.mouse_on(p1);
    EXPECT_TRUE(static_cast<menu_button*>(first)->is_highlighted());
    // Moving to the disabled entry has to take the highlight off the first one, even though no
    // other entry gets it.
    menu.mouse_on(p2);
    EXPECT_FALSE(static_cast<menu_button*>(first)->is_highlighted());
    EXPECT_FALSE(static_cast<menu_button*>(second)->is_highlighted()) << "disabled";
    menu.mouse_out();
}

TEST_F(menu_test, contextual_menu_entries_share_the_widest_width)
{
    contextual_menu menu("ctx", 40, nullptr);
    EXPECT_EQ(menu.type(), 26);
    EXPECT_EQ(menu.get_caller_id(), invalid_id);
    for (const std::int32_t w : {80, 150, 100}) {
        // The button lives for one pass of the loop, so the menu must hold its own copy. A wider
        // newcomer also widens the entries already there: the first one grows from 80 to 150.
        menu_button b("e", invalid_id);
        b.set_size(w, 16);
        menu.insert_item(b);
    }
    for (const item* e : menu.get_entries()->get_children())
        EXPECT_EQ(e->width(), 150);
    // The width is shared in the other direction too: an entry that comes later and is narrower is
    // raised to the 150 already reached.
    menu_button narrow("n", invalid_id);
    narrow.set_size(60, 16);
    menu.insert_item(narrow);
    EXPECT_EQ(menu.get_entries()->get_children().back()->width(), 150);
    EXPECT_EQ(narrow.width(), 60) << "the caller keeps its own entry";
}

TEST_F(menu_test, press_opens_hover_switches_and_a_second_press_closes)
{
    menu bar("", 30);
    bar.insert_item(drop_down("File", 31));
    bar.insert_item(drop_down("Edit", 32));
    bar.insert_item(drop_down("View", 33));
    bar.set_auto_resize(true);  // as a window's menu bar
    const auto& entries = bar.get_entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1]->get_index(), 1);
    EXPECT_EQ(entries[1]->get_name(), "Edit");
    EXPECT_EQ(entries[1]->type(), 25);
    // get_entries() gives the bar's own entries and not copies, so disabling one here takes effect
    // in the presses below.
    entries[2]->set_enabled(false);
    const auto inside = [&](std::size_t k) { return entries[k]->position() + point{2, 2}; };

    // Without menu mode, hovering only highlights.
    bar.mouse_on(inside(1));
    EXPECT_TRUE(entries[1]->is_highlighted());
    EXPECT_FALSE(entries[1]->value());
    EXPECT_FALSE(bar.get_drop_downs()[1]->visible());

    // This press starts menu mode, which the interface tracks as an active popup and an open bar.
    // From here on hovering opens lists and no longer just highlights.
    auto press = at(mouse_state::pressed, inside(0));
    EXPECT_TRUE(bar.mouse_event(press));
    EXPECT_TRUE(entries[0]->value());
    EXPECT_TRUE(bar.get_drop_downs()[0]->visible());
    EXPECT_EQ(ui().get_active_popup(), bar.get_drop_downs()[0]);
    EXPECT_TRUE(ui().is_menu_open());
    EXPECT_EQ(ui().get_open_menu_bar(), &bar);
    EXPECT_EQ(bar.get_drop_downs()[0]->position().y, entries[0]->height() + 1 + 1);
    auto seen = take();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].event_type, 24);

    // There is no press here: with a list open, moving onto "Edit" closes "File" and opens "Edit"
    // in one step.
    bar.mouse_on(inside(1));
    EXPECT_FALSE(entries[0]->value());
    EXPECT_FALSE(bar.get_drop_downs()[0]->visible());
    EXPECT_TRUE(entries[1]->value());
    EXPECT_TRUE(bar.get_drop_downs()[1]->visible());

    // A false result passes the release on, while true means the bar has used it up. The bar's
    // last column lies past its entries and so counts as background.
    auto release = at(mouse_state::released, inside(1));
    EXPECT_FALSE(bar.mouse_event(release)) << "a release over an entry goes on";
    auto release_bg = at(mouse_state::released, {bar.width() - 1, 1});
    EXPECT_TRUE(bar.mouse_event(release_bg));

    // The same background point that left the lists alone on release ends menu mode on a press and
    // hides whatever was open.
    auto again = at(mouse_state::pressed, {bar.width() - 1, 1});
    EXPECT_TRUE(bar.mouse_event(again));
    EXPECT_FALSE(ui().is_menu_open());
    EXPECT_EQ(ui().get_open_menu_bar(), nullptr);
    for (const auto* d : bar.get_drop_downs())
        EXPECT_FALSE(d->visible());

    // The bar takes the press but opens nothing, so a disabled title can neither start menu mode
    // nor change its value.
    auto disabled = at(mouse_state::pressed, inside(2));
    EXPECT_TRUE(bar.mouse_event(disabled));
    EXPECT_FALSE(entries[2]->value());
    EXPECT_FALSE(ui().is_menu_open());

    // The lists are closed by now, so being a descendant of the bar does not depend on being
    // visible.
    EXPECT_TRUE(bar.is_ancestor_of(bar.get_drop_downs()[1]->get_entries()));
}

// A window's menu bar driven as the window sends presses and releases.
class menu_input_test : public test::input_fixture {
protected:
    // The pointers are for looking only and own nothing: the window has been handed to the
    // interface and the list to the bar.
    struct file_menu {
        widget* window = nullptr;
        contextual_menu* list = nullptr;
        point title;  // a point on the bar's "File"
    };
    // A window at (100, 100) whose menu bar holds "File" (31), with "Open
    // Recording" (32) and "Resume live preview" (33).
    file_menu add_window_with_file_menu()
    {
        auto* w = new widget("window", 900, true, true, false, {100, 100});
        ui().insert_container(w);
        auto bar = make_shared_item<menu>("", invalid_id);
        auto* file = new contextual_menu("File", 31, nullptr);
        file->insert_item(menu_button("Open Recording", 32));
        file->insert_item(menu_button("Resume live preview", 33));
        bar->insert_item(file);
        w->set_menu(bar);
        w->set_size(300, 200);
        // The title's point is read last, once the window has its bar and its size, so later
        // layout cannot shift it.
        return {w, file, bar->get_entries()[0]->global_position() + point{3, 3}};
    }
    // The ids of the entries whose clicks the application received.
    std::vector<std::int32_t> chosen() const
    {
        // Other events, such as the opening of a list, are left out by type and event type, so a
        // test can compare the ids exactly.
        std::vector<std::int32_t> ids;
        for (const event& e : events)
            if (e.type == menu_button::type_code && e.event_type == 0)
                ids.push_back(e.id);
        return ids;
    }
};

// As on a desktop, the release chooses: a press on the title or on another
// entry may slide to the entry it is let go on.
TEST_F(menu_input_test, the_entry_the_pointer_is_let_go_on_is_chosen)
{
    struct case_ {
        const char* what;
        bool title_clicked_first;  // else the title's press begins the gesture
        const char* pressed_on;
        const char* released_on;
        std::vector<std::int32_t> chosen;
    };
    const case_ cases[] = {
        {"a click on the entry", true, "open", "open", {32}},
        {"pressed on one entry, released on the next", true, "open", "resume", {33}},
        {"pressed on the title, released on an entry", false, "title", "open", {32}},
    };
    for (const auto& c : cases) {
        // googletest has already run SetUp() before the body and runs TearDown() once more after
        // it, so both have to bear being repeated. Calling them in each pass gives each case a
        // fresh window and closed menus.
        SetUp();
        const auto [w, file, title] = add_window_with_file_menu();
        if (c.title_clicked_first) {
            press(title);
            release(title);
        }
        // In the slide case the list must still be closed here, or the press on the title would
        // close it instead of opening it.
        ASSERT_TRUE(c.title_clicked_first || !file->visible());
        // Works out the point at the moment of the call. For a slide from the title, the entry's
        // position is thus read after the press has opened the list.
        const auto at = [&](const std::string& where) {
            const auto& entries = file->get_entries()->get_children();
            return where == "title" ? title
                                    : entries[where == "open" ? 0 : 1]->global_position() + point{3, 3};
        };
        press(at(c.pressed_on));
        ASSERT_TRUE(file->visible()) << c.what;
        // Events of the press are dropped, so the ids compared below come from the release alone.
        // An entry chosen too early, on the press, would leave the list of ids empty.
        events.clear();
        release(at(c.released_on));
        EXPECT_EQ(chosen(), c.chosen) << c.what;
        TearDown();
    }
}

// The list of a window's menu bar over an item, the pointer resting on the
// entry over it: the list closes, and the item is lit in the next frame.
TEST_F(menu_input_test, the_item_under_the_entry_lights_up_in_the_frame_after_the_list_closes)
{
    struct case_ {
        const char* what;
        // Receives the point where the pointer rests, so that choosing an entry can click there
        // without moving it; the Escape case has no use for it.
        std::function<void(point entry)> close;
        std::vector<std::int32_t> chosen;
    };
    const case_ cases[] = {
        {"closed by Escape",
         [this](point) {
             ui().keyboard_event(vk::escape, 1);
             ui().keyboard_event(vk::escape, 3);
         },
         {}},
        {"an entry chosen",
         [this](point entry) {
             press(entry);
             release(entry);
         },
         {32}},
    };
    for (const auto& c : cases) {
        SetUp();
        wixel_interface::draw_access::drawing_suspended(ui()) = true;
        const auto [w, file, title] = add_window_with_file_menu();
        press(title);
        release(title);
        ASSERT_TRUE(file->visible()) << c.what;
        const item* open = file->get_entries()->get_children()[0];
        const point entry = open->global_position() + point{open->width() / 2, open->height() / 2};
        auto* under = new test::mouse_probe("under", 501);
        w->insert_item(under);
        // Global coordinates are turned into the window's own. The probe starts 10 left of and 5
        // above the pointer and measures 40 by 20, so the pointer is well inside it.
        under->set_position(entry.x - 10 - w->global_position().x, entry.y - 5 - w->global_position().y);
        under->set_size(40, 20);
        // The first frame settles the hover with the list still open. It proves that the list
        // shields the probe, without which the check after closing would show nothing.
        ui().update_mouse(entry.x, entry.y);
        ui().draw();
        ASSERT_TRUE(file->visible()) << c.what;
        ASSERT_FALSE(under->is_hovered()) << c.what << ": the list is over it";

        events.clear();
        c.close(entry);
        // One frame has to be enough, and the pointer is not moved elsewhere first: the hover must
        // be worked out anew because the list is gone, not because the mouse travelled.
        ui().draw();
        EXPECT_FALSE(file->visible()) << c.what;
        EXPECT_TRUE(under->is_hovered()) << c.what;
        EXPECT_EQ(ui().get_hover_item(), under) << c.what;
        EXPECT_EQ(chosen(), c.chosen) << c.what;
        TearDown();
    }
}

TEST_F(menu_test, menu_toggles_report_their_value_with_the_caller)
{
    menu_toggle t("Wrap", 50, true);
    t.set_callback([this](event& e) { events_.push_back(e); });
    // The toggle was built with true and reports true, so select() sends the value as it stands
    // and does not flip it. The caller is passed in directly, as no menu surrounds the toggle
    // here.
    t.select(3, "three");
    const auto seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, 30);
    EXPECT_EQ(seen[0].event_type, 12);
    EXPECT_TRUE(seen[0].b_value);
    EXPECT_EQ(seen[0].caller_id, 3);
    EXPECT_EQ(seen[0].s_value, "three");
}

}  // namespace
}  // namespace kelo::wixel
