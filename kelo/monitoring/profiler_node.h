#pragma once

#include "kelo/monitoring/profiler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::monitoring {

// One profiler of a thread's tree with its children and its path. The tree
// (profiling_data) owns its nodes. Its owning thread alone changes the
// structure (children, parent links), always under the tree's lock, and reads
// it without the lock; every other thread reads it only under that lock. The
// purge flags and marks are read and written under the lock.
class profiler_node : public std::enable_shared_from_this<profiler_node> {
public:
    using child_map = std::map<std::uint32_t, std::shared_ptr<profiler_node>>;

    // A node under `parent` (or a lone node named by its name alone when
    // there is no parent). CPU timing is always on.
    profiler_node(std::uint32_t id, const std::string& name, bool gpu, const std::shared_ptr<profiler_node>& parent);
    // A thread's root, whose path the tree chooses (host prefix and thread id).
    profiler_node(std::uint32_t id, const std::string& name, const std::string& path, bool gpu);

    profiler& get_profiler() { return profiler_; }
    const profiler& get_profiler() const { return profiler_; }
    const std::string& get_path() const { return path_; }

    std::shared_ptr<profiler_node> get_child(std::uint32_t id) const;
    std::shared_ptr<profiler_node> get_parent() const { return parent_.lock(); }
    // In ascending id order.
    const child_map& get_children() const { return children_; }

    bool is_purgeable() const { return purgeable_; }
    // Sets the flag on this node and its subtree; a subtree that already has
    // the value is not visited.
    void set_purgeable(bool value);

    // The id of a child named `name`: the hash of this node's path joined
    // with the name, continued from this node's saved hash state.
    std::uint32_t get_child_id(std::string_view name) const;

    // End of a statistics period, from any thread under the tree's lock:
    // asks for a reset of this node and of its enabled subtree (a disabled
    // node keeps its own and its subtree's). With purge, marks every child
    // that had no call in the period, is not running, is purgeable and is
    // not among `open` (the scopes its thread is inside, as last seen).
    void request_reset(bool purge, std::span<const profiler_node* const> open);
    // The owner's side, under the tree's lock: applies the resets asked for
    // in the enabled subtree and drops each marked child that is still idle
    // (no call since, not running, purgeable, not among `open`); `dropped`
    // sees every node of each dropped subtree.
    void settle(std::span<const profiler_node* const> open, const std::function<void(const profiler_node&)>& dropped);

    // What the tree's hot path uses: plain pointers, no reference counting.
    profiler_node* find_child(std::uint32_t id) const;
    // The child with exactly this name when it can be told by name cheaply;
    // null means "look it up by id".
    profiler_node* find_child_by_name(std::string_view name) const;
    // The parent while this node is in its tree.
    profiler_node* get_parent_node() const { return parent_node_; }
    // Adds a child; a child with the same id stays and the call returns false.
    bool add_child(const std::shared_ptr<profiler_node>& child);

private:
    struct named_child {
        std::string name;
        std::uint32_t id = 0;
        profiler_node* node = nullptr;
    };
    // Children that find_child_by_name compares by name; past this many,
    // hashing the name is the cheaper lookup.
    static constexpr std::size_t max_named_children = 16;

    void init_path_hash();
    void remove_child(std::map<std::uint32_t, std::shared_ptr<profiler_node>>::iterator child,
                      const std::function<void(const profiler_node&)>& dropped);
    void visit_subtree(const std::function<void(const profiler_node&)>& visitor) const;

    bool purgeable_ = true;
    bool purge_mark_ = false;
    child_map children_;
    std::vector<named_child> named_children_;
    profiler profiler_;
    std::string path_;
    // Hash state over the path without trailing separators, and whether the
    // path is empty (then a child's path is its name alone).
    std::uint32_t path_hash_state_ = 0;
    bool path_empty_ = true;
    std::weak_ptr<profiler_node> parent_;
    profiler_node* parent_node_ = nullptr;
};

}  // namespace kelo::monitoring
