/*
 * Carries out the user's commands on the hierarchy: switching profilers on and off, filtering and
 * searching rows, plotting, and following playback. A command changes the entries under the data
 * lock and then tells the list, through request flags, what to redo. Activation commands leave the
 * rebuild to the list's next update, while filters and searches call rebuild_rows themselves after
 * releasing the lock. The lock is recursive, which lets commands call get_selected_nodes or
 * on_playback_frame while they hold it.
 */
#include "kelo/monitoring/view/hierarchy_commands.h"

#include "kelo/monitoring/view/plot_view.h"
#include "kelo/string_utils.h"

#include <cctype>
#include <mutex>

namespace kelo::monitoring {

namespace {

using guard = std::lock_guard<std::recursive_mutex>;

// The entry, when it differs, and then its whole subtree.
void switch_with_children(hierarchy_node& node, bool active, activation_target& target)
{
    // switch_active stamps the entry and tells its host each time it is called, so an entry
    // already in the wanted state is left alone. Its children are still walked, as they may differ
    // from it.
    if (node.active != active)
        switch_active(node, active, hierarchy_node::row_rebuild, target);
    for (const auto& child : node.children) {
        if (child)
            set_active(*child, active, true, target);
    }
}

std::uint32_t cells_flag(const view_data& data)
{
    // During playback the rows must show the current recorded frame; live values would replace it.
    return data.is_playing() ? hierarchy_flags::recorded_cells : hierarchy_flags::live_cells;
}

// Rebuilt rows start at "..." with an empty swatch: the swatches come back
// in the same update, and during playback the cells of the shown frame too.
// Live rows wait for the next frame.
std::uint32_t rebuilt_rows_flags(const view_data& data)
{
    return hierarchy_flags::rebuild_rows | hierarchy_flags::swatches |
           (data.is_playing() ? hierarchy_flags::recorded_cells : 0u);
}

void switch_threads_off(view_data& data, activation_target& target)
{
    data.for_each_node([&target](hierarchy_node& node) {
        // Hosts fail the kind test and keep their flag; profilers go off through their thread's
        // subtree.
        if (node.kind == hierarchy_node::kind_thread && node.active)
            switch_with_children(node, false, target);
    });
}

// A null `filter` leaves every entry visible. Otherwise the filter assigns `visible` anew from the
// root down, so nothing of an earlier filter or search remains.
void show_filtered(view_data& data, hierarchy_list_port& list, bool (*filter)(hierarchy_node&))
{
    if (list.has_list()) {
        {
            // This scope ends before rebuild_rows is called, so the list does not run under a data
            // lock taken here. That keeps to the order of view lock first, then data lock.
            guard lock(data.lock);
            if (data.root) {
                set_visible_recursive(*data.root, true);
                if (filter)
                    filter(*data.root);
            }
            // A filter's rows are made for the empty search field: the field
            // emptied, or left empty, keeps them.
            data.shown_search = std::string();
            list.request(hierarchy_flags::rebuild_rows | hierarchy_flags::clear_rows | hierarchy_flags::expand_rows |
                         cells_flag(data));
        }
        list.rebuild_rows();
    }
    // Asked for even when there is no list to rebuild.
    list.request(hierarchy_flags::swatches);
}

}  // namespace

void reset_row_states(view_data& data)
{
    guard lock(data.lock);
    data.for_each_node([](hierarchy_node& node) {
        // The list has dropped its rows, so a kept pointer would dangle.
        node.row = nullptr;
        // Entries in row_none or row_create already fit an empty list and keep their state.
        if (node.row_state == hierarchy_node::row_remove)
            node.row_state = hierarchy_node::row_none;
        else if (node.row_state == hierarchy_node::row_rebuild || node.row_state == hierarchy_node::row_shown)
            node.row_state = hierarchy_node::row_create;
    });
}

node_list get_selected_nodes(const view_data& data, const hierarchy_list_port& list)
{
    node_list selected;
    guard lock(data.lock);
    // The selection order carries over into the result; isolate_selected relies on it when it
    // takes the front entry.
    for (const std::uint32_t id : list.get_selected_ids()) {
        if (auto node = data.find_node(id))
            selected.push_back(std::move(node));
    }
    return selected;
}

void enable_all(view_data& data, hierarchy_list_port& list, activation_target& target)
{
    if (!list.has_list())
        return;
    {
        guard lock(data.lock);
        data.for_each_node([&target](hierarchy_node& node) {
            // The first inactive entry met brings its whole subtree on, so descendants visited
            // later are already active and are not stamped or reported again.
            if (!node.active)
                switch_with_children(node, true, target);
        });
        list.request(rebuilt_rows_flags(data));
    }
}

void disable_all(view_data& data, hierarchy_list_port& list, activation_target& target)
{
    if (!list.has_list())
        return;
    {
        guard lock(data.lock);
        switch_threads_off(data, target);
        list.request(rebuilt_rows_flags(data));
    }
}

void enable_selected(view_data& data, hierarchy_list_port& list, activation_target& target)
{
    guard lock(data.lock);
    const node_list selected = get_selected_nodes(data, list);
    for (const auto& node : selected) {
        // When a parent and its child are both selected, the second one finds its entries already
        // active and changes nothing.
        switch_with_children(*node, true, target);
        // The entry itself is active by now, so this changes just those ancestors that were off.
        set_active_upwards(*node, true, hierarchy_node::row_rebuild, target);
    }
    if (!selected.empty())
        list.request(rebuilt_rows_flags(data));
}

void isolate_selected(view_data& data, hierarchy_list_port& list, activation_target& target)
{
    guard lock(data.lock);
    // The selection is read before anything is switched, so an empty one leaves the tree as it
    // was.
    const node_list selected = get_selected_nodes(data, list);
    if (selected.empty())
        return;
    switch_threads_off(data, target);
    // Must follow the switching off, which also took the entry's own thread down; this brings back
    // the chain from the entry to the root. The entry's descendants are not switched on.
    set_active_upwards(*selected.front(), true, hierarchy_node::row_rebuild, target);
    list.request(rebuilt_rows_flags(data) | hierarchy_flags::expand_rows);
}

void toggle_selected(view_data& data, hierarchy_list_port& list, activation_target& target)
{
    guard lock(data.lock);
    const node_list selected = get_selected_nodes(data, list);
    for (const auto& node : selected) {
        // Each entry is judged when its turn comes, after the earlier ones took effect. With an
        // active parent and its active child selected in that order, the parent takes the child
        // off, then the child is found inactive and comes on again together with the parent.
        if (node->active) {
            switch_with_children(*node, false, target);
        } else {
            switch_with_children(*node, true, target);
            set_active_upwards(*node, true, hierarchy_node::row_rebuild, target);
        }
    }
    if (!selected.empty())
        list.request(rebuilt_rows_flags(data));
}

void show_active(view_data& data, hierarchy_list_port& list)
{
    show_filtered(data, list, &update_visible_active);
}

void show_plotted(view_data& data, hierarchy_list_port& list)
{
    show_filtered(data, list, &update_visible_plotted);
}

void show_all(view_data& data, hierarchy_list_port& list)
{
    show_filtered(data, list, nullptr);
}

void search(view_data& data, hierarchy_list_port& list, const std::string& text)
{
    {
        guard lock(data.lock);
        // Typed, then the field left: its rows are there already.
        if (data.shown_search == text)
            return;
    }
    // show_all takes the lock itself and resets shown_search to the empty text.
    if (text.empty()) {
        show_all(data, list);
        return;
    }
    {
        guard lock(data.lock);
        if (data.root) {
            // match lowers the entries' names but not the terms, so "Frame GPU" has to arrive as
            // "frame" and "gpu".
            std::string lowered = text;
            for (char& c : lowered)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            match(string_utils::split(lowered, ' ', false), *data.root);
        }
        // Kept as typed, not lowered, because the test at the top compares it with the raw text.
        data.shown_search = text;
        list.request(hierarchy_flags::rebuild_rows | hierarchy_flags::expand_rows | hierarchy_flags::swatches |
                     cells_flag(data));
    }
    // The old rows go before the new ones are made, and both calls come after the data lock taken
    // here is released.
    list.clear_rows();
    list.rebuild_rows();
}

void toggle_plot(view_data& data, plot_view& plots, hierarchy_list_port& list)
{
    guard lock(data.lock);
    const std::optional<std::uint32_t> id = list.get_current_id();
    if (!id)
        return;
    const auto node = data.find_node(*id);
    if (!node)
        return;
    plot_color color = hierarchy_node::no_color;
    // The result of add picks the direction: true means a new curve, with its colour in `color`;
    // false leads to the removal below.
    if (plots.add(node->id, color)) {
        node->color = color;
        node->plotted = true;
        if (data.is_playing() && data.frames) {
            // The curve is filled before the frame is applied again, so the redraw asked for there
            // finds the whole recording.
            plots.fill_from_recording(node->id, *data.frames);
            on_playback_frame(data, plots, list);
        }
    } else {
        node->color = hierarchy_node::no_color;
        node->plotted = false;
        plots.remove(node->id);
    }
    list.request(hierarchy_flags::swatches);
}

void on_playback_frame(const view_data& data, plot_view& plots, hierarchy_list_port& list)
{
    guard lock(data.lock);
    // Tests whether an index is there, not its value: frame 0 is a frame like the others.
    if (!data.frame_index)
        return;
    plots.set_cursor(static_cast<float>(*data.frame_index));
    list.request(hierarchy_flags::recorded_cells);
    plots.request(plot_view::flag_curves);
}

}  // namespace kelo::monitoring
