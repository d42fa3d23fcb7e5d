// The item's answers to pointer, keyboard, focus and drag input.
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

constexpr std::int32_t dropped_event = 10;

// One match in either list is enough, by the source's id or by its string id. With both lists
// empty nothing matches.
bool payload_matches(const drag_data& payload, const std::vector<std::int32_t>& ids,
                     const std::vector<std::string>& names)
{
    return std::find(ids.begin(), ids.end(), payload.source_id) != ids.end() ||
           std::find(names.begin(), names.end(), payload.source_string_id) != names.end();
}

}  // namespace

bool item::treat_char(char)
{
    return false;
}

bool item::mouse_event(mouse_state&)
{
    return false;
}

void item::mouse_on(const point&)
{
    hover_ = true;
    // An item with the plain arrow leaves the window cursor alone, both here and in mouse_out.
    if (cursor_ != arrow_cursor)
        set_window_cursor(cursor_);
}

void item::mouse_out()
{
    hover_ = false;
    if (cursor_ != arrow_cursor)
        set_window_cursor(arrow_cursor);
}

void item::focus_in(item* focused)
{
    // The same pointer travels up to the root, so on this path only the focused item sets its flag
    // and its ancestors clear theirs.
    has_focus_ = focused == this;
    if (parent_)
        parent_->focus_in(focused);
}

void item::focus_out(item* new_focus)
{
    // Clears the flag on every ancestor too; new_focus is only passed along, for overrides that
    // need it.
    has_focus_ = false;
    if (parent_)
        parent_->focus_out(new_focus);
}

bool item::accept_drop(const drag_data& payload, const point&)
{
    // accept_drop_ counts only in this answer; drag_enter and drop go by the two lists.
    return accept_drop_ && payload_matches(payload, accepted_drop_ids_, accepted_drop_names_);
}

void item::drag_enter(const drag_data& payload, const point& local)
{
    // Cleared first, so a payload that does not match leaves no highlight from an earlier drag.
    drop_highlight_ = false;
    if (payload_matches(payload, accepted_drop_ids_, accepted_drop_names_)) {
        drop_position_ = local;
        drop_highlight_ = true;
    }
}

void item::drag_leave()
{
    drop_highlight_ = false;
}

void item::drop(const drag_data& payload, const point& local)
{
    // Tested again on its own, without relying on drag_enter; a payload that does not match sends
    // no event.
    if (!payload_matches(payload, accepted_drop_ids_, accepted_drop_names_)) {
        drop_highlight_ = false;
        return;
    }
    drop_position_ = local;
    event e;
    e.type = type();
    e.id = id_;
    e.string_id = string_id_;
    e.event_type = dropped_event;
    // The event's own id, string id and type name the receiver. What was dragged goes in the
    // caller fields, where it came from in i_value and s_value, and the drop point in a_data and
    // b_data.
    e.caller_id = payload.item_id;
    e.caller_string_id = payload.item_text;
    e.i_value = payload.source_id;
    e.s_value = payload.source_string_id;
    e.a_data = local.x;
    e.b_data = local.y;
    e.l_value = payload.indices;
    e.l_value_ids = payload.entry_values;
    // Cleared first: the event's handler may delete this item.
    drop_highlight_ = false;
    throw_event(std::move(e));
}

}  // namespace kelo::wixel
