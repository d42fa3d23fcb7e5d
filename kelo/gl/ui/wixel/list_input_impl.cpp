// Selecting rows with the mouse and the keyboard.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/virtual_keys.h"

#include <cstdlib>

namespace kelo::wixel {

namespace {

constexpr std::int32_t key_a = 65;
constexpr std::int32_t right_button = 2;

bool plain(const mouse_state& m)
{
    return !m.control && !m.shift;
}

}  // namespace

// The focused entry may belong to another list, so its index is looked up here and the two
// pointers compared. An entry of another list with the same index gives null.
list_item* list::focused_entry() const
{
    wixel_interface* ui = wixel_interface::current();
    item* focus = ui ? ui->get_focus_item() : nullptr;
    if (!focus || focus->type() != list_item::type_code)
        return nullptr;
    auto* e = static_cast<list_item*>(focus);
    return get_list_item_at_index(e->get_row_index()) == e ? e : nullptr;
}

// The row becomes the current one and the anchor of a later range even when this call takes it out
// of the selection.
void list::toggle_in_selection(std::int32_t row)
{
    selected_ = row;
    anchor_ = row;
    if (is_selected(row))
        remove_from_selection(row);
    else
        add_to_selection(row);
}

// The anchor stays put, so repeated calls pivot on it: from anchor 3, row 6 selects 3 to 6, and
// row 1 then selects 1 to 3. Rows outside the range are deselected. With an anchor of -1 the range
// starts at the first row.
void list::select_range(std::int32_t row)
{
    const std::int32_t low = std::min(anchor_, row);
    const std::int32_t high = std::max(anchor_, row);
    for (std::int32_t r = 0; r < row_count(); ++r) {
        if (r >= low && r <= high)
            add_to_selection(r);
        else
            remove_from_selection(r);
    }
    selected_ = row;
}

bool list::press(list_item& entry, const mouse_state& m)
{
    const std::int32_t row = entry.get_row_index();
    clicks().pressed = true;
    if (selection_mode_ == single_selection) {
        set_selected(row);
        throw_selection_event(13);
        return true;
    }
    if (selection_mode_ != multiple_selection)
        return true;
    const bool selected = is_selected(row);
    if (m.button == right_button && selected) {
        selected_ = row;  // the selection stays for a contextual menu
        return true;
    }
    // Changing the selection at once would reduce a drag of several selected rows to the pressed
    // one. The press is only noted, and release_deferred applies it later. A middle press without
    // control is exempt and acts immediately.
    if (items_draggable_ && entry.is_draggable() && selected && !(m.button == mouse_state::middle_button && !m.control)) {
        // Settled on release unless a drag starts first.
        selected_ = row;
        clicks().deferred = true;
        return true;
    }
    // The order of the tests matters: control alone has toggled the row before the middle-button
    // case is reached, so that case needs shift as well. What is left, shift with or without
    // control, selects a range.
    if (plain(m) && m.button == mouse_state::middle_button)
        select_with_descendants(&entry, true);
    else if (plain(m))
        set_selected(row);
    else if (m.control && !m.shift)
        toggle_in_selection(row);
    else if (m.control && m.button == mouse_state::middle_button && has_sub_items(&entry))
        select_with_descendants(&entry, false);
    else
        select_range(row);
    throw_selection_event(13);
    return true;
}

void list::release_deferred(list_item& entry, const mouse_state& m)
{
    const std::int32_t row = entry.get_row_index();
    if (plain(m))
        set_selected(row);
    else if (m.control && !m.shift)
        toggle_in_selection(row);
    else
        select_range(row);
    throw_selection_event(13);
}

bool list::mouse_event(mouse_state& m)
{
    settle_rows();
    // The children see the event first. The row concerned is then taken from the focus, not from
    // the pointer position, so this has to come before focused_entry.
    if (container::mouse_event(m))
        return true;
    list_item* entry = focused_entry();
    if (entry && entry->is_editing())
        return true;
    click_flags& flags = clicks();
    switch (m.state) {
    case mouse_state::pressed:
        flags = {};
        return entry ? press(*entry, m) : true;
    case mouse_state::released:
        if (entry && selection_mode_ == multiple_selection && flags.deferred && !flags.dragging)
            release_deferred(*entry, m);
        flags = {};
        return true;
    case mouse_state::dragged:
        // The pointer must move more than 2 on one axis: from (10, 10), a move to (12, 12) is
        // still a click, and (13, 10) starts a drag.
        if (items_draggable_ && flags.pressed &&
            (std::abs(m.position.x - m.down_position.x) > 2 || std::abs(m.position.y - m.down_position.y) > 2))
            start_drag();
        return false;
    case mouse_state::double_click:
        flags = {};
        if (entry)
            throw_selection_event(5);
        return true;
    default:
        return false;
    }
}

// Hidden rows are skipped. When no visible row lies in that direction the selection stays, but the
// key still counts as handled.
bool list::move_by_key(bool down)
{
    std::int32_t from = selected_;
    if (from < 0 || from >= row_count())
        from = 0;
    std::int32_t to = -1;
    for (std::int32_t r = down ? from + 1 : from - 1; r >= 0 && r < row_count(); r += down ? 1 : -1) {
        if (children_[static_cast<std::size_t>(r)]->visible()) {
            to = r;
            break;
        }
    }
    if (to < 0)
        return true;
    set_selected(to);
    if (wixel_interface* ui = wixel_interface::current())
        ui->set_focus(get_list_item_at_index(to));
    throw_selection_event(13);
    // Hidden rows take no room in the scrolled content, so the scroll position counts visible rows
    // only: row 6 with two hidden rows before it scrolls to position 4.
    std::int32_t hidden_before = 0;
    for (std::int32_t r = 0; r < to; ++r)
        if (!children_[static_cast<std::size_t>(r)]->visible())
            ++hidden_before;
    if (container* c = get_scroll_container())
        scroll_to_row(c, to - hidden_before, items_size_.height, inner_spacing_);
    compute_scroll_offsets();
    return true;
}

// The base class handles the key first, and its answer is returned when the list has no use for
// the key. Arrows move the selection only without modifiers. Control with the A key adds the
// visible rows, in multiple selection only.
bool list::key_event(std::int32_t key, const std::int32_t& key_state)
{
    settle_rows();
    const bool base = container::key_event(key, key_state);
    if (key_state != 1 && key_state != 2)
        return base;
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state mods = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    const bool none = !mods.ctrl && !mods.alt && !mods.shift;
    if (none && row_count() > 0 && (key == vk::up || key == vk::down))
        return move_by_key(key == vk::down);
    if (key == key_a && mods.ctrl && !mods.alt && !mods.shift && selection_mode_ == multiple_selection) {
        for (std::int32_t r = 0; r < row_count(); ++r)
            if (children_[static_cast<std::size_t>(r)]->visible())
                add_to_selection(r);
        throw_selection_event(13);
        return true;
    }
    return base;
}

}  // namespace kelo::wixel
