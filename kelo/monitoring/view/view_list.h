#pragma once

#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/hierarchy_view.h"
#include "kelo/monitoring/view/view_core.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::wixel {
class list;
}  // namespace kelo::wixel

namespace kelo::monitoring {

// The hierarchy list widget as the row passes and the commands see it: its
// rows are list items whose custom id is the profiler id, their cells the
// labels 1 to 9 of the row and the swatch label 10. Main thread.
class view_list : public hierarchy_rows, public hierarchy_list_port {
public:
    static constexpr std::int32_t swatch_label_id = 10;

    view_list(wixel::list& list, view_core& core, const hierarchy_view& rows_view)
        : list_(list), core_(core), rows_view_(rows_view)
    {
    }

    // The rows.
    void lock_update() override;
    // Rows made again after a clear take back the selection they had.
    void unlock_update(bool relayout) override;
    void clear() override;
    void remove_row(hierarchy_node& node) override;
    void add_row(hierarchy_node& node, const row_look& look, bool expand, const hierarchy_node* next) override;
    void replace_row(hierarchy_node& node, const row_look& look) override;
    bool has_cells(const hierarchy_node& node) const override;
    void set_cells(hierarchy_node& node, const row_cells& cells) override;
    void set_swatch(hierarchy_node& node, const cell_color& color) override;

    // The commands' port.
    bool has_list() const override { return true; }
    std::vector<std::uint32_t> get_selected_ids() const override;
    std::optional<std::uint32_t> get_current_id() const override;
    void request(std::uint32_t flags) override { core_.request_hierarchy(flags); }
    void clear_rows() override;
    void rebuild_rows() override;

private:
    void keep_selection();
    void restore_selection();

    wixel::list& list_;
    view_core& core_;
    const hierarchy_view& rows_view_;
    // The profiler ids selected when the rows were dropped, and the current one.
    std::vector<std::uint32_t> kept_selection_;
    std::optional<std::uint32_t> kept_current_;
};

}  // namespace kelo::monitoring
