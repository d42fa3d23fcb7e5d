// The interface's keyboard input: key transitions, its own keys, the focus
// chain, the three shortcut tables and typed characters.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/attached_item.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/key_transition.h"
#include "kelo/system/virtual_keys.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

// The key states the window reports.
constexpr std::int32_t key_pressed = 1;
constexpr std::int32_t key_released = 3;
constexpr std::int32_t shortcut_fired = 6;

// Two records clash when key and modifiers agree and their masks share a transition: masks 6 and 2
// clash, masks 1 and 2 can stand side by side.
bool same_key(const shortcut& a, const shortcut& b)
{
    return a.key_code == b.key_code && a.ctrl == b.ctrl && a.alt == b.alt && a.shift == b.shift &&
           (a.key_state_mask & b.key_state_mask) != 0;
}

// The clashing record goes as a whole, including transitions the new one does not list. The new
// one joins at the end, and fire_listed tries records in list order.
void add_replacing(std::vector<shortcut>& table, const shortcut& record)
{
    const auto found =
        std::find_if(table.begin(), table.end(), [&record](const shortcut& kept) { return same_key(kept, record); });
    if (found != table.end())
        table.erase(found);
    table.push_back(record);
}

bool all_held(const key_modifiers_state& keys)
{
    return keys.ctrl && keys.alt && keys.shift;
}

// Where the keys an item leaves unused go next.
item* next_in_key_chain(const item& it)
{
    // Inside a tree the parent is next. A pop-up or widget without a parent passes the key to the
    // item it is attached to, so the chain can leave a pop-up; null ends the walk.
    if (item* parent = it.get_parent())
        return parent;
    if (it.type() != item_type::pop_up && it.type() != item_type::widget)
        return nullptr;
    const auto* attached = dynamic_cast<const attached_item*>(&it);
    return attached ? attached->get_attached_item() : nullptr;
}

}  // namespace

// The transition is a bit number in the mask, so a mask of 6 accepts transitions 1 and 2; the
// range check keeps the shift defined. Modifiers must match exactly: a record for Ctrl alone does
// not fire while Shift is held too.
bool shortcut_matches(const shortcut& record, std::int32_t key, const key_modifiers_state& keys,
                      std::int32_t transition)
{
    if (record.key_code != key || transition < 0 || transition > 31)
        return false;
    if (((record.key_state_mask >> transition) & 1u) == 0)
        return false;
    return record.ctrl == keys.ctrl && record.alt == keys.alt && record.shift == keys.shift;
}

// The id names the record's target, while the string id is the one the caller passes: that of the
// item whose table held the record, or an empty one for the global table.
event wixel_interface::shortcut_event(const shortcut& record, std::int32_t key, const std::string& string_id) const
{
    event e;
    e.event_type = shortcut_fired;
    e.id = record.target_id;
    e.string_id = string_id;
    e.i_value = key;
    e.a_data = held_as_data(control_);
    e.b_data = held_as_data(alt_);
    e.c_data = held_as_data(shift_);
    return e;
}

// Returns true once a record has fired. A record barred by the lock returns false, so the caller
// goes on to its next table.
bool wixel_interface::fire_listed(const std::vector<shortcut>& records, std::int32_t key,
                                  const key_modifiers_state& keys, const std::string& string_id, bool lock_rule)
{
    for (const shortcut& record : records) {
        if (!shortcut_matches(record, key, keys, key_transition_))
            continue;
        // The first record that matches decides, whether it may fire or not.
        if (lock_rule && focus_lock_ && !record.allowed_while_locked)
            return false;
        catch_event(shortcut_event(record, key, string_id));
        return true;
    }
    return false;
}

bool wixel_interface::interface_key(std::int32_t key, const key_modifiers_state& keys)
{
    if (key == vk::f9 && all_held(keys)) {
        skin_.init_textures(skin_.get_folder());
        return true;
    }
    if (key == vk::f3) {
        keep_in_window(window_change::f3_pressed);
        return true;
    }
    // Left and right choose the screen before or after the nearest one in the list, up chooses the
    // largest. The key counts as used even when there is nothing to maximize.
    if ((key == vk::left || key == vk::up || key == vk::right) && all_held(keys)) {
        if (!top_containers_.empty())
            maximize(top_containers_.back(), key == vk::left ? -1 : key == vk::up ? 0 : 1);
        return true;
    }
    if (key == vk::f4 && control_ && alt_) {
        render_screenshots(shift_);
        return true;
    }
    return false;
}

// Offers the key to the focused item and then outwards, each item's own handler before the
// shortcuts kept under its id. These shortcuts fire even under the focus lock.
bool wixel_interface::focus_chain_key(std::int32_t key, const key_modifiers_state& keys)
{
    for (item* it = focus_item_; it;) {
        const auto alive = it->lifetime();
        // Copied before the handler runs, since it may delete the item; the shortcuts can still be
        // looked up afterwards.
        const std::int32_t id = it->get_id();
        const std::string string_id = it->get_string_id();
        if (it->key_event(key, key_transition_))
            return true;
        if (const auto kept = shortcuts_by_item_.find(id); kept != shortcuts_by_item_.end())
            if (fire_listed(kept->second, key, keys, string_id, false))
                return true;
        // A handler that deleted its item leaves no chain to walk.
        if (alive.expired())
            return false;
        it = next_in_key_chain(*it);
    }
    return false;
}

// A key goes to the first taker: the interface's own keys, the focus chain, the front container,
// the global shortcuts, and last Escape for the open pop-up. The transition is worked out before
// that, because the handlers and the shortcut tables both depend on it.
bool wixel_interface::keyboard_event(int key, const int& state)
{
    request_frame();
    keyboard_signal_(key, state);
    if (key == vk::shift)
        shift_ = state == key_pressed;
    else if (key == vk::control)
        control_ = state == key_pressed;
    else if (key == vk::alt)
        alt_ = state == key_pressed;

    if (state == key_released) {
        key_transition_ = key_transition::release;
    } else if (state == key_pressed) {
        // A second press of the same key with no release between is a repeat: pressing A, A, B, A
        // gives first press, repeat, first press, first press.
        key_transition_ = key == last_key_ && (key_transition_ == key_transition::first_press ||
                                               key_transition_ == key_transition::repeat)
                              ? key_transition::repeat
                              : key_transition::first_press;
    }
    last_key_ = key;

    // During a drag no handler or shortcut sees the key, and it is reported as unused.
    if (drag_in_progress_) {
        // A modifier pressed during the drag takes effect at once.
        if (drop_target_ && drop_target_->enabled())
            drop_target_->drag_enter(drag_, local_pointer(*drop_target_));
        throw_all_events();
        return false;
    }

    const key_modifiers_state keys = platform_->modifier_keys();
    // The interface's own keys act on the press alone; the release of F3, for instance, goes on to
    // the focus chain.
    bool used = (state == key_pressed && interface_key(key, keys)) || focus_chain_key(key, keys);
    if (!used && !top_containers_.empty()) {
        container* front = top_containers_.back();
        if (front->visible() && front->enabled()) {
            // Id and string id are read before the handler runs, so the container is not touched
            // after it. Unlike in the focus chain, the lock rule applies here.
            const std::string string_id = front->get_string_id();
            const auto kept = shortcuts_by_item_.find(front->get_id());
            if (front->key_event(key, key_transition_))
                used = true;
            else if (kept != shortcuts_by_item_.end())
                used = fire_listed(kept->second, key, keys, string_id, true);
        }
    }
    if (!used)
        used = fire_listed(global_shortcuts_, key, keys, "", true);
    // Escape closes the pop-up only if nothing before it used the key, so a field that handles
    // Escape itself keeps the pop-up open.
    if (!used && key == vk::escape && state == key_pressed && active_popup_) {
        set_popup(nullptr);
        // A menu bar left in menu mode would take the next click on its
        // title for the one that closes it.
        close_menus();
        used = true;
    }
    throw_all_events();
    return used;
}

// Offers the character to the focused item and then to its parents until one uses it. Unlike keys,
// characters do not pass from a pop-up to the item it is attached to.
bool wixel_interface::treat_char_input(char c)
{
    request_frame();
    bool used = false;
    if (!drag_in_progress_) {
        for (item* it = focus_item_; it && !used;) {
            // The parent and its lifetime are fetched first, because the handler may delete the
            // item, or the parent with it; an expired parent ends the walk.
            item* parent = it->get_parent();
            const auto parent_alive = parent ? parent->lifetime() : std::weak_ptr<const void>();
            used = it->treat_char(c);
            if (parent && parent_alive.expired())
                break;
            it = parent;
        }
    }
    throw_all_events();
    return used;
}

void wixel_interface::add_global_shortcut(const shortcut& record)
{
    add_replacing(global_shortcuts_, record);
}

// The table is keyed by id and created on first use, so a shortcut can be added before its item
// exists.
void wixel_interface::add_shortcut(std::int32_t item_id, const shortcut& record)
{
    add_replacing(shortcuts_by_item_[item_id], record);
}

// Searches by the target a record fires for, not by the item it is kept under, so one target can
// collect records from several tables, the global ones first.
std::vector<shortcut> wixel_interface::get_shortcuts(std::int32_t target_id) const
{
    std::vector<shortcut> found;
    for (const shortcut& record : global_shortcuts_)
        if (record.target_id == target_id)
            found.push_back(record);
    for (const auto& [item_id, records] : shortcuts_by_item_)
        for (const shortcut& record : records)
            if (record.target_id == target_id)
                found.push_back(record);
    return found;
}

}  // namespace kelo::wixel
