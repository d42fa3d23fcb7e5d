#pragma once

#include "kelo/monitoring/profiler_node.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::monitoring {

// The profiler tree of one thread. The thread that owns it starts and stops
// profilers; other threads (the periodic snapshot, the reset, the view's
// enable switch) reach it through the calls that take its lock, or walk it
// while holding lock(). Each tree has its own lock, so measuring threads
// never wait for one another.
class profiling_data {
public:
    // The calling thread's tree. Its root is named after the thread id and
    // its path is the prefix (the local server name) joined with that name.
    profiling_data(const std::string& prefix, bool gpu);
    profiling_data(const std::string& prefix, bool gpu, std::uint32_t thread_id);
    profiling_data(const profiling_data&) = delete;
    profiling_data& operator=(const profiling_data&) = delete;

    // --- The owning thread ---

    // Opens the child `name` of the open node, creating it on first use, and
    // starts it. Returns its id, or 0 when nothing was opened (no open node,
    // the open profiler is disabled, the name would start the open profiler
    // inside itself, or the tree was dropped).
    std::uint32_t start(std::string_view name, bool gpu);
    // Opens an existing child of the open node by id; false (with a warning)
    // when there is none.
    bool start(std::uint32_t id);
    // Stops the open node's profiler and returns to its parent.
    void stop_current_node();
    // The same, only when the open profiler has this id, or this name.
    void stop(std::uint32_t id);
    void stop(std::string_view name);

    // --- Any thread ---

    // Hold it to walk the nodes (get_root() and down); the calls of this
    // class take it themselves.
    [[nodiscard]] std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(mutex_); }

    std::uint32_t get_thread_id() const { return thread_id_; }
    const std::shared_ptr<profiler_node>& get_root() const { return root_; }
    // The indexed node of the tree with this id, or null.
    std::shared_ptr<profiler_node> get_node(std::uint32_t id) const;
    // The open node, or null after the root itself was stopped.
    std::shared_ptr<profiler_node> get_current_node() const;

    // Enables or disables one profiler (a running one is stopped and counted
    // first); the purge flags of the whole tree follow the value. False when
    // the tree has no such profiler.
    bool set_profiler_enabled(std::uint32_t id, bool value);

    // End of a statistics period (see profiler_node::reset_stats); a tree
    // whose root is disabled is left alone. With purge, a tree that is idle
    // as a whole (purgeable, no open scope) is marked dropped instead and the
    // result is true: the caller removes it, and starts on it fail from then
    // on, so its thread makes a new one.
    bool reset_stats(bool purge);
    bool is_dropped() const;

    // Copies of every indexed profiler, root included, in ascending id order.
    void copy_profilers(std::vector<std::shared_ptr<profiler>>& out) const;

private:
    bool has_open_node() const;
    bool is_other_than_open(std::uint32_t id) const;
    void stop_current_node_locked(std::int64_t reading);
    void open(profiler_node& child);

    mutable std::mutex mutex_;
    const std::uint32_t thread_id_;
    const std::shared_ptr<profiler_node> root_;
    // The open node. The nodes of the open scopes are never dropped, so a
    // plain pointer stays valid.
    profiler_node* current_node_ = nullptr;
    std::map<std::uint32_t, std::shared_ptr<profiler_node>> nodes_;
    bool dropped_ = false;
};

// The trees of a process by thread id, as the repository keeps them.
using thread_map = std::map<std::uint32_t, std::shared_ptr<profiling_data>>;

}  // namespace kelo::monitoring
