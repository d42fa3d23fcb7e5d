/*
 * Turns hierarchy nodes into list entries and keeps each node's row pointer in step with the list.
 * Entries carry the profiler id as custom id, which is how a selection is read back and found
 * again after the rows are rebuilt. clear stores the selected ids, and unlock_update selects the
 * entries that match them once the list has ended its update.
 */
#include "kelo/monitoring/view/view_list.h"

#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"

#include <algorithm>

namespace kelo::monitoring {

namespace {

constexpr wixel::rgba clear_color{0.0, 0.0, 0.0, 0.0};

// The entry is created with a bare new and must go to the list at once, as add_row and replace_row
// do.
wixel::list_item* make_entry(const row_look& look)
{
    auto* entry = new wixel::list_item(look.name, wixel::invalid_id);
    entry->set_tooltip(look.name);
    entry->set_look(row_look::toggle_look);
    entry->set_automatic_color(false);
    entry->set_colors(clear_color, clear_color);
    entry->set_text_color(look.text_color);
    entry->set_column_skin_type(look.column_skin);
    // Ids above 2^31 come back unchanged through the cast.
    entry->set_custom_id(static_cast<std::int32_t>(look.custom_id));
    entry->set_column_texts(look.column_texts);
    // One step: the label is fitted once, to the row's width.
    entry->set_size_limits({look.width, entry->height()}, {look.width, entry->height()});
    return entry;
}

}  // namespace

void view_list::lock_update()
{
    list_.lock_update();
}

void view_list::unlock_update(bool relayout)
{
    list_.unlock_update(relayout);
    restore_selection();
}

// The ids must be read first: after the clear there are no entries left to ask.
void view_list::clear()
{
    keep_selection();
    list_.clear();
}

void view_list::keep_selection()
{
    // A second clear before the rows come back keeps the first one's selection.
    std::vector<std::uint32_t> ids = get_selected_ids();
    if (ids.empty())
        return;
    kept_selection_ = std::move(ids);
    kept_current_ = get_current_id();
}

// Goes by id, not by pointer or index, because the entries are new ones. Ids without a row now are
// dropped.
void view_list::restore_selection()
{
    if (kept_selection_.empty())
        return;
    std::vector<std::int32_t> indices;
    // Until the kept current id turns up, the first match stands in. With 5, 7 and 9 kept, 7
    // current and rows in that order, current goes 0, then 1, and stays 1; without a row for 7 it
    // stays 0.
    std::int32_t current = -1;
    for (const wixel::list_item* entry : list_.get_list_items()) {
        const auto id = static_cast<std::uint32_t>(entry->get_custom_id());
        if (std::find(kept_selection_.begin(), kept_selection_.end(), id) == kept_selection_.end())
            continue;
        indices.push_back(entry->get_row_index());
        if (current == -1 || id == kept_current_)
            current = entry->get_row_index();
    }
    // Forgotten before the list is told, so a nested unlock_update finds nothing to restore.
    kept_selection_.clear();
    kept_current_.reset();
    if (list_.get_selection_mode() == wixel::list::multiple_selection)
        list_.set_multiple_selection(indices, current);
    else
        list_.set_selected(current);
}

void view_list::remove_row(hierarchy_node& node)
{
    if (node.row)
        list_.remove_item(node.row);
    node.row = nullptr;
}

// Placed before the next node's row if that has one, else under the parent's row, else at top
// level.
void view_list::add_row(hierarchy_node& node, const row_look& look, bool expand, const hierarchy_node* next)
{
    wixel::list_item* entry = make_entry(look);
    if (expand) {
        entry->set_collapsed(false);
        entry->compute_size();
    }
    const auto parent = node.parent.lock();
    if (next && next->row)
        list_.insert_item_before(next->row, entry);
    else if (look.top_level || !parent || !parent->row)
        list_.insert_item(entry);
    else
        list_.insert_item_under(parent->row, entry);
    node.row = entry;
}

// Needs a node that already has a row, since the old pointer tells the list what to replace.
void view_list::replace_row(hierarchy_node& node, const row_look& look)
{
    wixel::list_item* entry = make_entry(look);
    list_.replace_item(node.row, entry);
    node.row = entry;
}

bool view_list::has_cells(const hierarchy_node& node) const
{
    return node.row && !node.row->get_column_texts().empty();
}

// Through the list: a row off screen keeps its cells in its entry and makes
// no labels for them.
void view_list::set_cells(hierarchy_node& node, const row_cells& cells)
{
    if (!node.row)
        return;
    for (std::int32_t k = 0; k < cell_column_count; ++k) {
        const auto index = static_cast<std::size_t>(k);
        list_.set_cell(*node.row, k, cells.texts[index], cells.colors[index]);
    }
}

void view_list::set_swatch(hierarchy_node& node, const cell_color& color)
{
    // Cells are counted from 0 and labels from 1, so label 10 is cell 9.
    if (node.row)
        list_.set_cell(*node.row, swatch_label_id - 1, "", color);
}

std::vector<std::uint32_t> view_list::get_selected_ids() const
{
    std::vector<std::uint32_t> ids;
    for (const wixel::list_item* entry : list_.get_selected_items()) {
        if (entry)
            ids.push_back(static_cast<std::uint32_t>(entry->get_custom_id()));
    }
    return ids;
}

std::optional<std::uint32_t> view_list::get_current_id() const
{
    if (const wixel::list_item* entry = list_.get_selected_item())
        return static_cast<std::uint32_t>(entry->get_custom_id());
    return std::nullopt;
}

void view_list::clear_rows()
{
    rows_view_.clear_rows(core_.get_data(), *this);
}

// Passes itself on as the target, so the view's row passes come back to the methods above.
void view_list::rebuild_rows()
{
    rows_view_.rebuild_rows(core_.get_hierarchy_flags(), core_.get_data(), *this, false);
}

}  // namespace kelo::monitoring
