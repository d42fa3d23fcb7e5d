// Keyboard input through the interface: key transitions, the interface's
// own keys, the focus chain, the three shortcut tables and characters.
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/menu.h"
#include "kelo/gl/ui/wixel/menu_button.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/sub_menu_toggle.h"
#include "kelo/gl/ui/wixel/shortcut.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/virtual_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelo::wixel {
namespace {

using test::mouse_probe;
using test::window_box;
using access = wixel_interface::state_access;

// Raw states as the caller passes them. There is no constant for a repeat, because the interface
// works that out itself when it sees the same key go down again.
constexpr int down = 1;
constexpr int up = 3;

// The alt and shift flags keep the defaults of the record. The mask has one bit per transition,
// bit n for transition n: 2 answers a first press, 4 a repeat, and 6 both.
shortcut make_shortcut(std::int32_t key, bool ctrl, std::uint32_t mask, std::int32_t target,
                       bool allowed_while_locked = false)
{
    shortcut record;
    record.key_code = key;
    record.ctrl = ctrl;
    record.key_state_mask = mask;
    record.target_id = target;
    record.allowed_while_locked = allowed_while_locked;
    return record;
}

// Adds a view of the events the fixture has collected, so that a test can tell which shortcuts
// fired and in what order.
class interface_keyboard_test : public test::input_fixture {
protected:
    // Type 6 marks a shortcut event, and its id is the target of the record. Other event types are
    // skipped, so events caused by windows or popups don't disturb the comparison.
    std::vector<std::int32_t> shortcut_targets() const
    {
        std::vector<std::int32_t> ids;
        for (const event& e : events)
            if (e.event_type == 6)
                ids.push_back(e.id);
        return ids;
    }
};

// A press is a repeat when the same key was also the last one to go down. Pressing 66 while 65 is
// still held therefore makes the next 65 a first press again, although 65 was not released in
// between.
TEST_F(interface_keyboard_test, transitions_are_first_press_repeat_and_release)
{
    struct step {
        int key;
        int state;
        std::int32_t transition;
    };
    // The second row is the interleaved case: 65 and 66 each start with 1, 65 comes back as 1 and
    // then 2, and after its release 66 starts over at 1.
    const std::vector<step> steps = {
        {65, down, 1}, {65, down, 2}, {65, down, 2}, {65, up, 3},
        {65, down, 1}, {66, down, 1}, {65, down, 1}, {65, down, 2}, {66, up, 3}, {66, down, 1},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ui().keyboard_event(steps[i].key, steps[i].state);
        EXPECT_EQ(ui().get_key_transition(), steps[i].transition) << "step " << i;
    }
}

TEST_F(interface_keyboard_test, a_shortcut_for_first_presses_fires_once_per_press)
{
    ui().add_global_shortcut(make_shortcut(83, false, 2, 70));
    ui().add_global_shortcut(make_shortcut(84, false, 4, 71));
    // Each key goes down three times and up once, giving transitions 1, 2, 2, 3. Mask 2 matches
    // the first of them, so 70 comes once; mask 4 matches the two repeats, so 71 comes twice.
    for (int key : {83, 84}) {
        ui().keyboard_event(key, down);
        ui().keyboard_event(key, down);
        ui().keyboard_event(key, down);
        ui().keyboard_event(key, up);
    }
    EXPECT_EQ(shortcut_targets(), (std::vector<std::int32_t>{70, 71, 71})) << "mask 4 fires on each repeat";
}

TEST_F(interface_keyboard_test, shortcut_events_carry_the_key_and_the_interfaces_modifier_flags)
{
    ui().add_global_shortcut(make_shortcut(83, true, 2, 70));
    // The platform state and the event for key 17 are set separately. The flag behind control_held
    // follows the key event: it drops on the release below while the platform still reports ctrl
    // as held.
    platform_.keys.ctrl = true;
    ui().keyboard_event(17, down);
    EXPECT_TRUE(ui().control_held());
    EXPECT_TRUE(ui().keyboard_event(83, down));
    ASSERT_EQ(events.size(), 1u) << "delivered before keyboard_event returns";
    EXPECT_EQ(events[0].event_type, 6);
    EXPECT_EQ(events[0].i_value, 83);
    // The three data fields carry the modifier flags as numbers, 1.0 for held and 0.0 for not
    // held. Only ctrl is down here.
    EXPECT_EQ(events[0].a_data, 1.0);
    EXPECT_EQ(events[0].b_data, 0.0);
    EXPECT_EQ(events[0].c_data, 0.0);
    ui().keyboard_event(17, up);
    EXPECT_FALSE(ui().control_held());
    platform_.keys.ctrl = false;
    EXPECT_FALSE(ui().keyboard_event(83, down)) << "the modifiers must match exactly";
}

// Two records clash when key and modifiers are equal and their masks have a bit in common. The
// older one is then removed whole, even if its mask also covered transitions that the new one does
// not.
TEST_F(interface_keyboard_test, a_new_shortcut_replaces_one_of_the_same_key_sharing_a_transition)
{
    struct case_ {
        std::uint32_t kept_mask;
        bool replaced;
    };
    // The new record has mask 2. 6 & 2 and 2 & 2 are not zero, so those records go; 8 & 2 and 4 &
    // 2 are zero, so those stay beside it.
    const case_ cases[] = {{6, true}, {2, true}, {8, false}, {4, false}};
    for (const auto& c : cases) {
        // Gives each case a fresh interface. The framework also runs SetUp before the test body
        // and TearDown after it, so the fixture has to bear both being called twice in a row.
        SetUp();
        ui().add_global_shortcut(make_shortcut(83, true, c.kept_mask, 1));
        // Same key and same mask but without ctrl, so it must survive every case. The table ends
        // as targets 3, 2 after a replacement and as 1, 3, 2 otherwise.
        ui().add_global_shortcut(make_shortcut(83, false, 2, 3));
        ui().add_global_shortcut(make_shortcut(83, true, 2, 2));
        const auto& table = ui().get_global_shortcuts();
        ASSERT_EQ(table.size(), c.replaced ? 2u : 3u) << c.kept_mask;
        EXPECT_EQ(table.back().target_id, 2) << "the new record goes last";
        EXPECT_EQ(table.front().target_id, c.replaced ? 3 : 1);

        // The tables kept per item follow the same replacement rule as the global one, each for
        // itself.
        ui().add_shortcut(40, make_shortcut(83, true, c.kept_mask, 1));
        ui().add_shortcut(40, make_shortcut(83, true, 2, 2));
        ui().add_shortcut(30, make_shortcut(80, true, 2, 2));
        // Global first, then by item id: 30 before 40.
        const std::vector<shortcut> for_2 = ui().get_shortcuts(2);
        ASSERT_EQ(for_2.size(), 3u);
        // The three hits for target 2 are the global 83, then 80 from item 30, then 83 from item
        // 40. The middle one shows the order by id, since item 40 was filled before item 30.
        EXPECT_EQ(for_2[1].key_code, 80);
        // Without a replacement, target 1 is found once in the global table and once under item
        // 40, hence 2.
        EXPECT_EQ(ui().get_shortcuts(1).size(), c.replaced ? 0u : 2u);
        TearDown();
    }
}

TEST_F(interface_keyboard_test, under_the_focus_lock_only_allowed_global_shortcuts_fire)
{
    struct case_ {
        bool locked;
        bool allowed;
        bool fires;
    };
    // A record is held back in just one of the four combinations: the lock is on and the record
    // does not allow it.
    const case_ cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
    for (const auto& c : cases) {
        SetUp();
        ui().add_global_shortcut(make_shortcut(81, false, 2, 70, c.allowed));
        access::focus_lock(ui()) = c.locked;
        EXPECT_EQ(ui().keyboard_event(81, down), c.fires) << c.locked << c.allowed;
        EXPECT_EQ(shortcut_targets().size(), c.fires ? 1u : 0u);
        TearDown();
    }
}

TEST_F(interface_keyboard_test, shortcuts_kept_for_a_focused_item_fire_regardless_of_the_lock)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30}, 501);
    probe->set_string_id("probe");
    w->set_string_id("window");
    ui().set_focus(probe);
    // The record belongs to the window, not to the focused probe, so it is found while climbing
    // from the probe to its parent. It is not marked as allowed under the lock and must fire all
    // the same.
    ui().add_shortcut(900, make_shortcut(82, false, 2, 75));
    access::focus_lock(ui()) = true;
    EXPECT_TRUE(ui().keyboard_event(82, down));
    ASSERT_EQ(shortcut_targets(), (std::vector<std::int32_t>{75}));
    EXPECT_EQ(events[0].string_id, "window") << "the string id of the item that kept it";
    ASSERT_EQ(probe->keys.size(), 1u) << "the focus item was asked first";
}

TEST_F(interface_keyboard_test, the_front_window_and_its_shortcuts_come_after_the_focus_chain)
{
    // The window added last is in front. The back window has a record for the same key, which must
    // stay silent, so the tables of windows further back are not searched.
    window_box* back = add_window({100, 100}, {300, 200}, 900);
    window_box* front = add_window({500, 100}, {300, 200}, 901);
    front->set_string_id("front");
    ui().add_shortcut(901, make_shortcut(82, false, 2, 76));
    ui().add_shortcut(900, make_shortcut(82, false, 2, 77));
    (void)back;
    EXPECT_TRUE(ui().keyboard_event(82, down));
    ASSERT_EQ(shortcut_targets(), (std::vector<std::int32_t>{76}));
    EXPECT_EQ(events[0].string_id, "front");

    events.clear();
    access::focus_lock(ui()) = true;
    EXPECT_FALSE(ui().keyboard_event(82, down)) << "the front window's table keeps the lock rule";
}

TEST_F(interface_keyboard_test, keys_left_by_a_popup_go_on_to_its_owner)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* owner = add_probe(*w, {20, 40}, {60, 30}, 501);
    // Boxes of types 39 and 9 pass an unused key on to the item they are attached to. Type 40
    // keeps it, so the owner hears nothing.
    for (std::int32_t type : {39, 9, 40}) {
        owner->keys.clear();
        test::attached_box box(owner, type);
        auto* inside = new mouse_probe("inside", 502);
        box.insert_item(inside);
        ui().set_focus(inside);
        ui().keyboard_event(70, down);
        EXPECT_EQ(inside->keys.size(), 1u);
        EXPECT_EQ(owner->keys.size(), type == 40 ? 0u : 1u) << type;
        // The box dies at the end of each round, so the focus has to leave the item inside it
        // first.
        ui().set_focus(nullptr);
    }
}

TEST_F(interface_keyboard_test, keys_left_by_real_popups_and_attached_widgets_reach_their_item_while_it_lives)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* owner = add_probe(*w, {20, 40}, {60, 30}, 501);
    // One box gets its owner on construction, the other through attach_to. Keys must take the same
    // way up from both.
    pop_up popup(owner);
    widget panel("panel", 951, true, false, true, {0, 0});
    panel.attach_to(owner);
    for (container* box : {static_cast<container*>(&popup), static_cast<container*>(&panel)}) {
        owner->keys.clear();
        auto* inside = new mouse_probe("inside", 502);
        box->insert_item(inside);
        ui().set_focus(inside);
        ui().keyboard_event(70, down);
        EXPECT_EQ(owner->keys.size(), 1u) << box->type();
        ui().set_focus(nullptr);
    }
    // Both boxes outlive the item they are attached to. They have to forget it when it is removed,
    // or a later key would climb to an item that no longer exists.
    w->remove_item(owner, true);
    EXPECT_EQ(popup.get_attached_item(), nullptr);
    EXPECT_EQ(panel.get_attached_item(), nullptr);
}

TEST_F(interface_keyboard_test, f3_is_taken_with_any_modifiers_and_brings_windows_back)
{
    const key_modifiers_state combos[] = {{}, {true, false, false}, {true, true, true}, {false, false, true}};
    // Each round places a window 50 pixels past the left edge and removes it at the end, so a
    // single window is there to be moved back.
    for (const auto& keys : combos) {
        window_box* w = add_window({-50, 100}, {200, 100});
        platform_.keys = keys;
        EXPECT_TRUE(ui().keyboard_event(114, down));
        EXPECT_EQ(w->position().x, 0);
        EXPECT_FALSE(ui().keyboard_event(114, up)) << "only the press";
        ui().remove_container(w, true);
    }
}

TEST_F(interface_keyboard_test, f3_brings_a_box_dragged_past_the_windows_edge_wholly_back_into_it)
{
    // A box moves by its title as a window does; dragged past an edge, it
    // stops with a grip of its title inside, the rest of it out of sight.
    struct case_ {
        const char* what;
        const char* title;
        bool modal;
        point to;  // where the pointer lets go of the title
    };
    const case_ cases[] = {
        {"an Information Box dragged up and left", "Information Box", false, {-40, -30}},
        {"a Confirmation Box dragged up and left", "Confirmation Box", true, {-40, -30}},
        {"an Information Box dragged down and right", "Information Box", false, {1300, 740}},
    };
    // The middle of the title bar in interface coordinates. It is worked out anew from the current
    // position, because the box moves between the two grabs.
    const auto on_title = [](const message_box& box) {
        return box.position() + point{box.width() / 2, box.bar_size().height / 2};
    };
    for (const auto& c : cases) {
        SetUp();
        auto* box = new message_box(c.title, "Done.", invalid_id, {0, 0}, c.modal,
                                    message_box_button{"OK", 0, event(), 13}, nullptr);
        box->set_fixed(false);
        ui().popup(box, true);
        const point grip = on_title(*box);
        press(grip);
        drag_to(c.to);
        release(c.to);
        const point held = box->position();
        // Makes sure the drag really left the box across an edge of the 1280 by 720 window.
        // Otherwise the checks after F3 would hold without F3 doing anything.
        ASSERT_TRUE(held.x < 0 || held.y < 0 || held.x + box->width() > 1280 || held.y + box->height() > 720)
            << c.what << ": the box is partly out of the window";

        ui().keyboard_event(vk::f3, down);
        ui().keyboard_event(vk::f3, up);
        const point back = box->position();
        EXPECT_GE(back.x, 0) << c.what;
        EXPECT_GE(back.y, 0) << c.what;
        EXPECT_LE(back.x + box->width(), 1280) << c.what;
        EXPECT_LE(back.y + box->height(), 720) << c.what;

        // Its title takes a press in the window again and moves it.
        const point reach = on_title(*box);
        EXPECT_TRUE(reach.x >= 0 && reach.x < 1280 && reach.y >= 0 && reach.y < 720) << c.what;
        press(reach);
        drag_to(reach + point{20, 10});
        release(reach + point{20, 10});
        // The box must follow the pointer by exactly the same 20 and 10 pixels, which shows that
        // the press landed on the title and started a move.
        EXPECT_EQ(box->position(), (back + point{20, 10})) << c.what << ": its title is in reach";
        TearDown();
    }
}

TEST_F(interface_keyboard_test, ctrl_alt_shift_arrows_are_taken_even_without_a_window)
{
    // No window exists, so the key is taken because of the combination alone. With one of the
    // three modifiers missing, the arrow is left to the caller.
    platform_.keys = {true, true, true};
    EXPECT_TRUE(ui().keyboard_event(37, down));
    platform_.keys = {true, true, false};
    EXPECT_FALSE(ui().keyboard_event(38, down));
}

TEST_F(interface_keyboard_test, escape_closes_the_active_popup_and_is_otherwise_left_to_the_caller)
{
    EXPECT_FALSE(ui().keyboard_event(27, down));
    test::test_container popup("popup", 800);
    ui().set_popup(&popup);
    // The first Escape was not released, so this one counts as a repeat. Closing a popup is
    // therefore not limited to first presses.
    EXPECT_TRUE(ui().keyboard_event(27, down));
    EXPECT_EQ(ui().get_active_popup(), nullptr);
    EXPECT_FALSE(popup.visible());
}

TEST_F(interface_keyboard_test, after_escape_closes_a_menu_bars_drop_down_one_click_on_its_title_opens_it_again)
{
    // A window with a menu bar under its title, its "File" like the view's.
    auto* w = new widget("window", 900, true, true, false, {100, 100});
    ui().insert_container(w);
    auto bar = make_shared_item<menu>("", invalid_id);
    auto* file = new contextual_menu("File", 31, nullptr);
    file->insert_item(menu_button("Open Recording", 32));
    bar->insert_item(file);
    w->set_menu(bar);
    w->set_size(300, 200);
    const sub_menu_toggle* title = bar->get_entries()[0];
    // The position is read on each click, and the offset of 3 pixels puts the pointer just inside
    // the corner of the title.
    const auto click_title = [&] {
        const point p = title->global_position() + point{3, 3};
        press(p);
        release(p);
    };
    // Three states have to agree: the menu is visible, its title is switched on, and the interface
    // holds the menu as its active popup. Escape must reset all of them.
    const auto is_open = [&] { return file->visible() && title->value() && ui().get_active_popup() == file; };

    click_title();
    ASSERT_TRUE(is_open());
    EXPECT_TRUE(ui().keyboard_event(27, down));
    ui().keyboard_event(27, up);
    EXPECT_FALSE(file->visible());
    // The title is a toggle. If it stayed on after Escape, the next click would merely switch it
    // off, and a second click would be needed to open the menu.
    EXPECT_FALSE(title->value()) << "the title still shows its menu as open";
    EXPECT_FALSE(ui().is_menu_open());

    click_title();
    EXPECT_TRUE(is_open()) << "the first click after Escape did nothing";
    click_title();
    EXPECT_FALSE(file->visible()) << "a second click closes it";
}

TEST_F(interface_keyboard_test, keys_during_a_drag_only_refresh_the_drop_target)
{
    window_box* w = add_window({100, 100}, {300, 200});
    mouse_probe* target = add_probe(*w, {20, 40}, {60, 30});
    target->accept_drop_ = true;
    // The probe accepts drags by source id, so the 7 here must equal the source_id of the payload
    // for it to become the drop target.
    target->accepted_drop_ids_ = {7};
    ui().add_global_shortcut(make_shortcut(81, false, 2, 70));
    drag_data payload;
    payload.source_id = 7;
    ASSERT_TRUE(ui().create_drag(payload));
    press({130, 150});
    drag_to({135, 155});
    ASSERT_EQ(ui().get_drop_target(), target);
    // Clears the highlight by hand while the drag goes on. The pointer does not move afterwards,
    // so only the key event can bring the highlight back.
    target->drag_leave();
    ASSERT_FALSE(target->is_drop_highlighted());
    EXPECT_FALSE(ui().keyboard_event(81, down));
    EXPECT_TRUE(shortcut_targets().empty());
    EXPECT_TRUE(target->is_drop_highlighted()) << "drag_enter again";
}

TEST_F(interface_keyboard_test, characters_climb_the_focus_chain_until_used)
{
    window_box* w = add_window({100, 100}, {300, 200});
    auto* inner = new window_box("inner", 901, false);
    w->insert_item(inner);
    mouse_probe* probe = add_probe(*inner, {0, 0}, {60, 30});
    ui().set_focus(probe);
    // False means that nobody in the chain used the character. The probe has still seen it, as it
    // is asked before its parents.
    EXPECT_FALSE(ui().treat_char_input('a'));
    EXPECT_EQ(probe->chars, "a");
    probe->char_answer = true;
    EXPECT_TRUE(ui().treat_char_input('b'));
    drag_data payload;
    ASSERT_TRUE(ui().create_drag(payload));
    // The probe would still accept characters, but during a drag they are not offered to it, so
    // its text stays at "ab".
    EXPECT_FALSE(ui().treat_char_input('c')) << "not while dragging";
    EXPECT_EQ(probe->chars, "ab");
}

TEST_F(interface_keyboard_test, the_keyboard_signal_hears_every_key_first)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> heard;
    const connection_ptr listening = ui().get_keyboard_signal().connect(
        [&heard](std::int32_t key, std::int32_t state) { heard.emplace_back(key, state); });
    // The interface takes F3 for itself and has no use for the release of 65. The signal reports
    // both, so listeners do not depend on what becomes of a key.
    ui().keyboard_event(114, down);
    ui().keyboard_event(65, up);
    EXPECT_EQ(heard, (std::vector<std::pair<std::int32_t, std::int32_t>>{{114, 1}, {65, 3}}));
}

// Needs no interface, since the named keys are ready-made records. Without a target id they
// describe a key only, and mask 2 keeps them from firing again while the key is held.
TEST(shortcut_keys, the_named_keys_have_no_modifier_no_target_and_fire_on_first_press)
{
    struct case_ {
        const shortcut* record;
        std::int32_t code;
        const char* name;
    };
    const case_ cases[] = {{&shortcut_keys::space, 32, "Space"}, {&shortcut_keys::del, 46, "Delete"},
                           {&shortcut_keys::left, 37, "Left"},   {&shortcut_keys::down, 40, "Down"},
                           {&shortcut_keys::f1, 112, "F1"},      {&shortcut_keys::f12, 123, "F12"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.record->key_code, c.code);
        EXPECT_EQ(c.record->name, c.name);
        EXPECT_EQ(c.record->target_id, invalid_id);
        EXPECT_EQ(c.record->key_state_mask, 2u);
        EXPECT_EQ(c.record->context, "Global");
        EXPECT_FALSE(c.record->ctrl || c.record->alt || c.record->shift);
    }
}

}  // namespace
}  // namespace kelo::wixel
