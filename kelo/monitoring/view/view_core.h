#pragma once

#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/recording_open.h"
#include "kelo/monitoring/view/view_data.h"
#include "kelo/process_end.h"
#include "kelo/signal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kelo::monitoring {

// The monitoring view apart from its widgets: the data block, the plot
// model, the recorder, the request flags and, with a network manager, the
// header and frame handlers. The view's widgets build on it.
class view_core {
public:
    // Dirty flags of the view (its own update's work).
    static constexpr std::uint32_t dirty_recording = 0x1;
    static constexpr std::uint32_t dirty_playback = 0x4;
    static constexpr std::uint32_t dirty_plot_size = 0x20;
    static constexpr std::uint32_t dirty_hierarchy_size = 0x40;
    static constexpr std::uint32_t dirty_view_size = 0x80;

    // Without a manager nothing is connected; with one, its header and frame
    // signals reach on_header and on_frame on the manager's threads, and
    // taken_in is called there after each, for whoever shows the view.
    explicit view_core(const std::shared_ptr<profiler_network_manager>& manager,
                       std::function<void()> taken_in = {});
    // The handlers are disconnected first (a running one is waited for), so
    // none reaches a released member; a running recording is then stopped as
    // every recording is (stop_recording): one with frames gets its header,
    // one without is removed, and the log says so.
    ~view_core();
    view_core(const view_core&) = delete;
    view_core& operator=(const view_core&) = delete;

    void on_header(const profiler_message& message);
    void on_frame(const profiler_message& message);

    // Loads a pair and shows its first frame; a running recording is stopped
    // first (stop_recording). False (nothing changes) when the pair cannot
    // be read. A header without ids takes those of the host name its data
    // lines fit (this computer, the mesh's hosts, the file's name). `result`
    // says what the user is to be told.
    bool load_recording(const std::string& path, std::uint64_t now_ms);
    bool load_recording(const std::string& path, std::uint64_t now_ms, recording_open_result& result);
    // Back to live.
    void close_recording();

    view_data& get_data() { return data_; }
    plot_view& get_plots() { return plots_; }
    const std::shared_ptr<profiler_recorder>& get_recorder() const { return recorder_; }
    std::recursive_mutex& get_view_lock() { return view_lock_; }
    bool is_connected() const { return header_connection_ != nullptr; }

    void request_hierarchy(std::uint32_t flags) { hierarchy_flags_ |= flags; }
    // The hierarchy requests gathered so far; they are cleared.
    std::uint32_t take_hierarchy_flags() { return hierarchy_flags_.exchange(0); }
    std::uint32_t get_hierarchy_flags() const { return hierarchy_flags_.load(); }
    void request_dirty(std::uint32_t flags) { dirty_flags_ |= flags; }
    std::uint32_t take_dirty_flags() { return dirty_flags_.exchange(0); }
    std::uint32_t get_dirty_flags() const { return dirty_flags_.load(); }

private:
    std::string local_host() const;
    // The host names a recording of this path may come from.
    std::vector<std::string> recording_hosts(const std::string& path) const;

    std::function<void()> taken_in_;
    connection_ptr header_connection_;
    connection_ptr frame_connection_;
    plot_view plots_;
    std::atomic<std::uint32_t> hierarchy_flags_{0};
    view_data data_;
    std::recursive_mutex view_lock_;
    std::atomic<std::uint32_t> dirty_flags_{dirty_recording | dirty_plot_size | dirty_hierarchy_size};
    std::shared_ptr<profiler_network_manager> manager_;
    std::shared_ptr<profiler_recorder> recorder_ = std::make_shared<profiler_recorder>();
    // A recording is stopped however the program ends: one the destructor
    // never gets to stop is stopped as it would.
    end_task recording_stopped_;
};

}  // namespace kelo::monitoring
