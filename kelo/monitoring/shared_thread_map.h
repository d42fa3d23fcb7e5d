#pragma once

#include "kelo/monitoring/profiling_data.h"

#include <mutex>

namespace kelo::monitoring {

// The profiling trees of this process by thread, shared by the repository,
// which adds a thread's tree on its first measurement and drops idle ones,
// and the network manager, which reports them. The lock guards the map, not
// the trees (each has its own); take it after the manager's lock, never the
// other way round.
class shared_thread_map {
public:
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const
    {
        return std::unique_lock<std::recursive_mutex>(mutex_);
    }

    // Under lock().
    thread_map& get_threads() { return threads_; }
    const thread_map& get_threads() const { return threads_; }

private:
    mutable std::recursive_mutex mutex_;
    thread_map threads_;
};

}  // namespace kelo::monitoring
