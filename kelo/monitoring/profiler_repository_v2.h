#pragma once

#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/repository.h"
#include "kelo/monitoring/shared_thread_map.h"
#include "kelo/monitoring/thread_times.h"
#include "kelo/outside_text.h"
#include "kelo/signal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelo::monitoring {

// The networked repository: one profiling tree per measuring thread, shared
// with the profiler network manager it owns, which publishes the trees and
// closes each statistics period with the tick this repository listens to.
// Its GUI is the monitoring view, built with get_manager() above the engine
// and handed over with set_gui.
//
// Lock order: the manager's lock, then the repository's, then the thread
// map's, then a tree's. A measuring thread keeps a reference of its own to
// its tree, so its starts and stops take no lock; it takes the map's only to
// find or add its tree when it has none, or when a purge dropped it.
class profiler_repository_v2 : public repository {
public:
    profiler_repository_v2();
    // Thread usage read from the given source instead of the system's.
    explicit profiler_repository_v2(std::unique_ptr<thread_times_source> thread_times);
    // No tick reaches the repository once this begins.
    ~profiler_repository_v2() override;

    // On: starts the network manager. Off: stops it, unless this host sends
    // to others (it then stays on; the view can try again later).
    void set_enabled(bool value) override;
    // Switches one profiler of a thread on or off; the purge flags of that
    // thread's tree follow the value.
    void set_profiler_enabled(std::uint32_t thread_id, std::uint32_t profiler_id, bool value) override;
    bool start(std::uint32_t id) override;
    std::uint32_t start(std::string_view name, bool gpu) override;
    void stop(std::uint32_t id) override;
    void stop(std::string_view name) override;
    // The manager's tick closes the periods instead.
    void reset() override;
    void set_thread_name(std::uint32_t thread_id, const std::string& name) override;
    // Logs, in module "thread", each thread's CPU time since the last call
    // (its whole time on the first call that sees it).
    void get_thread_usage() override;
    void set_servers(const std::string& local_name, const std::vector<network::server_info>& servers) override;
    void save(std::ostream& out) override;
    // Restarts a running mesh, waiting for its receiver: hold no lock that a
    // listener of the manager's signals takes.
    void load(std::istream& in) override;

    // The calling thread's tree, made when missing (or dropped); false while
    // profiling is off.
    bool get_thread_data(std::shared_ptr<profiling_data>& out);
    // The manager's tick: closes the period of every thread whose root is
    // enabled. A purging tick drops a thread's tree when it is idle as a
    // whole (no call of the root, purgeable, no open scope): a thread inside
    // a scope keeps its tree, so its later stops close what it opened.
    void on_tick(bool purge);

    const std::shared_ptr<profiler_network_manager>& get_manager() const { return manager_; }
    const std::shared_ptr<shared_thread_map>& get_thread_map() const { return threads_; }

private:
    struct thread_usage {
        std::uint32_t thread_id = 0;
        std::uint64_t cpu_time = 0;  // 100 ns units
    };

    // The calling thread's tree that no purge dropped, without making one;
    // null when there is none.
    profiling_data* find_thread_data() const;
    // The tree the calling thread measures in: null when it has none of this
    // repository, or a dropped one (no scope of the thread is open there).
    profiling_data* cached_thread_data() const;
    // Adds the calling thread's new tree and keeps it as its own.
    void publish_thread_data(const std::shared_ptr<profiling_data>& made);
    std::shared_ptr<profiling_data> make_thread_data() const;
    void log_thread_usage(const thread_times& now, const thread_usage* before) const;

    // Tells repositories apart in the threads' own references, even one made
    // where a destroyed one was.
    const std::uint64_t serial_;
    std::unique_ptr<thread_times_source> thread_times_;
    std::vector<thread_usage> thread_usage_;
    // Given by whoever runs the thread: written to the log only quoted.
    std::map<std::uint32_t, outside_text> thread_names_;
    std::shared_ptr<shared_thread_map> threads_;
    std::shared_ptr<profiler_network_manager> manager_;
    // Last: the first to go, so no tick reaches a repository being destroyed.
    connection_ptr tick_connection_;
};

}  // namespace kelo::monitoring
