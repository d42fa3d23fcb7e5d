// The list's rows: building, inserting and removing them with their indices
// kept in step, the selection model and the settings that reach every row.
#include "kelo/gl/ui/wixel/list.h"

#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/list_row.h"
#include "kelo/gl/ui/wixel/sub_list_button.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace kelo::wixel {

list::list(const std::string& name, std::int32_t id, bool visible, bool title_bar, bool fixed,
           const point& position)
    : container(name, id, visible, title_bar, fixed, position)
{
}

// The base clear is called directly because list::clear would also hand the focus over to this
// list and compute its size, on an object that is going away.
list::~list()
{
    // The rows' callbacks point here: they go first.
    drop_pending_rows();
    container::clear(false);
}

// A function-local static, so one set of flags serves every list. It carries what a press found
// over to the later drag and release events, which arrive in separate calls.
list::click_flags& list::clicks()
{
    static click_flags flags;
    return flags;
}

std::uint64_t& list::rest_time()
{
    static std::uint64_t ms = 0;
    return ms;
}

// The exact typeid match gives a list_row's own entry pointer. Another row has to be a plain
// container whose second child is a list_item, the order in which build_row inserts the two.
// Anything else, null included, gives null.
list_item* list::entry_of(const item* row)
{
    if (!row)
        return nullptr;
    if (typeid(*row) == typeid(list_row))
        return static_cast<const list_row*>(row)->entry();
    if (row->base_type() != base_type::container || row->type() != widget::type_code)
        return nullptr;
    const auto* r = static_cast<const container*>(row);
    if (r->child_count() < 2)
        return nullptr;
    item* second = r->get_children()[1];
    return second->type() == list_item::type_code ? static_cast<list_item*>(second) : nullptr;
}

sub_list_button* list::button_of(const item* row)
{
    if (!row)
        return nullptr;
    // A list_row without a button falls through to the scan of its children. There the first child
    // with the button type code decides: if it is no sub_list_button the cast gives null, and
    // later children are not tried.
    if (typeid(*row) == typeid(list_row))
        if (sub_list_button* b = static_cast<const list_row*>(row)->button())
            return b;
    if (row->base_type() != base_type::container)
        return nullptr;
    for (item* child : static_cast<const container*>(row)->get_children())
        if (child->type() == button::type_code)
            return dynamic_cast<sub_list_button*>(child);
    return nullptr;
}

std::int32_t list::row_count() const
{
    settle_rows();
    return static_cast<std::int32_t>(children_.size());
}

// Reads children_ as it stands, without placing waiting rows. Callers that need those rows counted
// go through get_list_item_at_index, which settles first.
list_item* list::entry_at(std::int32_t index) const
{
    if (index < 0 || index >= static_cast<std::int32_t>(children_.size()))
        return nullptr;
    return entry_of(children_[static_cast<std::size_t>(index)]);
}

std::int32_t list::index_of(const list_item* entry) const
{
    if (!entry)
        return -1;
    // The index stored in the entry is tried first and trusted only if that row really holds the
    // entry. After an insertion or a removal the stored index can be stale until update_indices
    // has run, and then the parent row is searched for instead, in linear time.
    const std::int32_t i = entry->get_row_index();
    if (i >= 0 && i < static_cast<std::int32_t>(children_.size()) &&
        entry_of(children_[static_cast<std::size_t>(i)]) == entry)
        return i;
    const item* row = entry->get_parent();
    if (!row || row->get_parent() != this)
        return -1;
    const auto found = std::find(children_.begin(), children_.end(), row);
    return found != children_.end() && entry_of(*found) == entry ? static_cast<std::int32_t>(found - children_.begin())
                                                                  : -1;
}

// ---- rows ------------------------------------------------------------------

void list::insert_item(list_item* entry)
{
    // The largest index stands for the end: insert_item_at either queues the row or clamps the
    // index to the row count.
    insert_item_at(entry, std::numeric_limits<std::int32_t>::max(), 0);
}

void list::insert_item_at(list_item* entry, std::int32_t index, std::int32_t level)
{
    if (!entry || index < 0)
        return;
    // The count the list will have once settled. With 10 placed rows, 3 of them doomed, and 2
    // waiting it is 9, so while batching an index of 9 or more at level 0 is an append and may
    // wait. Other insertions need real positions and settle the rows first.
    const auto rows = static_cast<std::int64_t>(children_.size() - pending_.doomed_count + pending_.count);
    if (batching() && level == 0 && index >= rows) {
        // Built with index -1, since the row has no place among the children yet.
        add_pending(nullptr, build_row(entry, -1, 0));
        return;
    }
    settle_rows();
    const std::int32_t old_count = static_cast<std::int32_t>(children_.size());
    index = std::min(index, old_count);
    list_row* row = build_row(entry, index, level);
    container::insert_item(index, row);

    // Rows from the insertion point on move down by one, and the selection follows them: inserting
    // at 2 turns {1, 2, 4} into {1, 3, 5}. A selected_ or anchor_ of -1 stays, because index is
    // not negative here.
    for (std::int32_t& s : selection_)
        if (s >= index)
            ++s;
    if (selected_ >= index)
        ++selected_;
    if (anchor_ >= index)
        ++anchor_;
    // An appended row already got its index from build_row and shifts no other, so filling a list
    // from the end needs no renumbering pass.
    if (index != old_count)
        update_indices();
}

// A null or identical new entry changes nothing. If the old entry is not in the list, the new one
// is appended instead.
void list::replace_item(list_item* old_entry, list_item* entry)
{
    if (!entry || entry == old_entry)
        return;
    // A waiting row is placed first; a placed one is swapped where it is,
    // so rows made again one by one cost no reordering.
    if (is_pending(old_entry))
        settle_rows();
    if (batching() ? !holds_while_batching(old_entry) : index_of(old_entry) < 0) {
        insert_item(entry);
        return;
    }
    const std::int32_t i = index_of(old_entry);
    entry->set_collapsed(old_entry->is_collapsed());
    // A row's selected flag matches the selection: the new row takes the
    // old one's place in it by taking its index.
    entry->set_value(old_entry->value());
    // The new row takes index and level from the old entry, so this has to come before the old row
    // is deleted. As no index changes, the selection and the other rows need no renumbering.
    list_row* row = build_row(entry, i, old_entry->get_level());
    if (batching())
        move_pending(old_entry, entry);
    item* old_row = children_[static_cast<std::size_t>(i)];
    // The slot points to the new row before the old one is deleted, so children_ holds no removed
    // row meanwhile. The natural_widths_ record is keyed by the entry's address and goes first, or
    // a later entry at the same address could find it.
    children_[static_cast<std::size_t>(i)] = row;
    natural_widths_.erase(old_entry);
    delete_row(old_row);
    adopt_child(row);
    compute_size();
}

// Gives the entry the list's current settings, so the setters further down only have to reach rows
// that exist already. The row is returned without being put into children_: the caller places or
// queues it. max_level_ can only grow here; update_max_level brings it down after removals.
list_row* list::build_row(list_item* entry, std::int32_t index, std::int32_t level)
{
    max_level_ = std::max(max_level_, level);
    entry->set_row_index(index);
    entry->set_level(level);
    entry->set_placement(1);
    entry->set_accept_focus(accept_focus_);
    entry->set_editable(editable_);
    entry->set_contextual_menu(items_contextual_menu_);
    entry->set_callback([this](event& e) { on_row_event(e); });
    widen_entry(*entry);

    auto* toggle_button = new sub_list_button();
    toggle_button->set_visible(false);
    toggle_button->set_row_index(index);
    toggle_button->set_accept_focus(accept_focus_);
    toggle_button->set_callback([this](event& e) { on_row_event(e); });
    auto* row = new list_row(*this, entry->get_name(), toggle_button, entry);
    row->set_edge_margin(0);
    row->set_inner_spacing(0);
    row->set_items_layout(1);
    row->set_items_alignment(1);
    row->set_scroll_modes(scroll_never, scroll_never);
    row->set_forward_mouse_events(true);
    // The button goes in before the entry: the fallback in entry_of takes the second child for the
    // entry.
    row->insert_item(toggle_button);
    row->insert_item(entry);
    row->set_accept_focus(accept_focus_);
    if (!entry->get_column_texts().empty()) {
        row->set_colors(entry->get_colors()[0], entry->get_colors()[1]);
        row->set_automatic_color(false);
        // Room for the column labels, made when the row is drawn.
        row->reserve_columns(entry->height());
        const extent strip = column_strip_extent(*entry);
        const extent least = row->min_size();
        // The minimum only grows. With column_offset_ 20, a strip of 300 by 18 and a least size of
        // 200 by 22, the row gets 320 by 22.
        row->set_min_size(std::max(least.width, column_offset_ + strip.width), std::max(least.height, strip.height));
    }
    return row;
}

void list::widen_entry(list_item& entry)
{
    if (!auto_size_mode_) {
        entry.set_size(items_size_.width, items_size_.height);
        return;
    }
    // With max_item_width_ at 200, an entry 150 wide is stretched to 200, while one of 260 keeps
    // its width and raises the maximum to 260. An entry of exactly 200 is left alone.
    const std::int32_t w = entry.width();
    if (w < max_item_width_) {
        entry.set_size(max_item_width_, entry.height());
    } else if (w > max_item_width_) {
        max_item_width_ = w;
        items_size_.width = w;
        // The other rows are widened by the layout that follows (once, when
        // the layout is locked): filling a list stays linear in its rows.
        widths_pending_ = true;
    }
}

void list::unlock_update(bool relayout)
{
    settle_rows();
    // Without a relayout nothing else would bring the other entries to the new maximum width, so
    // it is done here. With one, the layout does it.
    if (widths_pending_ && !relayout) {
        for (list_item* other : get_list_items())
            other->set_size(max_item_width_, other->height());
    }
    widths_pending_ = false;
    container::unlock_update(relayout);
}

// Numbers entries and buttons by their position in the filtered lists, which equals the row
// position only if each row has both. The assertions check that: one row without an entry would
// give all later entries an index one too low.
void list::update_indices()
{
    settle_rows();
    const std::vector<list_item*> list_items = get_list_items();
    const std::vector<item*>& items_ = children_;
    for (std::size_t i = 0; i < list_items.size(); ++i)
        list_items[i]->set_row_index(static_cast<std::int32_t>(i));
    KELO_ASSERT(list_items.size() == items_.size());
    std::vector<sub_list_button*> sub_list_buttons;
    sub_list_buttons.reserve(children_.size());
    for (item* row : children_)
        if (sub_list_button* b = button_of(row))
            sub_list_buttons.push_back(b);
    KELO_ASSERT(sub_list_buttons.size() == items_.size());
    for (std::size_t i = 0; i < sub_list_buttons.size(); ++i)
        sub_list_buttons[i]->set_row_index(static_cast<std::int32_t>(i));
}

void list::update_max_level()
{
    settle_rows();
    max_level_ = 0;
    for (const item* row : children_)
        if (const list_item* e = entry_of(row))
            max_level_ = std::max(max_level_, e->get_level());
}

void list::remove_item(list_item* entry)
{
    if (!entry)
        return;
    // While batching, removal goes through remove_while_batching, and neither indices nor sizes
    // are brought up to date here.
    if (batching()) {
        remove_while_batching(entry);
        return;
    }
    settle_rows();
    const std::int32_t i = index_of(entry);
    if (i < 0)
        return;
    list_item* it = entry;
    KELO_ASSERT(it->get_parent() != 0);
    // The row goes with its whole subtree, as removing its children first
    // would take them.
    const std::int32_t end = entry->get_level() < max_level_ ? subtree_end(i) : i + 1;
    std::vector<bool> doomed(children_.size(), false);
    std::fill(doomed.begin() + i, doomed.begin() + end, true);
    erase_rows(doomed);
    compute_size();
}

// All rows are marked against unchanged indices and then erased in one pass, so an earlier removal
// cannot shift a later one. An entry listed twice, or already covered by a listed ancestor, is
// skipped. If none is found, no layout is done.
void list::remove_items(const std::vector<list_item*>& entries)
{
    if (entries.empty())
        return;
    if (batching()) {
        for (const list_item* e : entries)
            remove_while_batching(e);
        return;
    }
    settle_rows();
    std::vector<bool> doomed(children_.size(), false);
    bool any = false;
    for (const list_item* e : entries) {
        const std::int32_t i = index_of(e);
        if (i < 0 || doomed[static_cast<std::size_t>(i)])
            continue;
        const std::int32_t end = e->get_level() < max_level_ ? subtree_end(i) : i + 1;
        std::fill(doomed.begin() + i, doomed.begin() + end, true);
        any = true;
    }
    if (!any)
        return;
    erase_rows(doomed);
    compute_size();
}

// Takes one flag per child. With rows 1 and 2 of five doomed, new_index becomes {0, -1, -1, 1, 2},
// which moves the selection along with the rows. Sizes are left to the caller.
void list::erase_rows(const std::vector<bool>& doomed)
{
    std::vector<std::int32_t> new_index(children_.size(), -1);
    std::vector<item*> kept;
    std::vector<item*> gone;
    kept.reserve(children_.size());
    for (std::size_t r = 0; r < children_.size(); ++r) {
        if (doomed[r]) {
            gone.push_back(children_[r]);
        } else {
            new_index[r] = static_cast<std::int32_t>(kept.size());
            kept.push_back(children_[r]);
        }
    }
    renumber_selection(new_index);
    // The kept rows are in place before the first deletion, so whatever runs while a row goes does
    // not meet it in children_. The entry's address is read from the row before the row is
    // deleted.
    children_ = std::move(kept);
    for (item* row : gone) {
        natural_widths_.erase(entry_of(row));
        delete_row(row);
    }
    update_indices();
    update_max_level();
}

// The focus moves to the list before the row is detached, so it does not stay on a widget that is
// going. Without a current interface there is no focus to move.
void list::delete_row(item* row)
{
    if (wixel_interface* ui = wixel_interface::current())
        ui->hand_focus_over(*row, *this);
    detach_child(row, true);
}

// Expects the old-to-new table from erase_rows, with -1 for a removed row. With {0, -1, -1, 1, 2}
// a selection of {1, 3} becomes {1}, and a selected_ of 2 becomes -1. The order of the selection
// is kept.
void list::renumber_selection(const std::vector<std::int32_t>& new_index)
{
    const auto follow = [&new_index](std::int32_t r) {
        return r >= 0 && r < static_cast<std::int32_t>(new_index.size()) ? new_index[static_cast<std::size_t>(r)] : -1;
    };
    std::vector<std::int32_t> still_selected;
    still_selected.reserve(selection_.size());
    for (const std::int32_t s : selection_)
        if (const std::int32_t moved = follow(s); moved >= 0)
            still_selected.push_back(moved);
    selection_ = std::move(still_selected);
    selected_ = follow(selected_);
    anchor_ = follow(anchor_);
}

void list::clear(bool relayout)
{
    // Waiting rows are dropped rather than settled, as they would be placed just to be removed.
    drop_pending_rows();
    selection_.clear();
    selected_ = -1;
    anchor_ = -1;
    max_level_ = 0;
    widths_pending_ = false;
    natural_widths_.clear();
    if (wixel_interface* ui = wixel_interface::current())
        for (const item* row : children_)
            ui->hand_focus_over(*row, *this);
    container::clear(false);
    if (relayout)
        compute_size();
    // Comes after compute_size, which may change the width. A list 200 wide with an edge margin of
    // 5 starts again at 190, so widths of the removed entries do not stretch new ones.
    max_item_width_ = width() - 2 * edge_margin_;
    if (auto_size_mode_)
        items_size_.width = max_item_width_;
}

void list::insert_loaded_row(std::unique_ptr<item> row)
{
    // The pointer is released only for a list_item. Any other loaded item stays with the
    // unique_ptr and is destroyed on return.
    if (row && row->type() == list_item::type_code)
        insert_item(static_cast<list_item*>(row.release()));
}

std::vector<list_item*> list::get_list_items() const
{
    settle_rows();
    std::vector<list_item*> out;
    out.reserve(children_.size());
    for (const item* row : children_)
        if (list_item* e = entry_of(row))
            out.push_back(e);
    return out;
}

list_item* list::get_list_item_at_index(std::int32_t index) const
{
    settle_rows();
    return entry_at(index);
}

// A linear search in row order: when several entries share a custom id, the first one is returned.
list_item* list::get_item_by_custom_id(std::int32_t custom_id) const
{
    settle_rows();
    for (const item* row : children_)
        if (list_item* e = entry_of(row); e && e->get_custom_id() == custom_id)
            return e;
    return nullptr;
}

// ---- selection -------------------------------------------------------------

list_item* list::get_selected_item() const
{
    return get_list_item_at_index(selected_);
}

// The entries come in the order they were selected, not in row order.
std::vector<list_item*> list::get_selected_items() const
{
    std::vector<list_item*> out;
    for (const std::int32_t s : selection_)
        if (list_item* e = get_list_item_at_index(s))
            out.push_back(e);
    return out;
}

bool list::is_selected(std::int32_t index) const
{
    settle_rows();
    return std::find(selection_.begin(), selection_.end(), index) != selection_.end();
}

// Keeps each index in selection_ once and sets the entry's flag to match. selected_ and anchor_
// are left to the caller, and so is the event. An index without a row is ignored.
void list::add_to_selection(std::int32_t index)
{
    settle_rows();
    list_item* e = get_list_item_at_index(index);
    if (!e)
        return;
    if (!is_selected(index))
        selection_.push_back(index);
    e->set_value(true);
}

void list::remove_from_selection(std::int32_t index)
{
    settle_rows();
    const auto found = std::find(selection_.begin(), selection_.end(), index);
    if (found == selection_.end())
        return;
    selection_.erase(found);
    if (list_item* e = get_list_item_at_index(index))
        e->set_value(false);
}

// Replaces the whole selection with one row. An index without a row, such as -1, leaves nothing
// selected. No event is thrown here; the input handlers do that themselves.
void list::set_selected(std::int32_t index)
{
    if (selection_mode_ == no_selection)
        return;
    settle_rows();
    deselect_all();
    if (get_list_item_at_index(index)) {
        selected_ = index;
        anchor_ = index;
        add_to_selection(index);
    } else {
        selected_ = -1;
        anchor_ = -1;
    }
}

void list::set_multiple_selection(std::vector<std::int32_t> indices, std::int32_t selected)
{
    if (selection_mode_ != multiple_selection)
        return;
    settle_rows();
    selection_.clear();
    for (list_item* e : get_list_items())
        e->set_value(false);
    // Passing -1 keeps the current selected_ and anchor_. Any other value resets them, and they
    // are set again only if that index is among the given ones and has a row: {2, 4} with 7 leaves
    // both at -1.
    if (selected != -1) {
        selected_ = -1;
        anchor_ = -1;
    }
    for (const std::int32_t index : indices) {
        list_item* e = get_list_item_at_index(index);
        if (!e)
            continue;
        if (index == selected) {
            selected_ = index;
            anchor_ = index;
        }
        selection_.push_back(index);
        e->set_value(true);
    }
}

void list::select_with_descendants(list_item* entry, bool include_self)
{
    if (selection_mode_ != multiple_selection || !entry)
        return;
    settle_rows();
    deselect_all();
    const std::int32_t index = entry->get_row_index();
    // Sets selected_ and anchor_, which add_to_selection does not touch. For entry 3 with a
    // subtree ending at 6 and include_self false, row 4 is selected here, and the loop meets it
    // again without adding it twice. Hidden descendants are left out.
    set_selected(include_self ? index : index + 1);
    const std::int32_t end = subtree_end(index);
    for (std::int32_t r = index + 1; r < end; ++r)
        if (const list_item* e = get_list_item_at_index(r); e && e->visible())
            add_to_selection(r);
}

// Switching to multiple selection keeps what is selected, since any smaller selection is valid
// there. Single selection narrows it to selected_, and the remaining mode empties it. The flags of
// all entries are then rewritten to match.
void list::set_items_selection_mode(const std::int32_t& mode)
{
    settle_rows();
    selection_mode_ = mode;
    if (mode == multiple_selection)
        return;
    selection_.clear();
    if (mode == single_selection) {
        if (selected_ != -1 && get_list_item_at_index(selected_))
            selection_.push_back(selected_);
    } else {
        selected_ = -1;
        anchor_ = -1;
    }
    const std::vector<list_item*> items = get_list_items();
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->set_value(mode == single_selection && static_cast<std::int32_t>(i) == selected_);
}

// Clears the entries' flags through selection_, so it has to run before the indices there go
// stale. selected_ and anchor_ keep their values.
void list::deselect_all()
{
    for (const std::int32_t s : selection_)
        if (list_item* e = get_list_item_at_index(s))
            e->set_value(false);
    selection_.clear();
}

// Rows stand in tree order, so a subtree is the run of deeper rows after its root, and the result
// is one past its last row. For levels 0, 1, 2, 1, 0 the subtree of row 1 ends at 3. Waiting rows
// are not placed here.
std::int32_t list::subtree_end(std::int32_t index) const
{
    const list_item* root = entry_at(index);
    if (!root)
        return index + 1;
    const std::int32_t level = root->get_level();
    const auto count = static_cast<std::int32_t>(children_.size());
    std::int32_t r = index + 1;
    for (; r < count; ++r) {
        const list_item* e = entry_at(r);
        if (!e || e->get_level() <= level)
            break;
    }
    return r;
}

// ---- settings --------------------------------------------------------------

void list::set_items_size(std::int32_t w, std::int32_t h)
{
    auto_size_mode_ = false;
    widths_pending_ = false;
    items_size_ = {w, h};
    max_item_width_ = w;
    lock_update();
    for (list_item* e : get_list_items())
        e->set_size(w, h);
    // The base version is enough: get_list_items has settled the rows and no widths are pending.
    container::unlock_update(true);
}

void list::set_items_editable(bool editable)
{
    editable_ = editable;
    for (list_item* e : get_list_items())
        e->set_editable(editable);
}

void list::set_items_contextual_menu(std::shared_ptr<container> menu)
{
    items_contextual_menu_ = std::move(menu);
    for (list_item* e : get_list_items())
        e->set_contextual_menu(items_contextual_menu_);
}

void list::set_accept_focus(bool value)
{
    item::set_accept_focus(value);
    for (list_item* e : get_list_items())
        e->set_accept_focus(value);
}

void list::set_indentation(std::int32_t pixels)
{
    indentation_ = pixels;
    compute_size();
}

void list::set_max_indentation(std::int32_t pixels)
{
    max_indentation_ = pixels;
    compute_size();
}

}  // namespace kelo::wixel
