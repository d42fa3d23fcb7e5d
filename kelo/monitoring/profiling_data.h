#pragma once

#include "kelo/monitoring/profiler_node.h"
#include "kelo/monitoring/tree_snapshot.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::monitoring {

// The profiler tree of one thread. The thread that owns it starts and stops
// profilers without any lock and without writing anything another thread
// writes; other threads (the periodic snapshot, the reset, the view's enable
// switch) reach it through the calls below, or walk it while holding lock().
// They pay instead: they read each profiler with a consistent read, and what
// would change the owner's structure or statistics under its feet is handed
// to the owner:
// - the tree's structure (nodes, children, parent links, the index) changes
//   only on the owning thread, under the lock; the owner reads it without.
// - a reset asks each profiler to empty its statistics (they read as empty at
//   once; the owner empties them at its next stop);
// - a purge marks the idle nodes; the owner drops those still idle at its
//   next start, under the lock, and never a node of its open scopes;
// - switching a running profiler off from another thread leaves its call to
//   the owner's next stop;
// - dropping a whole idle tree only marks it: the owner's next start fails,
//   and the tree stays whole for as long as anyone holds it. The owner's
//   outermost start and the drop settle who won on one atomic word, so a
//   tree is never dropped while its owner is inside a scope, and a start
//   refused by a drop opens nothing.
// Called on the owning thread itself, a reset and a purge take effect at
// once. The owner is the thread that made the tree or last started one of
// its profilers; a tree passes to another thread only while nobody else uses
// it.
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
    // class take it themselves. The profilers of a walked tree are read with
    // read_state() (or copied), never through their owner's getters.
    [[nodiscard]] std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(mutex_); }

    std::uint32_t get_thread_id() const { return thread_id_; }
    const std::shared_ptr<profiler_node>& get_root() const { return root_; }
    // The indexed node of the tree with this id, or null.
    std::shared_ptr<profiler_node> get_node(std::uint32_t id) const;
    // The open node, or null after the root itself was stopped.
    std::shared_ptr<profiler_node> get_current_node() const;

    // Enables or disables one profiler (a running one is stopped and counted
    // first, by its owner); the purge flags of the whole tree follow the
    // value. False when the tree has no such profiler.
    bool set_profiler_enabled(std::uint32_t id, bool value);

    // End of a statistics period (see profiler_node::request_reset); a tree
    // whose root is disabled is left alone. With purge, a tree that is idle
    // as a whole (purgeable, no open scope) is marked dropped instead and the
    // result is true: the caller removes it, and starts on it fail from then
    // on, so its thread makes a new one.
    bool reset_stats(bool purge);
    bool is_dropped() const;

    // Copies of every indexed profiler, root included, in ascending id order.
    void copy_profilers(std::vector<std::shared_ptr<profiler>>& out) const;
    // The whole tree in one take of the lock.
    tree_snapshot take_snapshot() const;

private:
    bool has_open_node(const profiler_node* current) const;
    bool is_other_than_open(const profiler_node* current, std::uint32_t id) const;
    void stop_current_node_at(std::int64_t reading);
    // Opens `child` of `current`; false, opening nothing, when `current` is
    // the root and the tree was dropped.
    bool open(profiler_node* current, profiler_node& child);
    // The owner's side of the handshake with a drop, at its outermost scope.
    bool enter_outermost();
    void leave_outermost();
    profiler_node* add_child(profiler_node& parent, std::uint32_t id, std::string_view name, bool gpu);
    // Marks the calling thread as the owner; true when it already was.
    bool claim_ownership();
    bool is_owner() const;
    // The owner's side of resets and purges asked for by other threads.
    void settle();
    void settle_locked();
    std::vector<const profiler_node*> get_open_scopes() const;

    mutable std::mutex mutex_;
    const std::uint32_t thread_id_;
    const std::shared_ptr<profiler_node> root_;
    // The open node. The nodes of the open scopes are never dropped, so a
    // plain pointer stays valid. Written by the owner only.
    std::atomic<profiler_node*> current_node_{nullptr};
    // Under the lock.
    std::map<std::uint32_t, std::shared_ptr<profiler_node>> nodes_;
    // in_scope_flag: the owner is inside a scope below the root (set and
    // cleared by the owner only); dropped_flag: set once, by a drop that
    // found the word empty.
    static constexpr std::uint32_t in_scope_flag = 1;
    static constexpr std::uint32_t dropped_flag = 2;
    std::atomic<std::uint32_t> scope_state_{0};
    // Purges asked for by other threads, and how many the owner carried out.
    std::atomic<std::uint32_t> purge_requests_{0};
    std::uint32_t purges_done_ = 0;
    // A marker of the owning thread (the address of a thread-local byte).
    std::atomic<const void*> owner_{nullptr};
};

// The trees of a process by thread id, as the repository keeps them.
using thread_map = std::map<std::uint32_t, std::shared_ptr<profiling_data>>;

// Snapshots of every tree of the map that has a root, in ascending thread id
// order (the caller holds whatever guards the map).
std::vector<tree_snapshot> take_snapshots(const thread_map& threads);

}  // namespace kelo::monitoring
