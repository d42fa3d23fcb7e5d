// The list's events: what it throws, what it takes from its rows and what
// it applies when an event is replayed; and scrolling a row into view.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/value_access.h"

namespace kelo::wixel {

namespace {

// The fields the selection event and the list-change event share.
void fill_selection(event& e, const list& l)
{
    // Without a current row the ids and the index are -1 and the names are empty. l_value and
    // l_value_ids get one element for each selected index, with -1 in both where no row is found,
    // so they stay parallel.
    const list_item* current = l.get_list_item_at_index(l.get_selected());
    e.event_name = current ? current->get_name() : std::string();
    e.caller_id = current ? current->get_custom_id() : -1;
    e.caller_string_id = current ? current->get_string_id() : std::string();
    e.i_value = current ? l.get_selected() : -1;
    e.s_value = current ? current->get_name() : std::string();
    bool first = true;
    for (const std::int32_t s : l.get_selection()) {
        const list_item* row = l.get_list_item_at_index(s);
        e.l_value.push_back(row ? s : -1);
        e.l_value_ids.push_back(row ? row->get_custom_id() : -1);
        if (row) {
            if (!first)
                e.s_data += "|";
            e.s_data += row->get_name();
        }
        first = false;
    }
}

}  // namespace

void list::throw_selection_event(std::int32_t event_type)
{
    settle_rows();
    event e;
    e.type = type_code;
    e.event_type = event_type;
    e.id = id_;
    e.string_id = string_id_;
    fill_selection(e, *this);
    throw_event(std::move(e));
}

void list::throw_value_changed(std::int32_t target, bool after, bool as_child)
{
    settle_rows();
    event e;
    e.type = type_code;
    e.event_type = 14;
    e.id = id_;
    e.string_id = string_id_;
    fill_selection(e, *this);
    const list_item* t = get_list_item_at_index(target);
    // process_event() reads the target and the two flags back from these fields. The flags travel
    // as 1.0 and 0.0 and are tested there against 0.5.
    e.a_data = target;
    e.b_data = t ? t->get_custom_id() : -1.0;
    e.c_data = after ? 1.0 : 0.0;
    e.d_data = as_child ? 1.0 : 0.0;
    throw_event(std::move(e));
}

// Passes on a few kinds of row events under the list's own name, and turns an event of type 2 into
// opening or closing a row.
void list::on_row_event(event& e)
{
    settle_rows();
    if (e.type == list_item::type_code) {
        if (e.event_type != 0 && e.event_type != 7 && e.event_type != 10)
            return;  // the list, not its rows, owns the selection
        // The row's id moves to i_value, since id now has to name the list. The row's own event
        // stays unchanged.
        event copy = e;
        copy.type = type_code;
        copy.i_value = e.id;
        copy.id = id_;
        copy.string_id = string_id_;
        throw_event(std::move(copy));
        return;
    }
    // The id is taken as a row index here, and an event whose index has no row is ignored. Holding
    // Ctrl opens or closes the whole branch.
    if (e.type == 2 && e.event_type == 0 && get_list_item_at_index(e.id)) {
        const bool recursive = e.key_modifiers_state.ctrl != 0;
        if (e.b_value)
            expand(e.id, recursive);
        else
            collapse(e.id, recursive);
    }
}

void list::process_event(const event& e)
{
    settle_rows();
    if (e.id != id_)
        return;
    if (e.event_type == 13 || e.event_type == 14) {
        // The selection has to be in place before the move, because move_items() moves whatever is
        // selected. In another mode neither setter runs and the present selection is moved.
        if (selection_mode_ == single_selection)
            set_selected(e.i_value);
        else if (selection_mode_ == multiple_selection)
            set_multiple_selection(e.l_value, e.i_value);
        if (e.event_type == 14)
            move_items(static_cast<std::int32_t>(e.a_data), e.c_data > 0.5, e.d_data > 0.5);
    } else if (e.event_type == 7) {
        set_selected(e.i_value);
        // The label is changed only if the index led to a selected row.
        if (list_item* current = get_selected_item())
            current->set_label(e.s_value);
    }
}

// Moves by at most one row for each call, towards the row at index, and assumes that all rows have
// height h and spacing s.
void list::scroll_to_row(container* c, std::int32_t index, std::int32_t h, std::int32_t s)
{
    if (!c)
        return;
    const auto* bar = c->is_v_scroll_shown() ? dynamic_cast<const double_value_access*>(c->get_v_scroll_bar()) : nullptr;
    const std::int64_t content = c->get_content_size().height;
    const std::int64_t visible = c->height();
    // Content no taller than the list has nothing to scroll: no step, and
    // no negative range to divide by.
    if (!bar || content <= visible)
        return;
    // The bar's value is a fraction of the scrollable range. With h 20, s 2, 100 visible of 320
    // and the bar at 0, row 5 ends at 130, so the offset goes from 0 to 22 and the bar to 22 / 220
    // = 0.1.
    const double o = static_cast<double>(content - visible) * bar->get_value();
    const double bottom = static_cast<double>(index + 1) * h + static_cast<double>(index) * s;
    double next = o;
    if (bottom > static_cast<double>(visible) + o)
        next = o + (h + s);
    else if (bottom - h < o)
        next = o - (h + s);
    else
        return;
    c->set_vertical_scroll(next / static_cast<double>(content - visible));
}

}  // namespace kelo::wixel
