#include "kelo/monitoring/profiling_data.h"

#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_id.h"
#include "kelo/string_utils.h"
#include "kelo/system/platform.h"

namespace kelo::monitoring {

namespace {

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
    : thread_id_(thread_id), root_(make_root(prefix, gpu, thread_id)), current_node_(root_.get())
{
    // Indexed by its profiler id, the id viewers compute for the thread's
    // row, so that enabling a whole thread from a view finds it.
    nodes_.emplace(root_->get_profiler().get_id(), root_);
}

std::uint32_t profiling_data::start(std::string_view name, bool gpu)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (dropped_ || !has_open_node() || !current_node_->get_profiler().is_enabled())
        return 0;
    profiler_node* child = current_node_->find_child_by_name(name);
    if (!child) {
        // A child found by name passed these checks when it was made; any
        // other name takes the full way: its id, then the child by that id.
        const std::uint32_t id = current_node_->get_child_id(name);
        if (!is_other_than_open(id))
            return 0;
        child = current_node_->find_child(id);
        if (!child) {
            auto made = std::make_shared<profiler_node>(id, std::string(name), gpu, current_node_->shared_from_this());
            current_node_->add_child(made);
            nodes_.try_emplace(id, made);
            child = made.get();
        }
    }
    open(*child);
    return child->get_profiler().get_id();
}

bool profiling_data::start(std::uint32_t id)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (dropped_)
            return false;
        if (has_open_node() && current_node_->get_profiler().is_enabled() && is_other_than_open(id)) {
            if (profiler_node* child = current_node_->find_child(id)) {
                open(*child);
                return true;
            }
        }
    }
    WARNING << "Profiler: Could not find given profiler with id " << id;
    return false;
}

// The contract checks report only failures: the hot path makes no call.
bool profiling_data::has_open_node() const
{
    if (current_node_ != nullptr) [[likely]]
        return true;
    return KELO_ASSERT(current_node_ != nullptr);
}

bool profiling_data::is_other_than_open(std::uint32_t id) const
{
    if (current_node_->get_profiler().get_id() != id) [[likely]]
        return true;
    return KELO_ASSERT(current_node_->get_profiler().get_id() != id);
}

void profiling_data::open(profiler_node& child)
{
    current_node_ = &child;
    // Read last, so that the call's own bookkeeping is not measured.
    child.get_profiler().start();
}

void profiling_data::stop_current_node()
{
    // Read first: waiting for the lock is not part of the measured call.
    const std::int64_t reading = profiler_clock::now();
    std::lock_guard<std::mutex> guard(mutex_);
    stop_current_node_locked(reading);
}

void profiling_data::stop_current_node_locked(std::int64_t reading)
{
    if (!current_node_)
        return;
    current_node_->get_profiler().stop_at(reading);
    current_node_ = current_node_->get_parent_node();
}

void profiling_data::stop(std::uint32_t id)
{
    const std::int64_t reading = profiler_clock::now();
    std::lock_guard<std::mutex> guard(mutex_);
    if (has_open_node() && current_node_->get_profiler().get_id() == id)
        stop_current_node_locked(reading);
}

void profiling_data::stop(std::string_view name)
{
    const std::int64_t reading = profiler_clock::now();
    std::lock_guard<std::mutex> guard(mutex_);
    if (has_open_node() && current_node_->get_profiler().get_name() == name)
        stop_current_node_locked(reading);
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
    return current_node_ ? current_node_->shared_from_this() : nullptr;
}

bool profiling_data::set_profiler_enabled(std::uint32_t id, bool value)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = nodes_.find(id);
    if (found == nodes_.end())
        return false;
    found->second->get_profiler().set_enabled(value);
    // After a disable nothing of this thread is purged until an enable.
    root_->set_purgeable(value);
    return true;
}

bool profiling_data::reset_stats(bool purge)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (dropped_)
        return true;
    const profiler& root = root_->get_profiler();
    if (!root.is_enabled())
        return false;
    const bool in_scope = current_node_ != nullptr && current_node_ != root_.get();
    if (purge && root_->is_purgeable() && root.get_cpu_stats().count == 0 && !in_scope) {
        dropped_ = true;
        return true;
    }

    std::vector<const profiler_node*> open;
    for (const profiler_node* node = current_node_; node; node = node->get_parent_node())
        open.push_back(node);
    root_->reset_stats(purge, open, [this](const profiler_node& gone) {
        // Only the entry of that very node: a colliding id may name another.
        const auto found = nodes_.find(gone.get_profiler().get_id());
        if (found != nodes_.end() && found->second.get() == &gone)
            nodes_.erase(found);
    });
    return false;
}

bool profiling_data::is_dropped() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return dropped_;
}

void profiling_data::copy_profilers(std::vector<std::shared_ptr<profiler>>& out) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [id, node] : nodes_)
        out.push_back(std::make_shared<profiler>(node->get_profiler()));
}

}  // namespace kelo::monitoring
