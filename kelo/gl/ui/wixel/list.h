#pragma once

#include "kelo/gl/ui/wixel/child_spans.h"
#include "kelo/gl/ui/wixel/container.h"

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kelo::wixel {

class list_item;
class list_row;
class sub_list_button;
class widget;

// The toolkit's list of rows. Each row is a widget the list builds around
// a list item: a hidden sub-list button (the tree's expand arrow), the
// item, and optionally a strip of column labels. Row index = child index.
// Single or multiple selection by mouse and keys, tree levels with collapse
// and expand, and reordering by drag and drop. Main thread only.
//
// Rows added at the end, under a row or just above one while the layout is
// locked (lock_update) wait and are placed in one pass when it opens or when
// anything reads the rows; a replaced row is swapped in where it is; a row
// shows its column labels only while drawn (list_row). Filling, emptying and
// rebuilding n rows so stay near linear.
//
// Rows stand where the list's layout puts them: the row under a point is
// found by position among the rows on screen (list_lookup_impl.cpp).
class list : public container {
public:
    static constexpr std::int32_t type_code = 13;
    // Selection modes.
    static constexpr std::int32_t no_selection = 0;
    static constexpr std::int32_t single_selection = 1;
    static constexpr std::int32_t multiple_selection = 2;

    list(const std::string& name, std::int32_t id, bool visible, bool title_bar, bool fixed, const point& position);
    ~list() override;

    // ---- container and item overrides ----
    std::int32_t type() const override { return type_code; }
    // Judged at the pointer: where a drag is now, not where it last was.
    bool accept_drop(const drag_data& payload, const point& local) override;
    void set_accept_focus(bool value) override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool key_event(std::int32_t key, const std::int32_t& key_state) override;
    bool mouse_event(mouse_state& state) override;
    void drag_enter(const drag_data& payload, const point& local) override;
    void drag_leave() override;
    void drop(const drag_data& payload, const point& local) override;
    void process_event(const event& e) override;
    void compute_viewport() override;
    void container_post_draw(const point& origin, float alpha) override;
    // Deleting every row also forgets the selection.
    void clear(bool relayout) override;
    void insert_loaded_row(std::unique_ptr<item> row) override;
    void unlock_update(bool relayout) override;

    // ---- rows (list_impl.cpp) ----
    // Appends a row for the item; the list owns it afterwards.
    void insert_item(list_item* entry);
    // A row for the item at index (appended at or past the end) with a tree
    // level; nothing for a null item or a negative index.
    void insert_item_at(list_item* entry, std::int32_t index, std::int32_t level);
    // As the last child of parent; at the end, level 0, without a parent in the list.
    void insert_item_under(list_item* parent, list_item* entry);
    // Just above next's row, at its level: among next's siblings. At the
    // end, level 0, when next is not in the list.
    void insert_item_before(list_item* next, list_item* entry);
    // The item takes the old one's place: its row index, level, fold and
    // selection; the old row is deleted. Appended when old is not in the list.
    void replace_item(list_item* old_entry, list_item* entry);
    // Removes the row with its subtree; nothing for an item not in the list.
    void remove_item(list_item* entry);
    void remove_items(const std::vector<list_item*>& entries);
    void clear() { clear(true); }
    void update_indices();
    void update_max_level();

    std::vector<list_item*> get_list_items() const;
    list_item* get_list_item_at_index(std::int32_t index) const;
    list_item* get_item_by_custom_id(std::int32_t custom_id) const;
    std::int32_t row_count() const;
    // The text and colour of one cell of the entry's row (column label
    // column + 1): the entry keeps them and the label shows them whenever
    // the row has its labels. Nothing for a column without text.
    void set_cell(list_item& entry, std::int32_t column, const std::string& text, const rgba& color);

    // ---- selection (list_impl.cpp) ----
    list_item* get_selected_item() const;
    std::vector<list_item*> get_selected_items() const;
    bool is_selected(std::int32_t index) const;
    std::int32_t get_selected() const
    {
        settle_rows();
        return selected_;
    }
    std::int32_t get_anchor() const
    {
        settle_rows();
        return anchor_;
    }
    const std::vector<std::int32_t>& get_selection() const
    {
        settle_rows();
        return selection_;
    }
    std::int32_t get_selection_mode() const { return selection_mode_; }
    void set_selected(std::int32_t index);
    void set_multiple_selection(std::vector<std::int32_t> indices, std::int32_t selected);
    void add_to_selection(std::int32_t index);
    void remove_from_selection(std::int32_t index);
    void select_with_descendants(list_item* entry, bool include_self);
    void set_items_selection_mode(const std::int32_t& mode);

    // ---- settings ----
    void set_items_size(std::int32_t w, std::int32_t h);
    extent get_items_size() const { return items_size_; }
    void set_items_editable(bool editable);
    bool are_items_editable() const { return editable_; }
    void set_items_contextual_menu(std::shared_ptr<container> menu);
    bool get_auto_size_mode() const { return auto_size_mode_; }
    std::int32_t get_max_item_width() const { return max_item_width_; }
    std::int32_t get_max_level() const { return max_level_; }
    std::int32_t get_indentation() const { return indentation_; }
    void set_indentation(std::int32_t pixels);
    // Rows deeper than this many pixels of indentation are indented no
    // further, so very deep rows keep room before the columns.
    void set_max_indentation(std::int32_t pixels);
    std::int32_t get_max_indentation() const { return max_indentation_; }
    void set_items_draggable(bool value) { items_draggable_ = value; }
    bool are_items_draggable() const { return items_draggable_; }
    void set_allow_internal_drops(bool value) { allow_internal_drops_ = value; }
    bool allows_internal_drops() const { return allow_internal_drops_; }
    void set_drop_on_item(bool value) { drop_on_item_ = value; }
    bool is_drop_indicator_shown() const { return drop_indicator_shown_; }
    void set_column_layout(std::int32_t offset, std::int32_t width);

    // ---- events (list_events_impl.cpp) ----
    // The callback of every row's list item and sub-list button.
    void on_row_event(event& e);
    // The selection event (13, or 5 for a double click).
    void throw_selection_event(std::int32_t event_type);
    // The list-change event (14) of a move, thrown before the move.
    void throw_value_changed(std::int32_t target, bool after, bool as_child);
    // One step of c's vertical scroll towards row index of a stack of rows
    // of height h and spacing s; nothing when the content fits.
    static void scroll_to_row(container* c, std::int32_t index, std::int32_t h, std::int32_t s);

    // ---- tree (list_tree_impl.cpp) ----
    void collapse(std::int32_t index, bool recursive);
    void expand(std::int32_t index, bool recursive);
    bool has_sub_items(const list_item* entry) const;
    std::vector<list_item*> get_descendants(const list_item* entry) const;
    using container::get_children;
    std::vector<list_item*> get_children(const list_item* entry) const;
    bool is_descendant(const list_item* ancestor, const list_item* entry) const;

    // ---- drag and drop (list_drag_impl.cpp) ----
    // The drag payload of the current selection; empty indices when nothing
    // may be dragged.
    drag_data make_drag_payload() const;
    std::int32_t get_row_index_at(const point& local);
    void get_insert_index_at(const point& local, std::int32_t& index, bool& after) const;
    bool can_drop_onto(std::int32_t index) const;
    bool can_drop_between(std::int32_t index) const;
    void move_items(std::int32_t target, bool after, bool as_child);
    void auto_scroll();
    bool get_drop_indicator_position(point& out) const;

    // Process-wide click state, one gesture at a time.
    struct click_flags {
        bool pressed = false;
        bool dragging = false;
        bool deferred = false;
    };
    static click_flags& clicks();
    // When the pointer last came to rest during an internal drag (ms).
    static std::uint64_t& rest_time();

protected:
    friend class list_row;

    // The row widget's list item, or null for a row of another shape.
    static list_item* entry_of(const item* row);
    static sub_list_button* button_of(const item* row);
    bool is_internal_drag(const drag_data& payload) const;
    // The rows around the point, by where the last layout put them; the
    // walk over every row while the layout is locked or the rows are out
    // of order.
    item* child_at(const point& p, const point& offset, const hit_query& query) override;
    // During an internal drag: opens the collapsed row under the stored drag
    // position once the pointer has rested there long enough.
    void expand_rested_row(std::uint64_t now);

private:
    // The container's forms take any child, not a row: kept from callers of a list.
    using container::insert_item;
    using container::remove_item;
    using container::remove_items;

    // Rows changing while the layout is locked (list_batch_impl.cpp).
    struct pending_rows {
        // New rows by the entry they go under, in the order they came; null:
        // at the end of the list, at the top level.
        std::unordered_map<const list_item*, std::vector<list_row*>> under;
        // New rows by the entry they go just above, in the order they came.
        std::unordered_map<const list_item*, std::vector<list_row*>> before;
        std::unordered_set<const list_item*> entries;
        std::size_t count = 0;
        // Rows removed (marked by index), with their subtrees.
        std::vector<bool> doomed;
        std::size_t doomed_count = 0;
        bool empty() const { return count == 0 && doomed_count == 0; }
    };

    // ---- building rows (list_impl.cpp) ----
    // The row around the entry, with the entry's index, level and settings.
    list_row* build_row(list_item* entry, std::int32_t index, std::int32_t level);
    void widen_entry(list_item& entry);
    // The entry's index when it is a row of this list, else -1.
    std::int32_t index_of(const list_item* entry) const;
    // Row index's entry, the waiting rows aside.
    list_item* entry_at(std::int32_t index) const;
    // Deletes the marked rows with all in them in one pass; the selection,
    // the current row and the anchor follow the rows that stay.
    void erase_rows(const std::vector<bool>& doomed);
    // A row about to be deleted leaves the keyboard focus with the list.
    void delete_row(item* row);
    // The selection, the current row and the anchor move with their rows
    // (new_index by old index; -1 for a row that is gone).
    void renumber_selection(const std::vector<std::int32_t>& new_index);

    void deselect_all();

    // ---- column labels (list_columns_impl.cpp) ----
    // The strip of column labels, height high, for the entry's column texts and cells.
    widget* make_column_strip(const list_item& entry, std::int32_t height) const;
    // The strip's size for an entry of this shape, measured once.
    extent column_strip_extent(const list_item& entry);
    // The row will be drawn with its labels: the list takes them back once
    // it draws the list without the row.
    void note_columns_shown(list_row& row);
    void hide_undrawn_columns();

    // ---- the batch (list_batch_impl.cpp) ----
    bool batching() const { return update_locked_; }
    void add_pending(const list_item* parent, list_row* row);
    void add_pending_before(const list_item* next, list_row* row);
    bool is_pending(const list_item* entry) const { return pending_.entries.count(entry) != 0; }
    // The entry is a row of the list, placed or waiting, and not removed.
    bool holds_while_batching(const list_item* entry) const;
    // Removes the entry's row with its subtree within the batch.
    void remove_while_batching(const list_item* entry);
    // Deletes the waiting rows under the entry, with theirs.
    void drop_pending_under(const list_item* entry);
    // Deletes the waiting rows just above the entry, with theirs.
    void drop_pending_before(const list_item* entry);
    // The rows waiting under or above the old entry wait at the new one.
    void move_pending(const list_item* old_entry, const list_item* entry);
    // Places the waiting rows: every reader of the rows calls it first. The
    // rows are logically there already; only their placing waits.
    void settle_rows() const;
    void place_pending_rows();
    // The rows in their new order with the waiting ones (taken out of
    // `waiting` into `placed`), and each old row's new index.
    std::vector<item*> order_with_waiting(pending_rows& waiting, std::vector<list_row*>& placed,
                                          std::vector<std::int32_t>& new_index) const;
    void drop_pending_rows();

    // The focused row: the row whose list item has the interface's focus.
    list_item* focused_entry() const;
    bool press(list_item& row, const mouse_state& m);
    void release_deferred(list_item& row, const mouse_state& m);
    void toggle_in_selection(std::int32_t row);
    void select_range(std::int32_t row);
    bool move_by_key(bool down);
    void start_drag();
    // After reading a container block: the rows it wrote come back as plain
    // widgets whose entry the reader dropped (a row travels without its level
    // or column texts); only rows built from "<list_item>" blocks stay, so the
    // list never holds rows without an entry.
    void keep_only_rows();
    void layout_flat();
    void layout_tree();
    void apply_auto_width();
    // The end of index's subtree: the first row after it at its level or above.
    std::int32_t subtree_end(std::int32_t index) const;
    std::int32_t axis_scroll() const;

    std::int32_t column_offset_ = 256;
    std::int32_t column_width_ = 48;
    std::int32_t selected_ = -1;
    std::int32_t anchor_ = -1;
    std::vector<std::int32_t> selection_;
    std::int32_t selection_mode_ = single_selection;
    bool editable_ = false;
    bool items_draggable_ = false;
    bool allow_internal_drops_ = false;
    bool drop_on_item_ = false;
    bool drop_indicator_shown_ = false;
    std::shared_ptr<container> items_contextual_menu_;
    bool auto_size_mode_ = true;
    extent items_size_ = default_size;
    std::int32_t max_item_width_ = 0;
    std::int32_t max_level_ = 0;
    std::int32_t indentation_ = 20;
    std::int32_t max_indentation_ = std::numeric_limits<std::int32_t>::max();
    // Rows inserted while the layout was locked wait to be widened.
    bool widths_pending_ = false;
    pending_rows pending_;
    // Rows showing their column labels, with their lifetimes.
    std::vector<std::pair<list_row*, std::weak_ptr<const void>>> rows_with_columns_;
    // Column strip sizes by column count, entry height and label skin.
    std::map<std::tuple<std::size_t, std::int32_t, std::int32_t>, extent> strip_extents_;
    // Each row's own width for the label it was measured with: a layout
    // measures only rows whose label changed since.
    std::unordered_map<const list_item*, std::pair<std::string, std::int32_t>> natural_widths_;
    // Where the shown rows stand, recorded on the first lookup after a layout.
    child_spans row_spans_;
};

}  // namespace kelo::wixel
