#pragma once

#include "kelo/monitoring/view/hierarchy_tree.h"
#include "kelo/monitoring/view/view_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelo::monitoring {

class plot_view;

// Requests to the hierarchy list's next update.
namespace hierarchy_flags {
inline constexpr std::uint32_t live_cells = 0x1;
inline constexpr std::uint32_t rebuild_rows = 0x2;
inline constexpr std::uint32_t clear_rows = 0x4;
inline constexpr std::uint32_t expand_rows = 0x8;
inline constexpr std::uint32_t recorded_cells = 0x10;
inline constexpr std::uint32_t panel_height = 0x40;
inline constexpr std::uint32_t swatches = 0x100;
}  // namespace hierarchy_flags

// What the commands need of the hierarchy list: the view's widgets answer
// it, tests fake it.
class hierarchy_list_port {
public:
    virtual ~hierarchy_list_port() = default;
    // The list widget exists.
    virtual bool has_list() const = 0;
    // The custom ids (profiler ids) of the selected rows, in the order they
    // were selected: the activation commands take them in that order.
    virtual std::vector<std::uint32_t> get_selected_ids() const = 0;
    // The custom id of the current row (the one last clicked or moved to),
    // none without one.
    virtual std::optional<std::uint32_t> get_current_id() const = 0;
    virtual void request(std::uint32_t flags) = 0;
    // Empties the list (the entries' row states follow: reset_row_states).
    virtual void clear_rows() = 0;
    // Carries out the rows' states now.
    virtual void rebuild_rows() = 0;
};

// After the list was emptied: no entry has a row; rows to remove need none
// any more and every row shown or to rebuild is to be created.
void reset_row_states(view_data& data);

// The entries of the selected rows (first host by name that knows an id);
// unknown ids are skipped.
node_list get_selected_nodes(const view_data& data, const hierarchy_list_port& list);

// The commands take the data lock inside whatever lock their caller holds
// (the view lock first, then the data lock: one order for every caller).
void enable_all(view_data& data, hierarchy_list_port& list, activation_target& target);
// Switches every thread off with its subtree; hosts keep their flag.
void disable_all(view_data& data, hierarchy_list_port& list, activation_target& target);
// The selected entries, their subtrees and their ancestors end up active.
void enable_selected(view_data& data, hierarchy_list_port& list, activation_target& target);
// Every thread off, then the first selected entry and its ancestors on.
void isolate_selected(view_data& data, hierarchy_list_port& list, activation_target& target);
// Active entries go off with their subtree; inactive ones come on with
// their ancestors.
void toggle_selected(view_data& data, hierarchy_list_port& list, activation_target& target);

void show_active(view_data& data, hierarchy_list_port& list);
void show_plotted(view_data& data, hierarchy_list_port& list);
void show_all(view_data& data, hierarchy_list_port& list);
// Shows the entries whose names hold any of the blank-separated words
// (case does not count); an empty text shows all. The text the rows
// already show makes nothing again.
void search(view_data& data, hierarchy_list_port& list, const std::string& text);

// The plot command: plots the current row's profiler (of several selected
// rows, the one the user last chose), or removes its curve
// when it is plotted already. During playback a new curve covers the whole
// recording and the shown frame is applied again.
void toggle_plot(view_data& data, plot_view& plots, hierarchy_list_port& list);

// Shows the current recorded frame: the plot's cursor moves there and the
// recorded cells and the plot are asked for. Nothing without a recording.
void on_playback_frame(const view_data& data, plot_view& plots, hierarchy_list_port& list);

}  // namespace kelo::monitoring
