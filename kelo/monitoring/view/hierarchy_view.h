#pragma once

#include "kelo/monitoring/hierarchy_node.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/view/cell_format.h"
#include "kelo/monitoring/view/cell_passes.h"
#include "kelo/monitoring/view/view_data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo::wixel {
class container;
}  // namespace kelo::wixel

namespace kelo::monitoring {

// How the row of an entry looks when it is made.
struct row_look {
    static constexpr std::int32_t toggle_look = 57;
    static constexpr std::int32_t active_column_skin = 15;
    static constexpr std::int32_t inactive_column_skin = 57;

    std::string name;  // the row's label and tooltip
    std::uint32_t custom_id = 0;  // the profiler id
    bool active = true;
    cell_color text_color{1.0, 1.0, 1.0, 1.0};
    std::int32_t column_skin = active_column_skin;
    // A profiler row: nine statistic cells "..." and the empty swatch;
    // hosts and threads have none.
    std::vector<std::string> column_texts;
    // Minimum and maximum width: (38 - depth) x 10 pixels, and never less
    // than min_width, so a deep row's name stays readable.
    static constexpr std::int32_t widest_depth = 38;
    static constexpr std::int32_t width_per_level = 10;
    static constexpr std::int32_t min_width = 80;
    // The list indents a row width_per_level pixels a level: rows deeper than
    // the first one at min_width are indented no further, so their names
    // end where the others' do, before the cells.
    static constexpr std::int32_t max_indentation = (widest_depth - min_width / width_per_level - 1) * width_per_level;
    std::int32_t width = 0;
    // Host rows go to the top level, others under their parent's row.
    bool top_level = false;
};

row_look make_row_look(const hierarchy_node& node);

// The rows of the hierarchy list as the row passes use them. The view's list
// answers it; tests fake it.
class hierarchy_rows : public row_cells_sink {
public:
    // Bracket a pass, so the list lays itself out once.
    virtual void lock_update() = 0;
    virtual void unlock_update(bool relayout) = 0;
    // Drops every row.
    virtual void clear() = 0;
    // Removes the entry's row (and the rows under it) and forgets it.
    virtual void remove_row(hierarchy_node& node) = 0;
    // Makes the entry's row and keeps it in `node.row`: just above the row
    // of `next` (a later sibling) when it has one, else at the end of the
    // parent entry's rows (of the top level for a host). Expanded when asked.
    virtual void add_row(hierarchy_node& node, const row_look& look, bool expand, const hierarchy_node* next) = 0;
    // Makes the entry's row again with a new look in place of its row:
    // where it was, folded and selected as it was.
    virtual void replace_row(hierarchy_node& node, const row_look& look) = 0;
    // The swatch cell of a profiler row.
    virtual void set_swatch(hierarchy_node& node, const cell_color& color) = 0;
};

// The rows of the hierarchy: requests gathered as flags (hierarchy_flags)
// are carried out once per frame, in a fixed order: clear, create and
// remove rows, live then recorded cells, swatches.
class hierarchy_view {
public:
    hierarchy_view(std::int32_t base_id, std::shared_ptr<profiler_recorder> recorder)
        : base_id_(base_id), recorder_(std::move(recorder))
    {
    }

    // One frame's work. Without rows (no list) only the panel's height is
    // done. Takes the data lock.
    void update(std::uint32_t flags, view_data& data, hierarchy_rows* rows, wixel::container* panel,
                const cell_scale& scale = {});

    // Every row dropped; entries that had or wanted a row want one again.
    void clear_rows(view_data& data, hierarchy_rows& rows) const;
    // Carries out the entries' row states (only when `flags` asks for the
    // rebuild), walking the tree: hosts by name, then each entry's children
    // in their order, so a new row goes where its entry is among its
    // siblings. Rows made now are expanded when `flags` asks for it; rows
    // made again keep their place, fold and selection.
    void rebuild_rows(std::uint32_t flags, view_data& data, hierarchy_rows& rows, bool relayout) const;
    void update_cells(std::uint32_t flags, view_data& data, hierarchy_rows& rows, const cell_scale& scale) const;
    void update_swatches(const view_data& data, hierarchy_rows& rows) const;

    std::int32_t get_base_id() const { return base_id_; }
    void set_base_id(std::int32_t base) { base_id_ = base; }
    const std::shared_ptr<profiler_recorder>& get_recorder() const { return recorder_; }

private:
    // The row states of the siblings and their subtrees, in order.
    void add_rows(const node_list& siblings, bool expand, hierarchy_rows& rows) const;
    // Carries out the entry's own row state: its row removed, dropped,
    // replaced or added, or left as it is; `next` is the nearest later
    // sibling whose row stays.
    void apply_row_state(hierarchy_node& node, const hierarchy_node* next, bool expand, hierarchy_rows& rows) const;

    std::int32_t base_id_ = 0;
    std::shared_ptr<profiler_recorder> recorder_;
};

}  // namespace kelo::monitoring
