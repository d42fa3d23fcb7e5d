#include "kelo/monitoring/profiling_data.h"

#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_id.h"
#include "kelo/string_utils.h"
#include "kelo/system/platform.h"

namespace kelo::monitoring {

namespace {

// Its address tells the threads apart.
thread_local const char owner_marker = 0;

std::shared_ptr<profiler_node> make_root(const std::string& prefix, bool gpu, std::uint32_t thread_id)
{
    const std::string name = std::to_string(thread_id);
    const std::string path = make_profiler_path(prefix, name);
    return std::make_shared<profiler_node>(make_profiler_id(path), name, path, gpu);
}

}  // namespace

profiling_data::profiling_data(const std::string& prefix, bool gpu)
    : profiling_data(prefix, gpu, platform::get_thread_id())
{
}

profiling_data::profiling_data(const std::string& prefix, bool gpu, std::uint32_t thread_id)
    : thread_id_(thread_id), root_(make_root(prefix, gpu, thread_id)), current_node_(root_.get()),
      owner_(&owner_marker)
{
    // Indexed by its profiler id, the id viewers compute for the thread's
    // row, so that enabling a whole thread from a view finds it.
    nodes_.emplace(root_->get_profiler().get_id(), root_);
}

bool profiling_data::claim_ownership()
{
    if (owner_.load(std::memory_order_relaxed) == &owner_marker) [[likely]]
        return true;
    owner_.store(&owner_marker, std::memory_order_release);
    return false;
}

bool profiling_data::is_owner() const
{
    return owner_.load(std::memory_order_acquire) == &owner_marker;
}

std::uint32_t profiling_data::start(std::string_view name, bool gpu)
{
    claim_ownership();
    if (purge_requests_.load(std::memory_order_acquire) != purges_done_) [[unlikely]]
        settle();
    profiler_node* current = current_node_.load(std::memory_order_relaxed);
    // The drop itself is settled by open(); this only spares a dropped tree
    // a new child.
    if ((scope_state_.load(std::memory_order_relaxed) & dropped_flag) != 0 || !has_open_node(current) ||
        !current->get_profiler().is_enabled())
        return 0;
    profiler_node* child = current->find_child_by_name(name);
    if (!child) {
        // A child found by name passed these checks when it was made; any
        // other name takes the full way: its id, then the child by that id.
        const std::uint32_t id = current->get_child_id(name);
        if (!is_other_than_open(current, id))
            return 0;
        child = current->find_child(id);
        if (!child)
            child = add_child(*current, id, name, gpu);
    }
    return open(current, *child) ? child->get_profiler().get_id() : 0;
}

bool profiling_data::start(std::uint32_t id)
{
    claim_ownership();
    if (purge_requests_.load(std::memory_order_acquire) != purges_done_) [[unlikely]]
        settle();
    if ((scope_state_.load(std::memory_order_relaxed) & dropped_flag) != 0)
        return false;
    profiler_node* current = current_node_.load(std::memory_order_relaxed);
    if (has_open_node(current) && current->get_profiler().is_enabled() && is_other_than_open(current, id)) {
        if (profiler_node* child = current->find_child(id))
            return open(current, *child);
    }
    WARNING << "Profiler: Could not find given profiler with id " << id;
    return false;
}

profiler_node* profiling_data::add_child(profiler_node& parent, std::uint32_t id, std::string_view name, bool gpu)
{
    auto made = std::make_shared<profiler_node>(id, std::string(name), gpu, parent.shared_from_this());
    // Readers walk the children under the lock: the owner changes them under it.
    std::lock_guard<std::mutex> guard(mutex_);
    parent.add_child(made);
    nodes_.try_emplace(id, made);
    return made.get();
}

// The contract checks report only failures: the hot path makes no call.
bool profiling_data::has_open_node(const profiler_node* current) const
{
    if (current != nullptr) [[likely]]
        return true;
    return KELO_ASSERT(current_node_ != nullptr);
}

bool profiling_data::is_other_than_open(const profiler_node* current, std::uint32_t id) const
{
    if (current->get_profiler().get_id() != id) [[likely]]
        return true;
    // Named as the member, so the report shows the expression as ever.
    const profiler_node* const current_node_ = current;
    return KELO_ASSERT(current_node_->get_profiler().get_id() != id);
}

bool profiling_data::open(profiler_node* current, profiler_node& child)
{
    // Only the outermost scope pays for the handshake: below it the tree
    // cannot be dropped.
    if (current == root_.get() && !enter_outermost()) [[unlikely]]
        return false;
    current_node_.store(&child, std::memory_order_release);
    // Read last, so that the call's own bookkeeping is not measured.
    child.get_profiler().start();
    return true;
}

bool profiling_data::enter_outermost()
{
    // Either this or the drop's exchange from the empty word wins.
    std::uint32_t idle = 0;
    return scope_state_.compare_exchange_strong(idle, in_scope_flag, std::memory_order_acq_rel,
                                                std::memory_order_acquire);
}

void profiling_data::leave_outermost()
{
    // A plain store: nothing else writes the word while the flag is set, as
    // a drop only replaces an empty one.
    scope_state_.store(0, std::memory_order_release);
}

void profiling_data::stop_current_node()
{
    stop_current_node_at(profiler_clock::now());
}

void profiling_data::stop_current_node_at(std::int64_t reading)
{
    profiler_node* current = current_node_.load(std::memory_order_relaxed);
    if (!current)
        return;
    current->get_profiler().stop_at(reading);
    profiler_node* parent = current->get_parent_node();
    current_node_.store(parent, std::memory_order_release);
    if (parent == root_.get())
        leave_outermost();
}

void profiling_data::stop(std::uint32_t id)
{
    const std::int64_t reading = profiler_clock::now();
    const profiler_node* current = current_node_.load(std::memory_order_relaxed);
    if (has_open_node(current) && current->get_profiler().get_id() == id)
        stop_current_node_at(reading);
}

void profiling_data::stop(std::string_view name)
{
    const std::int64_t reading = profiler_clock::now();
    const profiler_node* current = current_node_.load(std::memory_order_relaxed);
    if (has_open_node(current) && current->get_profiler().get_name() == name)
        stop_current_node_at(reading);
}

std::shared_ptr<profiler_node> profiling_data::get_node(std::uint32_t id) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : found->second;
}

std::shared_ptr<profiler_node> profiling_data::get_current_node() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    profiler_node* current = current_node_.load(std::memory_order_acquire);
    return current ? current->shared_from_this() : nullptr;
}

bool profiling_data::set_profiler_enabled(std::uint32_t id, bool value)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = nodes_.find(id);
    if (found == nodes_.end())
        return false;
    profiler& timed = found->second->get_profiler();
    if (is_owner())
        timed.set_enabled(value);
    else
        timed.set_enabled_from_other_thread(value);
    // After a disable nothing of this thread is purged until an enable.
    root_->set_purgeable(value);
    return true;
}

std::vector<const profiler_node*> profiling_data::get_open_scopes() const
{
    std::vector<const profiler_node*> open;
    for (const profiler_node* node = current_node_.load(std::memory_order_acquire); node;
         node = node->get_parent_node())
        open.push_back(node);
    return open;
}

bool profiling_data::reset_stats(bool purge)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (is_dropped())
        return true;
    const profiler& root = root_->get_profiler();
    if (!root.is_enabled())
        return false;
    if (purge && root_->is_purgeable() && root.read_state().cpu.count == 0) {
        // Fails while the owner is inside a scope, or once its outermost
        // start has got in first.
        std::uint32_t idle = 0;
        if (scope_state_.compare_exchange_strong(idle, dropped_flag, std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
            return true;
    }

    root_->request_reset(purge, get_open_scopes());
    if (purge)
        purge_requests_.fetch_add(1, std::memory_order_release);
    // On the owning thread nothing runs meanwhile: no need to wait for it.
    if (is_owner())
        settle_locked();
    return false;
}

void profiling_data::settle()
{
    std::lock_guard<std::mutex> guard(mutex_);
    settle_locked();
}

void profiling_data::settle_locked()
{
    purges_done_ = purge_requests_.load(std::memory_order_acquire);
    root_->settle(get_open_scopes(), [this](const profiler_node& gone) {
        // Only the entry of that very node: a colliding id may name another.
        const auto found = nodes_.find(gone.get_profiler().get_id());
        if (found != nodes_.end() && found->second.get() == &gone)
            nodes_.erase(found);
    });
}

bool profiling_data::is_dropped() const
{
    return (scope_state_.load(std::memory_order_acquire) & dropped_flag) != 0;
}

void profiling_data::copy_profilers(std::vector<std::shared_ptr<profiler>>& out) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [id, node] : nodes_)
        out.push_back(std::make_shared<profiler>(node->get_profiler()));
}

namespace {

void add_entries(const profiler_node& node, const std::map<std::uint32_t, std::shared_ptr<profiler_node>>& index,
                 std::vector<tree_snapshot::entry>& out)
{
    const auto found = index.find(node.get_profiler().get_id());
    out.push_back({node.shared_from_this(), node.get_profiler().read_state(),
                   static_cast<std::uint32_t>(node.get_children().size()),
                   found != index.end() && found->second.get() == &node});
    for (const auto& [id, child] : node.get_children())
        add_entries(*child, index, out);
}

}  // namespace

tree_snapshot profiling_data::take_snapshot() const
{
    tree_snapshot snapshot;
    snapshot.thread_id = thread_id_;
    std::lock_guard<std::mutex> guard(mutex_);
    snapshot.entries.reserve(nodes_.size());
    add_entries(*root_, nodes_, snapshot.entries);
    return snapshot;
}

std::vector<tree_snapshot> take_snapshots(const thread_map& threads)
{
    std::vector<tree_snapshot> snapshots;
    snapshots.reserve(threads.size());
    for (const auto& [thread_id, data] : threads) {
        if (data && data->get_root())
            snapshots.push_back(data->take_snapshot());
    }
    return snapshots;
}

}  // namespace kelo::monitoring
