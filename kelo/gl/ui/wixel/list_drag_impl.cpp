// Dragging rows out of a list, dropping onto it, reordering inside it, the
// auto-scroll and the insertion line.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/value_access.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"

#include <algorithm>
#include <cstdint>

namespace kelo::wixel {

namespace {

// Carries a drag from the press to the reordered list. start_drag() hands the interface a payload
// built from the selection; drag_enter() then keeps the pointer in drop_position_, which
// container_post_draw() uses while drawing to open a rested row, scroll and show the target.
// accept_drop() and drop() find the target with the same helpers, so what was accepted is what
// gets done. An internal drop reorders through move_items(), while a drop from elsewhere moves
// nothing here and is only reported as an event.
constexpr hit_query row_query{false, true, true};
constexpr std::uint64_t rest_before_expand_ms = 500;

bool ctrl_held()
{
    // Without a current interface this is false, and a drop then counts as one between rows.
    wixel_interface* ui = wixel_interface::current();
    return ui && ui->platform().modifier_keys().ctrl;
}

}  // namespace

bool list::is_internal_drag(const drag_data& payload) const
{
    // With allow_internal_drops_ off, even the list's own rows are handled like a drag from
    // elsewhere.
    return allow_internal_drops_ && payload.source_item == this;
}

// The text is the current row's string id if it has one, otherwise the names of the selected rows
// joined by "|".
drag_data list::make_drag_payload() const
{
    settle_rows();
    drag_data d;
    d.source_id = id_;
    d.source_string_id = string_id_;
    const list_item* current = get_list_item_at_index(selected_);
    d.item_id = current ? current->get_custom_id() : -1;
    if (current && !current->get_string_id().empty()) {
        d.item_text = current->get_string_id();
    } else {
        bool first = true;
        for (const std::int32_t s : selection_) {
            const list_item* row = get_list_item_at_index(s);
            if (!row)
                continue;
            if (!first)
                d.item_text += "|";
            first = false;
            // The separator is already added at this point, so a row that can't be dragged leaves
            // an empty place: A, a fixed B and C give "A||C".
            if (row->is_draggable())
                d.item_text += row->get_name();
        }
    }
    for (const std::int32_t s : selection_) {
        const list_item* row = get_list_item_at_index(s);
        if (row && row->is_draggable()) {
            // Both vectors grow together, so position n in each describes the same row. Rows that
            // can't be dragged are in neither.
            d.indices.push_back(s);
            d.entry_values.push_back(row->get_custom_id());
        }
    }
    d.source_item = const_cast<list*>(this);
    d.drag_icon = selection_.size() > 1 ? 66 : 65;
    return d;
}

void list::start_drag()
{
    const drag_data d = make_drag_payload();
    wixel_interface* ui = wixel_interface::current();
    // A selection without a single draggable row starts no drag.
    if (d.indices.empty() || !ui)
        return;
    // The interface refuses while another drag runs; the press is a drag
    // either way, so its release settles no deferred selection.
    ui->create_drag(d);
    clicks().dragging = true;
}

void list::drag_enter(const drag_data& payload, const point& local)
{
    settle_rows();
    drop_indicator_shown_ = false;
    if (is_internal_drag(payload)) {
        wixel_interface* ui = wixel_interface::current();
        const std::uint64_t now = ui ? ui->platform().now_ms() : 0;
        // The rest clock restarts only when the pointer has moved or no highlight was on. Repeated
        // calls at the same spot let it run on, otherwise a collapsed row would never open.
        if (!drop_highlight_ || !(local == drop_position_))
            rest_time() = now;
        drop_position_ = local;
        drop_highlight_ = true;
        drop_indicator_shown_ = true;
        expand_rested_row(now);
        return;
    }
    item::drag_enter(payload, local);
    // With no row found, under is null and the loop switches each row's highlight off.
    item* under = drop_highlight_ ? get_item_at(drop_position_, row_query) : nullptr;
    for (list_item* e : get_list_items())
        e->set_drop_highlight(e == under);
}

void list::expand_rested_row(std::uint64_t now)
{
    item* under = get_item_at(drop_position_, row_query);
    if (!under || under->type() != list_item::type_code || !static_cast<list_item*>(under)->is_collapsed())
        return;
    // A rest begun at 1000 is due at 1500. At 1500 exactly the row stays closed, and the frame
    // asked for at 1501 is the first to pass the test.
    const std::uint64_t due = rest_time() + rest_before_expand_ms;
    if (now > due) {
        expand(static_cast<list_item*>(under)->get_row_index(), false);
        return;
    }
    // A resting pointer sends no input: the frame that opens the row is asked for.
    if (wixel_interface* ui = wixel_interface::current())
        ui->request_frame_at(due + 1);
}

void list::drag_leave()
{
    // With this off, container_post_draw() stops before the scrolling and the line, and the next
    // internal drag_enter() restarts the rest clock.
    drop_highlight_ = false;
    drop_indicator_shown_ = false;
    for (list_item* e : get_list_items())
        e->drag_leave();
}

// Has to choose between onto and between exactly as drop() does. A missing target, index -1, is
// refused by can_drop_onto() but accepted by can_drop_between().
bool list::accept_drop(const drag_data& payload, const point& local)
{
    settle_rows();
    if (!is_internal_drag(payload))
        return item::accept_drop(payload, local);
    if (drop_on_item_ && ctrl_held())
        return can_drop_onto(get_row_index_at(local));
    std::int32_t index = -1;
    bool after = false;
    get_insert_index_at(local, index, after);
    return can_drop_between(index);
}

std::int32_t list::get_row_index_at(const point& local)
{
    settle_rows();
    if (children_.empty())
        return -1;
    item* under = get_item_at(local, row_query);
    if (!under || under->type() != list_item::type_code)
        return -1;
    auto* e = static_cast<list_item*>(under);
    // The index counts only if this list holds that very entry there, so an entry that isn't one
    // of its rows gives -1.
    return get_list_item_at_index(e->get_row_index()) == e ? e->get_row_index() : -1;
}

std::int32_t list::axis_scroll() const
{
    const bool vertical = items_layout_ == 0;
    const point shift = scroll_offsets();
    return vertical ? shift.y : shift.x;
}

// Compares the pointer with the middles of the visible rows. The result is a row plus a side:
// before it, or after it when after is set. An index of -1 means no place was found.
void list::get_insert_index_at(const point& local, std::int32_t& index, bool& after) const
{
    settle_rows();
    index = -1;
    after = false;
    if (children_.empty())
        return;
    const bool vertical = items_layout_ == 0;
    // Row positions don't include the scrolling, so the pointer is shifted to match them.
    const std::int32_t c = (vertical ? local.y : local.x) + axis_scroll();
    // The helpers below use one index for both children_ and the entries, which works only while
    // each child has an entry.
    if (get_list_items().size() != children_.size())
        return;
    const auto start = [&](std::int32_t r) {
        const item* row = children_[static_cast<std::size_t>(r)];
        return vertical ? row->position().y : row->position().x;
    };
    const auto length = [&](std::int32_t r) {
        const item* row = children_[static_cast<std::size_t>(r)];
        return vertical ? row->height() : row->width();
    };
    const auto mid = [&](std::int32_t r) { return start(r) + length(r) / 2; };
    const auto end = [&](std::int32_t r) { return start(r) + length(r); };
    const auto level = [&](std::int32_t r) { return get_list_item_at_index(r)->get_level(); };
    std::int32_t last = -1;
    // Hidden rows at the end, such as those in a collapsed branch, must not count as the last one.
    for (std::int32_t r = row_count() - 1; r >= 0; --r)
        if (children_[static_cast<std::size_t>(r)]->visible()) {
            last = r;
            break;
        }
    if (last < 0)
        return;
    if (c <= mid(0)) {
        index = 0;
        return;
    }
    if (c >= mid(last)) {
        index = last;
        after = true;
        return;
    }
    std::int32_t p = 0;
    for (std::int32_t i = 1; i < row_count(); ++i) {
        if (!children_[static_cast<std::size_t>(i)]->visible())
            continue;
        // Where a branch ends, the lower half of its last row means staying in the branch. Take
        // rows 20 high, row 3 at 60 on level 2 and row 4 at 80 on level 1: a pointer at 75 gives
        // after row 3, one at 85 gives before row 4.
        if (level(p) > level(i) && c <= end(p)) {
            index = p;
            after = true;
            return;
        }
        if (c <= mid(i)) {
            index = i;
            return;
        }
        // p is the previous visible row, so levels are compared between rows that are neighbours
        // on screen.
        p = i;
    }
}

// Unlike can_drop_between(), this also refuses a target that is itself selected, since a row can't
// become its own child.
bool list::can_drop_onto(std::int32_t index) const
{
    settle_rows();
    const list_item* target = get_list_item_at_index(index);
    if (!target)
        return false;
    for (const list_item* s : get_selected_items())
        if (s == target || is_descendant(s, target))
            return false;
    return true;
}

bool list::can_drop_between(std::int32_t index) const
{
    settle_rows();
    const list_item* target = get_list_item_at_index(index);
    // Lets index -1 through, as for an empty list. move_items() then finds no target row and
    // returns without a change.
    if (!target)
        return true;
    for (const list_item* s : get_selected_items())
        if (is_descendant(s, target))
            return false;
    return true;
}

void list::drop(const drag_data& payload, const point& local)
{
    settle_rows();
    if (is_internal_drag(payload)) {
        if (children_.empty())
            return;
        if (drop_on_item_ && ctrl_held()) {
            const std::int32_t t = get_row_index_at(local);
            if (can_drop_onto(t)) {
                // Thrown before the move, so its indices name the rows as they stood and
                // process_event() can repeat the same move from them. The selection event after
                // the move carries the new indices.
                throw_value_changed(t, true, true);
                move_items(t, true, true);
                throw_selection_event(13);
            }
        } else {
            std::int32_t t = -1;
            bool after = false;
            get_insert_index_at(local, t, after);
            if (can_drop_between(t)) {
                throw_value_changed(t, after, false);
                move_items(t, after, false);
                throw_selection_event(13);
            }
        }
        drag_leave();
        return;
    }
    // A source matches by its number or by its name; one of the two is enough.
    const bool accepted =
        std::find(accepted_drop_ids_.begin(), accepted_drop_ids_.end(), payload.source_id) != accepted_drop_ids_.end() ||
        std::find(accepted_drop_names_.begin(), accepted_drop_names_.end(), payload.source_string_id) !=
            accepted_drop_names_.end();
    if (accepted) {
        drop_position_ = local;
        item* under = get_item_at(local, row_query);
        if (under && under->type() == list_item::type_code) {
            const auto* target = static_cast<list_item*>(under);
            if (target->get_row_index() != -1) {
                // Tells the receiver what was dragged and where it landed: the l_ fields list the
                // source's rows, c_data and s_data name the row hit here. Whoever handles the
                // event has to do the transfer.
                event e;
                e.event_type = 10;
                e.id = id_;
                e.string_id = string_id_;
                e.caller_id = payload.item_id;
                e.caller_string_id = payload.item_text;
                e.i_value = payload.source_id;
                e.s_value = payload.source_string_id;
                e.l_value = payload.indices;
                e.l_value_ids = payload.entry_values;
                e.a_data = local.x;
                e.b_data = local.y;
                e.c_data = target->get_row_index();
                e.s_data = target->get_name();
                throw_event(std::move(e));
            }
        }
    }
    drag_leave();
}

// Splits the rows into those that move and those that stay, both in their old order, and puts the
// first group back as one run. A selected row takes its whole subtree along.
void list::move_items(std::int32_t target, bool after, bool as_child)
{
    settle_rows();
    list_item* t = get_list_item_at_index(target);
    if (!t)
        return;
    const std::int32_t new_level = t->get_level() + (as_child ? 1 : 0);
    // Kept as pointers to entries, because the indices go stale once the rows are reordered.
    const list_item* remembered = get_selected_item();
    std::vector<list_item*> remembered_all = get_selected_items();

    std::vector<item*> moved;
    std::vector<item*> moved_items;
    std::vector<bool> in_moved(children_.size(), false);
    std::int32_t insert_index = 0;
    const std::int32_t count = row_count();
    for (std::int32_t r = 0; r < count; ++r) {
        item* row = children_[static_cast<std::size_t>(r)];
        list_item* e = entry_of(row);
        // Counts only staying rows, so rows taken from above the target don't shift the place.
        // Moving row 1 before row 3 of five flat rows gives 2, and the order becomes 0, 2, 1, 3,
        // 4.
        if (r == target)
            insert_index = static_cast<std::int32_t>(moved_items.size());
        // Already taken along by a selected ancestor. Without this a row selected together with
        // its parent would be inserted twice.
        if (in_moved[static_cast<std::size_t>(r)])
            continue;
        if (e && is_selected(r)) {
            // The subtree keeps its shape: a row going from level 1 to 3 has a shift of 2, and its
            // child on level 2 ends on 4. Shift and end are taken before the levels change.
            const std::int32_t shift = new_level - e->get_level();
            const std::int32_t end = subtree_end(r);
            moved.push_back(row);
            in_moved[static_cast<std::size_t>(r)] = true;
            for (std::int32_t d = r + 1; d < end; ++d) {
                list_item* de = get_list_item_at_index(d);
                de->set_level(de->get_level() + shift);
                moved.push_back(children_[static_cast<std::size_t>(d)]);
                in_moved[static_cast<std::size_t>(d)] = true;
            }
            e->set_level(new_level);
            continue;
        }
        moved_items.push_back(row);
        // A child goes right behind its new parent and becomes the first one. A sibling goes
        // behind the target's whole subtree: for target 2 with a subtree end of 5 that adds 3. A
        // target that is itself moving never gets here and keeps the plain count.
        if (r == target && after)
            insert_index += as_child ? 1 : subtree_end(r) - r;
    }
    KELO_ASSERT(insert_index <= (int)moved_items.size());
    // An index beyond the end would make the iterator passed to insert() invalid.
    if (insert_index > static_cast<std::int32_t>(moved_items.size()))
        insert_index = static_cast<std::int32_t>(moved_items.size());
    moved_items.insert(moved_items.begin() + insert_index, moved.begin(), moved.end());
    children_ = std::move(moved_items);

    // Has to come before the selection is rebuilt, which looks the entries up by their new index.
    update_indices();
    update_max_level();
    selection_.clear();
    selected_ = -1;
    anchor_ = -1;
    // Finds the remembered entries at their new places, so selection_ comes out in ascending
    // order. The scan stops early once the current row and all selected ones are found.
    for (std::int32_t r = 0; r < row_count(); ++r) {
        list_item* e = get_list_item_at_index(r);
        if (e == remembered)
            selected_ = r;
        const auto found = std::find(remembered_all.begin(), remembered_all.end(), e);
        if (found != remembered_all.end()) {
            selection_.push_back(r);
            remembered_all.erase(found);
        }
        if (selected_ != -1 && remembered_all.empty())
            break;
    }
    compute_size();
}

void list::auto_scroll()
{
    container* c = get_scroll_container();
    wixel_interface* ui = wixel_interface::current();
    if (!c || children_.empty() || !ui)
        return;
    auto* bar = dynamic_cast<double_value_access*>(c->get_v_scroll_bar());
    if (!bar)
        return;
    const std::int32_t pointer_y = wixel_interface::state_access::pointer(*ui).position.y;
    const std::int32_t top = c->global_position().y;
    const std::int32_t bottom = top + c->height();
    const std::int32_t h = items_size_.height;
    // The longer the list, the smaller the fraction: 50 rows give 0.002 for each call.
    const double step = 0.1 / row_count();
    double value = bar->get_value();
    // Scrolling starts within one row height of the edge. With the container's top at 100 and rows
    // 20 high, a pointer at 120 or above it scrolls up.
    if (pointer_y <= top + h)
        value -= step;
    else if (pointer_y >= bottom - h)
        value += step;
    else
        return;
    value = std::clamp(value, 0.0, 1.0);
    // At either end the clamped value no longer changes, so no further frame is requested and the
    // scrolling comes to rest.
    if (value != bar->get_value()) {
        bar->set_value_field(value);
        bar->update_value_text();
        // Scrolling moves on in the next frame, with or without input.
        ui->request_frame();
    }
    c->compute_scroll_offsets();
}

bool list::get_drop_indicator_position(point& out) const
{
    settle_rows();
    out = {0, 0};
    std::int32_t i = -1;
    bool after = false;
    get_insert_index_at(drop_position_, i, after);
    const list_item* e = get_list_item_at_index(i);
    if (!e)
        return false;
    const item* row = children_[static_cast<std::size_t>(i)];
    const point shift = children_.front()->get_display_offset();
    out = row->position() + e->position() + shift;
    const bool vertical = items_layout_ == 0;
    std::int32_t& along = vertical ? out.y : out.x;
    // After a row, the line lies on its last 2 units: 18 below the start of a row 20 high. Before
    // a row it moves back by half the spacing plus 2, which is 5 for a spacing of 6. Row 0 has no
    // gap before it, so the line stays on its edge.
    if (after)
        along += (vertical ? row->height() : row->width()) - 2;
    else if (i > 0)
        along -= inner_spacing_ / 2 + 2;
    return true;
}

void list::container_post_draw(const point& origin, float alpha)
{
    settle_rows();
    container::container_post_draw(origin, alpha);
    // Stands before the early return because strips have to be taken back whether or not a drag is
    // going on.
    hide_undrawn_columns();
    if (!drop_highlight_ || !drop_indicator_shown_ || children_.empty())
        return;
    // A resting pointer sends no input: the rest is checked on every frame.
    if (wixel_interface* ui = wixel_interface::current())
        expand_rested_row(ui->platform().now_ms());
    // Scrolls first, so that the row or the line shown below is worked out from the new offsets.
    auto_scroll();
    for (list_item* e : get_list_items())
        e->drag_leave();
    // The same test as in accept_drop() and drop(), so the picture follows the Ctrl key and shows
    // what a release would do: a highlighted row for onto, a line for between.
    if (drop_on_item_ && ctrl_held()) {
        item* under = get_item_at(drop_position_, row_query);
        if (under && under->type() == list_item::type_code)
            under->set_drop_highlight(true);
        return;
    }
    point at;
    if (!get_drop_indicator_position(at))
        return;
    line indicator("", invalid_id);
    indicator.set_colors(white, white);
    indicator.set_line_width(2.0f);
    if (items_layout_ == 0) {
        indicator.set_size(items_size_.width, 2);
    } else {
        indicator.set_vertical(true);
        indicator.set_size(2, items_size_.height);
    }
    indicator.draw(origin + at, alpha);
}

}  // namespace kelo::wixel
