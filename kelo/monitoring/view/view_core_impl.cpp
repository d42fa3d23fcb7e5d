/*
 * Ties the monitoring view's state to the network manager's signals and to recordings. Messages go
 * through on_header and on_frame into the shared view_data, and the work they cause is left as
 * flags that the view takes later. load_recording reads and matches a pair first and only then
 * takes the view lock to replace what is shown; close_recording empties the view again for live
 * data. A running recording is ended through stop_recording when another is loaded, when the view
 * is destroyed or by the end task.
 */
#include "kelo/monitoring/view/view_core.h"

#include "kelo/log_stream.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/recorded_ids.h"
#include "kelo/monitoring/view/view_commands.h"
#include "kelo/outside_text.h"
#include "kelo/string_utils.h"
#include "kelo/system/system_tools.h"

#include <algorithm>
#include <utility>

namespace kelo::monitoring {

namespace {

// A name quoted as the log quotes one, in double quotes with a quote in it
// as \", so that a name holding ", " reads as one name in a list.
std::string quoted_name(const std::string& name, std::size_t limit)
{
    std::string text = "\"";
    for (const char c : quote_for_log(name, limit)) {
        // Escaped after quote_for_log, so the added backslashes do not count against `limit`.
        if (c == '"')
            text += '\\';
        text += c;
    }
    return text + '"';
}

// Names from a recording as the log writes them: every one quoted on its
// own, the list cut only at the log's bound for a long text, between
// characters, with "..." when names are left out.
std::string name_list(const std::vector<std::string>& names)
{
    std::string text;
    // Counts the characters of names and separators, not the quotes or escapes: "a" and "bc"
    // together use 1 + 2 + 2 = 5.
    std::size_t room = quoted_long_text_limit;
    for (const std::string& name : names) {
        // An empty `text` marks the first name reliably, since even an empty name adds its two
        // quotes.
        const std::size_t separator = text.empty() ? 0 : 2;
        // This test and the `limit` below keep the unsigned `room` from wrapping below zero.
        if (room <= separator) {
            text += "...";
            break;
        }
        room -= separator;
        const std::size_t limit = std::min(quoted_name_limit, room);
        text += (separator ? ", " : "") + quoted_name(name, limit);
        room -= std::min(name.size(), limit);
    }
    return text;
}

}  // namespace

// The end task copies `recorder_`, which must therefore stay declared before `recording_stopped_`.
// The copy shares ownership and does not go through `this`, so the task does not depend on the
// view being alive. The signals are connected in the body, when every member a handler may touch
// on the manager's threads is ready.
view_core::view_core(const std::shared_ptr<profiler_network_manager>& manager, std::function<void()> taken_in)
    : taken_in_(std::move(taken_in)),
      manager_(manager),
      recording_stopped_([recorder = recorder_](int) { stop_recording(*recorder); })
{
    if (!manager_)
        return;
    header_connection_ = manager_->header_ready.connect(
        [this](const profiler_network_manager::message_ptr& message) {
            if (!message)
                return;
            on_header(*message);
            // Called after the merge, so whoever is told finds the new entries and flags in place.
            if (taken_in_)
                taken_in_();
        });
    frame_connection_ = manager_->frame_ready.connect([this](const profiler_network_manager::message_ptr& message) {
        if (!message)
            return;
        on_frame(*message);
        if (taken_in_)
            taken_in_();
    });
}

view_core::~view_core()
{
    // Both handlers hold a bare `this`, so they go before any member does. If the end task has
    // already stopped the recorder, the stop below finds nothing running and does nothing.
    frame_connection_.reset();
    header_connection_.reset();
    // The program's end: no box is left to tell of a removed recording, the
    // log tells of it.
    if (recorder_)
        stop_recording(*recorder_);
}

std::string view_core::local_host() const
{
    return manager_ ? manager_->get_mesh_network().get_server_name() : std::string();
}

void view_core::on_header(const profiler_message& message)
{
    merge_header(data_, message, local_host());
    // Set after the merge: set before it, a pass could take the flag too early and miss the new
    // entries.
    request_hierarchy(hierarchy_flags::rebuild_rows);
}

void view_core::on_frame(const profiler_message& message)
{
    if (store_frame(data_, message, local_host(), plots_))
        request_hierarchy(hierarchy_flags::live_cells);
    // Asked for whatever the host, because store_frame feeds the curves of remote hosts' shown
    // rows too.
    plots_.request(plot_view::flag_curves);
}

std::vector<std::string> view_core::recording_hosts(const std::string& path) const
{
    std::vector<std::string> known;
    if (manager_) {
        known.push_back(manager_->get_mesh_network().get_server_name());
        const auto servers = manager_->get_mesh_network().get_server_names();
        known.insert(known.end(), servers.begin(), servers.end());
    }
    return recording_host_candidates(system_tools::get_computer_name().raw(), known, path);
}

bool view_core::load_recording(const std::string& path, std::uint64_t now_ms)
{
    recording_open_result result;
    return load_recording(path, now_ms, result);
}

bool view_core::load_recording(const std::string& path, std::uint64_t now_ms, recording_open_result& result)
{
    // The view that shows a box has stopped it already and told the user.
    stop_recording(*recorder_);
    // The caller may pass a result used before; nothing of the earlier load may stay in it.
    result = recording_open_result();
    // Read into locals, so a failed load leaves the shown data alone, although a running recording
    // has been stopped by then.
    recording_header header;
    recording_frames frames;
    result.loaded = profiler_recorder::load_record(path, header, frames, result.notes);
    if (!result.loaded)
        return false;
    result.hosts_tried = recording_hosts(path);
    // Has to come before start_playback, which takes over the header and files its entries under
    // their ids. Threads without a match are logged, but the recording is still shown.
    result.unmatched_threads = match_recorded_ids(header.root, frames, result.hosts_tried);
    if (!result.unmatched_threads.empty())
        WARNING << "Profiler: The values of the recording " << outside_path(path)
                << " cannot be matched to its rows: no host name known here (" << name_list(result.hosts_tried)
                << ") gives the ids of its data lines for " << result.unmatched_threads.size()
                << " of its threads: " << name_list(result.unmatched_threads) << ".";
    // Taken only now, so others wait for the swap and not for the reading of files.
    std::lock_guard<std::recursive_mutex> guard(view_lock_);
    // Drops live entries as well as an earlier recording; start_playback would otherwise add its
    // host beside them.
    stop_playback(data_);
    plots_.clear();
    start_playback(data_, std::move(header), std::move(frames), extract_file_name(path, false), now_ms);
    // Matches the frame index 0 that start_playback sets.
    plots_.set_cursor(0.0f);
    request_hierarchy(hierarchy_flags::rebuild_rows | hierarchy_flags::clear_rows | hierarchy_flags::recorded_cells);
    plots_.request(plot_view::flag_curves | plot_view::flag_plot_item | plot_view::flag_show_cursor);
    request_dirty(dirty_recording | dirty_playback);
    return true;
}

void view_core::close_recording()
{
    std::lock_guard<std::recursive_mutex> guard(view_lock_);
    // Leaves the tree empty; live entries return as the hosts' next headers reach on_header.
    stop_playback(data_);
    plots_.clear();
    request_hierarchy(hierarchy_flags::rebuild_rows | hierarchy_flags::clear_rows);
    plots_.request(plot_view::flag_plot_item);
    request_dirty(dirty_recording | dirty_playback);
}

}  // namespace kelo::monitoring
