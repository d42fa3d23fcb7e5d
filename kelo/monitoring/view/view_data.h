#pragma once

#include "kelo/monitoring/hierarchy_node.h"
#include "kelo/monitoring/profiler.h"
#include "kelo/monitoring/profiler_message.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/recording_frame.h"
#include "kelo/monitoring/view/hierarchy_tree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelo::monitoring {

class plot_view;

// What the monitoring view keeps of the engine's data: the newest frame and
// the tree of every host, and the loaded recording. The network handlers
// fill it on their threads and the view's passes read it on the main
// thread, both under `lock`.
struct view_data {
    // The label of the entry of the host this process runs on.
    static constexpr const char* local_prefix = "(LOCAL) ";

    mutable std::recursive_mutex lock;
    // The profilers of each host's newest frame, until a cell pass takes them.
    std::map<std::string, std::vector<std::shared_ptr<profiler>>> live_frames;
    std::shared_ptr<hierarchy_node> root = make_root_node();
    std::map<std::string, host_nodes> hosts;
    // The loaded recording: all three are set together, or none is.
    std::unique_ptr<recording_header> header;
    std::unique_ptr<std::int32_t> frame_index;
    std::unique_ptr<recording_frames> frames;
    // The search text whose result the entries' visible flags hold: "" when
    // no search filters them (every entry shown, or the active or plotted
    // ones); none once entries came that a search did not see. The same
    // search again would make the same rows, so it makes none: a press on a
    // row that ends the search field's editing still finds its row.
    std::optional<std::string> shown_search = std::string();

    bool is_playing() const { return frame_index != nullptr; }
    // The recorded frame shown; null without a recording.
    const recording_frame* current_frame() const;
    // The entry with this id in the first host (by name) that has one.
    std::shared_ptr<hierarchy_node> find_node(std::uint32_t id) const;
    // Drops every entry (the root is made anew): none is left hidden.
    void clear_entries();
    // Entries came: they are shown, whatever the last search said.
    void entries_added();
    // Calls `visit` for every entry, hosts in name order, entries in id order.
    template <class Visit>
    void for_each_node(Visit visit) const
    {
        for (const auto& [host, nodes] : hosts) {
            for (const auto& [id, node] : nodes)
                visit(*node);
        }
    }
};

// Header handler: merges the host's tree of names under its host entry (the
// local host's entry labelled "(LOCAL) "). The caller asks for the rows to
// be rebuilt. Takes the lock.
void merge_header(view_data& data, const profiler_message& message, const std::string& local_host);

// Frame handler: stores the frame as its host's newest and feeds the curves
// of the profilers whose rows are shown. True when the host is the local
// one (the caller then asks for the live cells). Takes the lock.
bool store_frame(view_data& data, const profiler_message& message, const std::string& local_host, plot_view& plots);

// Starts playback of a loaded recording: its tree goes under one host entry
// named `host_name`, stamped `now_ms`, every entry with the id the data lines
// carry for it, and the first frame is shown. The caller has cleared the
// rows and the live entries. Takes the lock.
void start_playback(view_data& data, recording_header header, recording_frames frames,
                    const std::string& host_name, std::uint64_t now_ms);
// Back to live: the recording and every entry are dropped. Takes the lock.
void stop_playback(view_data& data);

// Moves the shown frame by `step`, kept within the recording; nothing
// without one. Returns the index shown.
std::int32_t step_playback(view_data& data, std::int32_t step);

}  // namespace kelo::monitoring
