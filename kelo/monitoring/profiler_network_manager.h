#pragma once

#include "kelo/monitoring/profiler_datagram_reader.h"
#include "kelo/monitoring/profiler_message.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/shared_thread_map.h"
#include "kelo/network/mesh_network.h"
#include "kelo/rate_limiter.h"
#include "kelo/signal.h"
#include "kelo/timing/timer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kelo::monitoring {

// The engine's clock and its link to the other hosts. Once a period the
// frame job hands on a snapshot of every local profiler (and sends it when
// this host has destinations), then closes the period with `tick`; less
// often the header job hands on the tree of local profiler names. Received
// messages reach the same two signals, so listeners treat the local host and
// the remote ones alike.
//
// Lock order: the manager's lock, then a signal's lock, then the listener's
// own lock (the repository in `tick`, the view in the message signals); the
// thread map's lock is taken after the manager's, each tree's lock after
// that one (while the job takes one snapshot of every tree, from which it
// makes both the local message and the sent text), and all are released
// before any signal is emitted. Listeners run on a timer thread or the mesh's receiver
// thread and must not call set_running.
class profiler_network_manager {
public:
    static constexpr std::uint16_t default_port = 47624;
    static constexpr const char* default_multicast_group = "236.10.10.19";
    // One message is one datagram.
    static constexpr std::uint64_t datagram_buffer_size = 65536;
    static constexpr std::uint32_t frame_interval_ms = 1000;
    static constexpr std::uint32_t header_interval_ms = 5000;
    static constexpr const char* frame_timer_name = "Profiler Network Manager - Reset stats";
    static constexpr const char* header_timer_name = "Profiler Network Manager - Send Header";
    // A purging tick, then this many ticks later the next one.
    static constexpr std::int32_t ticks_per_purge = 10;
    // The largest payload of one UDP datagram over IPv4.
    static constexpr std::size_t max_datagram_payload = 65507;

    using message_ptr = std::shared_ptr<const profiler_message>;

    // Neither the timers nor the mesh run until set_running(true).
    explicit profiler_network_manager(std::shared_ptr<shared_thread_map> threads);
    // Drops the datagram listener, stops both timers, then the mesh.
    ~profiler_network_manager();
    profiler_network_manager(const profiler_network_manager&) = delete;
    profiler_network_manager& operator=(const profiler_network_manager&) = delete;

    // End of a statistics period; true on a purging tick.
    signal<bool> tick;
    // A header or frame message, local or received. Listeners share it and
    // keep what they need.
    signal<const message_ptr&> header_ready;
    signal<const message_ptr&> frame_ready;

    // Starts (the mesh, then the frame timer and the header timer, whose
    // first runs send at once) or stops (the frame timer, the header timer,
    // then the mesh) everything; nothing when already so. Stopping waits for
    // the jobs and the receiver: it never holds the manager's lock then, and
    // its caller must hold no lock that a listener of the signals takes.
    void set_running(bool value);
    bool is_running() const;

    // The timers' jobs, for callers that keep the clock themselves. The frame
    // job does nothing while stopped.
    void run_frame_job();
    void run_header_job();

    // Both take effect at the next start. Without timers, starting runs only
    // the mesh and the jobs run when called.
    void set_intervals(std::uint32_t frame_ms, std::uint32_t header_ms);
    void set_timers_enabled(bool value);

    network::mesh_network& get_mesh_network() { return mesh_network_; }
    const network::mesh_network& get_mesh_network() const { return mesh_network_; }

private:
    // Queues a written message on the mesh unless it is empty or too large.
    void send(const std::string& text, const char* kind);
    void on_datagram(const std::uint8_t* data, std::int64_t size, const network::datagram_source& source);

    mutable std::recursive_mutex mutex_;
    // Serialises set_running; never taken by the jobs.
    std::mutex lifecycle_mutex_;
    bool running_ = false;
    bool timers_enabled_ = true;
    std::int32_t tick_count_ = ticks_per_purge;
    timer header_timer_{frame_interval_ms};
    timer frame_timer_{frame_interval_ms};
    std::shared_ptr<shared_thread_map> threads_;
    network::mesh_network mesh_network_{default_port};
    // Used under the manager's lock.
    rate_limiter oversized_{10000};
    // Used on the mesh's receiver thread only, without the manager's lock:
    // decoding a flood never holds up the jobs.
    profiler_datagram_reader datagram_reader_;
    connection_ptr datagram_connection_;
};

}  // namespace kelo::monitoring
