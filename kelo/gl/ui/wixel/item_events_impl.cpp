// What items send: events into the interface's queue and shortcut events
// from keys.
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/bit_field.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

constexpr std::int32_t shortcut_event = 6;
constexpr std::int32_t copy_event = 28;
constexpr std::int32_t paste_event = 29;
constexpr std::int32_t key_c = 67;
constexpr std::int32_t key_v = 86;

// The key state picks one bit of the record's mask, so a record can answer to several states. The
// modifiers must be equal, not merely included: a record with ctrl alone does not match ctrl and
// shift held together.
bool matches(const shortcut& record, std::int32_t key, std::int32_t key_state, const key_modifiers_state& keys)
{
    if (record.key_code != key || !bit_field<std::uint32_t>(record.key_state_mask).get_bit_value(key_state))
        return false;
    return record.ctrl == keys.ctrl && record.alt == keys.alt && record.shift == keys.shift;
}

}  // namespace

void item::throw_event(event e)
{
    queue_event(std::move(e), true);
}

void item::throw_parting_event(event e)
{
    queue_event(std::move(e), false);
}

// The common end of both throwing methods. Without an interface the event is dropped; otherwise
// the callback decides the route, and the lifetime goes along only when the event is tied to it.
void item::queue_event(event e, bool tied_to_lifetime)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    if (e.event_name.empty())
        e.event_name = label_;
    if (e.string_id.empty())
        e.string_id = string_id_;
    // Overwrites whatever the caller put there: the modifiers are those held when the event is
    // queued, not when it is delivered.
    e.key_modifiers_state = ui->platform().modifier_keys();
    // The queue gets the callback itself, so a parting event can be delivered without reading the
    // item again.
    if (callback_ && tied_to_lifetime)
        ui->catch_event(e, callback_, lifetime());
    else if (callback_)
        ui->catch_event(e, callback_);
    else
        ui->catch_event(e);
}

// Tries the item's own shortcuts in the order they were added, then the built-in copy and paste.
// The first match queues one event and ends the search with true, so a later record for the same
// keys has no effect.
bool item::key_event(std::int32_t key, const std::int32_t& key_state)
{
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state keys = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    for (const shortcut& record : shortcuts_) {
        if (!matches(record, key, key_state, keys))
            continue;
        event e;
        e.event_type = shortcut_event;
        e.i_value = key;
        e.a_data = held_as_data(keys.ctrl);
        e.b_data = held_as_data(keys.alt);
        e.c_data = held_as_data(keys.shift);
        e.string_id = string_id_;
        // A shortcut with a target speaks for that item: the event carries the target's id, and
        // type 0 because the target itself is not looked up. The string id remains this item's.
        if (record.target_id != invalid_id) {
            e.id = record.target_id;
            e.type = 0;
        } else {
            e.id = id_;
            e.type = type();
        }
        throw_event(std::move(e));
        return true;
    }
    if (!copy_paste_enabled_)
        return false;
    // Reached only when no own shortcut matched, so an item's own ctrl+C record replaces the copy
    // event.
    for (const auto& [code, kind] : {std::pair{key_c, copy_event}, std::pair{key_v, paste_event}}) {
        shortcut builtin;
        builtin.key_code = code;
        builtin.ctrl = true;
        if (!matches(builtin, key, key_state, keys))
            continue;
        event e;
        e.event_type = kind;
        e.id = id_;
        e.string_id = string_id_;
        e.type = type();
        throw_event(std::move(e));
        return true;
    }
    return false;
}

}  // namespace kelo::wixel
