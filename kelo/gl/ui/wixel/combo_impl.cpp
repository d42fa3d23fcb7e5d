// The combo's entries, selection, drop-down, search and keys.
#include "kelo/gl/ui/wixel/combo.h"

#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/virtual_keys.h"

#include <algorithm>
#include <cctype>

namespace kelo::wixel {

namespace {

constexpr std::int32_t combo_skin = 3;
constexpr std::int32_t row_skin = 46;
constexpr std::int32_t beam_cursor = 32513;

std::string lower(std::string text)
{
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char may hold. Folding goes byte by byte, so multi-byte characters are not folded as
    // a whole.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

combo::combo(const std::string& tooltip, std::int32_t id) : item("", id)
{
    set_tooltip(tooltip);
    skin_type_ = combo_skin;
    // Left with a margin of 4 and centred vertically, as on_draw reads the pair. The drop-down's
    // rows take the same alignment.
    text_alignment_ = {1, 0};
    if (wixel_interface* ui = wixel_interface::current())
        if (const auto tile = ui->get_skin_tile_size(icon_skin_type_, 1))
            size_.height = tile->height;
}

combo::~combo()
{
    // The drop-down's parts may still post to the combo: they go first.
    close_drop_down();
}

std::function<void(event&)> combo::bound(void (combo::*handler)(event&))
{
    // A search field that is destroyed while editing still reports its
    // text; once the combo is gone too, that report must find nobody.
    return [this, handler, alive = lifetime()](event& e) {
        if (!alive.expired())
            (this->*handler)(e);
    };
}

// ---- entries and selection -------------------------------------------------

void combo::clear()
{
    entries_.clear();
    selected_ = -1;
}

void combo::set_selected(std::int32_t index)
{
    // previous_ moves only on a real change: going from 2 to 5 makes it 2, and setting 5 again
    // leaves it at 2. No event is sent here; callers that want the owner told call
    // confirm_selection afterwards.
    if (index != selected_) {
        previous_ = selected_;
        selected_ = index;
    }
    // Done even when the index is unchanged, so a renamed entry shows its new name. An index of no
    // entry is kept but shows an empty label.
    if (selected_ >= 0 && selected_ < get_entry_count())
        set_label(entries_[static_cast<std::size_t>(selected_)].name);
    else
        set_label("");
}

bool combo::set_selected_id(std::int32_t entry_id)
{
    // When several entries share an id, the first one is selected. An unknown id clears the
    // selection.
    for (std::size_t k = 0; k < entries_.size(); ++k)
        if (entries_[k].id == entry_id) {
            set_selected(static_cast<std::int32_t>(k));
            return true;
        }
    set_selected(-1);
    return false;
}

void combo::switch_selection(bool forward)
{
    std::int32_t next = selected_ + (forward ? 1 : -1);
    // The lower bound comes first so that an empty combo ends at -1: 0 is cut to 0 - 1. With
    // entries and nothing selected, both directions lead to entry 0.
    next = std::max(next, 0);
    next = std::min(next, get_entry_count() - 1);
    set_selected(next);
}

combo_entry* combo::get_entry(std::int32_t index)
{
    // The pointer leads into the vector, so it is good only until the entries are added to,
    // removed or cleared.
    return index >= 0 && index < get_entry_count() ? &entries_[static_cast<std::size_t>(index)] : nullptr;
}

std::string combo::get_selected_text() const
{
    return selected_ >= 0 && selected_ < get_entry_count() ? entries_[static_cast<std::size_t>(selected_)].name
                                                           : std::string();
}

std::int32_t combo::get_entry_index(const std::int32_t& row) const
{
    // Without a search filtered_entries_ is empty and the row already is the index. Negative rows
    // also pass through unchanged.
    if (row < 0 || row >= static_cast<std::int32_t>(filtered_entries_.size()))
        return row;
    const combo_entry& shown = filtered_entries_[static_cast<std::size_t>(row)];
    // Matched by name and id together. With Red, Green, Blue and the search "bl", row 0 is Blue
    // and the result is 2.
    const auto found = std::find(entries_.begin(), entries_.end(), shown);
    return found == entries_.end() ? row : static_cast<std::int32_t>(found - entries_.begin());
}

void combo::set_ask_confirmation(bool ask, const std::string& message)
{
    ask_confirmation_ = ask;
    confirmation_message_ = message;
}

event combo::value_event(std::int32_t index) const
{
    // The event carries the owner's id in i_value and the index in a_data. This differs from the
    // drop-down list's events, whose i_value is a row or a key.
    const bool valid = index >= 0 && index < get_entry_count();
    event e;
    e.type = type_code;
    e.event_type = 13;
    e.id = id_;
    e.string_id = string_id_;
    e.i_value = valid ? entries_[static_cast<std::size_t>(index)].id : -1;
    e.s_value = valid ? entries_[static_cast<std::size_t>(index)].name : std::string();
    e.a_data = index;
    return e;
}

void combo::confirm_selection()
{
    // Compares with the index before the last change, or with the one noted at the last press on
    // the combo, so choosing the same entry again reports nothing.
    if (selected_ == previous_)
        return;
    if (!ask_confirmation_) {
        throw_event(value_event(selected_));
        return;
    }
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    // Both answers are built in advance. OK sends the new choice; Cancel sends the previous one,
    // whose index process_event can set again.
    event accepted = value_event(selected_);
    event refused = value_event(previous_);
    for (event* e : {&accepted, &refused})
        if (e->event_name.empty())
            e->event_name = label_;
    const point at = wixel_interface::state_access::pointer(*ui).position;
    auto* box = new message_box("Confirmation Box", confirmation_message_, invalid_id, at, true,
                                message_box_button{"OK", 1, accepted, 13},
                                message_box_button{"Cancel", 0, refused, 27}, nullptr);
    ui->popup(box, false);
}

void combo::process_event(const event& e)
{
    // Takes over the index from an event of this combo's own kind without reporting it again,
    // which would start a loop.
    if (e.id == id_ && e.event_type == 13)
        set_selected(static_cast<std::int32_t>(e.a_data));
}

// ---- the drop-down ---------------------------------------------------------

void combo::open_drop_down()
{
    if (combo_list_)
        return;
    wixel_interface* ui = wixel_interface::current();
    pop_up_ = std::make_unique<pop_up>(this);
    pop_up_->set_inner_spacing(0);
    pop_up_->set_edge_margin(0);
    pop_up_->set_accept_focus(false);
    pop_up_->set_callback(bound(&combo::on_list_event));

    // The pop-up owns both parts once they are inserted. combo_list_ and search_label_ only point
    // into it and must be cleared whenever it is destroyed.
    auto* rows = new combo_list();
    auto* field = new label("", invalid_id);
    const std::string shown = get_selected_text();
    // Arrow keys in the list may change the selection while it is open; event kind 23 goes back to
    // this index.
    selected_at_open_ = selected_;
    field->set_editable(true);
    field->set_cursor(beam_cursor);
    field->set_label_icon(label::search_field_skin);
    field->set_label_mode(1, shown.empty() ? "Search item" : shown);
    field->set_size(size_.width, size_.height);
    field->set_label(search_text_);
    search_label_ = field;
    combo_list_ = rows;
    pop_up_->insert_item(static_cast<item*>(field));
    pop_up_->insert_item(static_cast<item*>(rows));
    rows->set_max_size(rows->max_size().width, max_list_height_);
    rows->set_draw_background(true);
    rows->set_callback(bound(&combo::on_list_event));
    field->set_callback(bound(&combo::on_search_event));

    // All rows go in under one update lock. It is released before the list's height is read below,
    // since the placement depends on that height.
    rows->lock_update();
    for (const combo_entry& entry : entries_)
        add_list_entry(entry);
    rows->unlock_update(true);

    opened_upward_ = false;
    if (ui && ui->height() > 0) {
        const point at = global_position();
        const std::int32_t y = at.y + size_.height + rows->height();
        const double z = ui->get_zoom();
        const std::int32_t half = ui->height() / 2;
        // Zoom scales around the window's middle. In a window 600 high with no view offset, a
        // bottom edge at y = 500 and zoom 1.5 gives (500 - 300) * 1.5 + 300 = 600, plus 1 for
        // rounding, so the drop-down opens upward. At zoom 1 it stays at 500 and opens downward.
        std::int32_t screen_y = static_cast<std::int32_t>((y + ui->get_view_offset().y - half) * z + half);
        if (z != 1.0)
            ++screen_y;
        opened_upward_ = screen_y >= ui->height();
    }
    // Either way the search field ends up over the combo itself. Upward, the list comes first and
    // set_pop_up_position raises the pop-up by the list's height.
    if (opened_upward_) {
        rows->set_position(0, 0);
        field->set_position(0, rows->height());
    } else {
        field->set_position(0, 0);
        rows->set_position(0, size_.height);
    }
    if (ui)
        ui->set_popup(pop_up_.get());
    set_pop_up_position();
    rows->set_selected(selected_);
    // Scrolls in proportion to the selection: entry 3 of 7 gives 3 / 6 = 0.5. A single entry would
    // divide by zero.
    if (get_entry_count() != 1)
        rows->set_vertical_scroll(static_cast<double>(selected_) / (get_entry_count() - 1));
    // The list, not the search field, gets the focus; typed keys still reach the field through
    // on_list_event.
    if (ui)
        ui->set_focus(rows);
}

void combo::close_drop_down()
{
    if (!combo_list_)
        return;
    // Out of the interface's hands first: it may still point at the pop-up.
    if (wixel_interface* ui = wixel_interface::current(); ui && ui->get_active_popup() == pop_up_.get())
        wixel_interface::state_access::active_popup(*ui) = nullptr;
    // Cleared before the pop-up is destroyed: a field that reports its text while dying then finds
    // no list, and on_search_event ignores it. The search text and filtered entries remain, so
    // callers also call clear_search.
    combo_list_ = nullptr;
    search_label_ = nullptr;
    pop_up_.reset();
}

void combo::set_pop_up_position()
{
    if (!pop_up_)
        return;
    point at = global_position();
    // For a combo at y = 560 and a list 200 high the pop-up starts at 360, and the field, 200
    // further down, lies at 560 again.
    if (opened_upward_ && combo_list_)
        at.y -= combo_list_->height();
    pop_up_->set_position(at.x, at.y);
}

void combo::add_list_entry(const combo_entry& entry)
{
    auto* row = new list_item(entry.name, -1);
    row->set_look(row_skin);
    row->set_text_alignment(text_alignment_.horizontal, text_alignment_.vertical);
    // Rows are at least as wide as the combo, or as the default width when that is larger.
    row->set_min_size(std::max(size_.width, default_size.width), row->min_size().height);
    combo_list_->insert_item_at(row, combo_list_->row_count(), 0);
}

void combo::filter_entries(const std::string& text)
{
    if (!combo_list_)
        return;
    filtered_entries_.clear();
    combo_list_->clear();
    // Matching ignores case and accepts the text anywhere in the name. An empty text is found in
    // every name, so all entries come back.
    const std::string wanted = lower(text);
    combo_list_->lock_update();
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        if (lower(entries_[k].name).find(wanted) == std::string::npos)
            continue;
        // The row and its copy are added together, so row n of the list is always
        // filtered_entries_[n]. get_entry_index relies on this.
        add_list_entry(entries_[k]);
        filtered_entries_.push_back(entries_[k]);
        // The selected entry stays marked in the shortened list when it matches.
        if (static_cast<std::int32_t>(k) == selected_)
            combo_list_->set_selected(combo_list_->row_count() - 1);
    }
    combo_list_->unlock_update(true);
    // The filtered list may have another height. Opened upward, the pop-up and the field must move
    // with it to stay over the combo; opened downward, the field is on top and nothing shifts.
    if (opened_upward_) {
        set_pop_up_position();
        if (search_label_)
            search_label_->set_position(0, combo_list_->height());
    }
}

void combo::clear_search()
{
    search_text_.clear();
    // From here on get_entry_index returns rows unchanged, so a row of a filtered list must be
    // translated before this call.
    filtered_entries_.clear();
    search_label_ = nullptr;
}

void combo::on_search_event(event& e)
{
    // A field destroyed with the drop-down while it edits still reports its
    // text: closed, the search is over and stays empty.
    if (!combo_list_)
        return;
    if (e.s_value != search_text_) {
        filter_entries(e.s_value);
        search_text_ = e.s_value;
    }
    // While there is text and the field is being edited it keeps the focus. An emptied field or a
    // finished edit hands the focus back to the list.
    if (!e.s_value.empty() && (!search_label_ || search_label_->is_editing()))
        return;
    if (wixel_interface* ui = wixel_interface::current())
        ui->set_focus(combo_list_);
}

void combo::on_list_event(event& e)
{
    wixel_interface* ui = wixel_interface::current();
    switch (e.event_type) {
    case 13:
        // i_value is a row, and -1 closes without a new choice. The row is translated before
        // clear_search drops the filtered entries, and confirm_selection comes last, when the
        // drop-down is gone and a confirmation box can open.
        if (e.i_value != -1)
            set_selected(get_entry_index(e.i_value));
        close_drop_down();
        // Focus returns to the combo only if nothing else holds it by now.
        if (ui && !ui->get_focus_item())
            ui->set_focus(this);
        clear_search();
        confirm_selection();
        break;
    case 23:
        // If the arrows moved from 2 to 4, this sets 2 again with 4 as the previous index, so
        // confirm_selection tells the owner about the return. Without a move nothing is reported.
        set_selected(selected_at_open_);
        close_drop_down();
        clear_search();
        confirm_selection();
        break;
    case 7:
        // A key typed in the list starts the search: the field gets focus and edit mode first,
        // then the same key, so the first character is not lost.
        if (search_label_ && ui) {
            ui->set_focus(search_label_);
            search_label_->set_edit_enable(true);
            search_label_->key_event(e.i_value, 1);
        }
        break;
    case 41:
        // Row -1 means that Up left the first row, so the search field takes over.
        if (e.i_value < 0 && search_label_ && ui) {
            ui->set_focus(search_label_);
            search_label_->set_edit_enable(true);
        }
        // The choice follows the arrows only when no confirmation is wanted; otherwise a box would
        // open for every row passed.
        if (!ask_confirmation_) {
            set_selected(get_entry_index(e.i_value));
            confirm_selection();
        }
        break;
    default:
        break;
    }
}

// ---- input -----------------------------------------------------------------

bool combo::mouse_event(mouse_state& m)
{
    if (m.state == mouse_state::wheel_away || m.state == mouse_state::wheel_towards) {
        // Unused wheel steps return false, so the caller can treat them as not handled.
        if (!accept_scroll_events_)
            return false;
        std::int32_t next = selected_ + (m.state == mouse_state::wheel_away ? -1 : 1);
        next = std::min(std::max(next, 0), get_entry_count() - 1);
        set_selected(next);
        confirm_selection();
        return true;
    }
    if (m.button != 0)
        return false;
    switch (m.state) {
    case mouse_state::pressed:
        if (!combo_list_) {
            open_drop_down();
        } else {
            // Closed without a choice: the next opening starts a new search.
            close_drop_down();
            clear_search();
        }
        highlighted_ = selected_;
        // Gives confirm_selection a fresh starting point. After an earlier change from 1 to 3,
        // previous_ would still be 1, and choosing 3 again would count as a change.
        previous_ = selected_;
        return true;
    case mouse_state::released:
    case mouse_state::dragged:
        return true;
    default:
        return false;
    }
}

bool combo::key_event(std::int32_t key, const std::int32_t& key_state)
{
    if (item::key_event(key, key_state))
        return true;
    if (key_state != 1 || skin_type_ != combo_skin || (key != vk::up && key != vk::down))
        return false;
    // Outside a search the arrows step through the entries directly, even with the drop-down
    // closed.
    if (!combo_list_ || !search_label_ || !search_label_->is_editing()) {
        switch_selection(key == vk::down);
        confirm_selection();
        return true;
    }
    // From the search field the arrows lead into the list: editing ends, the row moves by one
    // within the rows shown, and the list takes the focus so that further arrows reach
    // combo_list::key_event.
    search_label_->set_edit_enable(false);
    std::int32_t row = combo_list_->get_selected() + (key == vk::down ? 1 : -1);
    row = std::min(std::max(row, 0), combo_list_->row_count() - 1);
    combo_list_->set_selected(row);
    if (!ask_confirmation_) {
        set_selected(get_entry_index(row));
        confirm_selection();
    }
    if (wixel_interface* ui = wixel_interface::current())
        ui->set_focus(combo_list_);
    return true;
}

// ---- the drop-down list ----------------------------------------------------

combo_list::combo_list() : list("", invalid_id, true, false, true, point{0, 0})
{
    set_edge_margin(0);
    set_inner_spacing(0);
}

combo_list::~combo_list() = default;

void combo_list::report(std::int32_t kind, std::int32_t value)
{
    // Only the kind and value are filled in, which is all on_list_event reads for these kinds.
    event e;
    e.event_type = kind;
    e.i_value = value;
    throw_event(std::move(e));
}

bool combo_list::key_event(std::int32_t key, const std::int32_t& key_state)
{
    // The item's shortcuts run first, but their result counts only when no branch below uses the
    // key.
    const bool shortcut = item::key_event(key, key_state);
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state mods = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    if (key_state == 1 || key_state == 2) {
        const bool none = !mods.ctrl && !mods.alt && !mods.shift;
        // With Ctrl, Alt or Shift held these keys are not sent to the search and stay available as
        // shortcuts.
        if (none && ((key >= 65 && key <= 90) || (key >= 48 && key <= 57) || (key >= 96 && key <= 105))) {
            report(7, key);
            return true;
        }
        if (key == 27) {
            report(23, 0);
            return true;
        }
        if (key == 38 || key == 40) {
            // No lower bound: Up from the first row leaves the list for the search field.
            std::int32_t next = get_selected() + (key == 40 ? 1 : -1);
            next = std::min(next, row_count() - 1);
            // Marks the row without telling the combo. However many steps states 1 and 2 make, the
            // report goes out in state 3, so the owner is not called for every row passed.
            set_selected(next);
            if (is_v_scroll_shown())
                scroll_to_row(this, next, get_items_size().height, inner_spacing_);
            return true;
        }
        if (key == 13) {
            throw_selection_event(13);
            return true;
        }
    } else if (key_state == 3 && (key == 38 || key == 40)) {
        report(41, get_selected());
    }
    return shortcut;
}

bool combo_list::mouse_event(mouse_state& m)
{
    // What the container uses itself, such as the wheel, must not select a row.
    if (container::mouse_event(m))
        return true;
    std::int32_t index = -1;
    if (item* under = get_item_at(m.local_position, hit_query{false, true, true});
        under && under->type() == list_item::type_code)
        index = static_cast<list_item*>(under)->get_row_index();
    switch (m.state) {
    case mouse_state::pressed:
    case mouse_state::dragged:
        // Tracking starts at the first row touched. Before that, a press beside the rows keeps the
        // selection; afterwards, leaving the rows clears it to -1.
        if (index >= 0 || tracking_) {
            set_selected(index);
            tracking_ = true;
        }
        return true;
    case mouse_state::released:
        if (index >= 0 || tracking_) {
            set_selected(index);
            tracking_ = true;
        }
        // Sent wherever the pointer is released, so the combo closes the drop-down in either case.
        throw_selection_event(13);
        return true;
    default:
        return false;
    }
}

void combo_list::focus_in(item* focused)
{
    list::focus_in(focused);
    // Each time the list gains the focus, as at opening, tracking starts anew and an earlier drag
    // no longer counts.
    if (has_focus_)
        tracking_ = false;
}

}  // namespace kelo::wixel
