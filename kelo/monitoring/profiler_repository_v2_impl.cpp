#include "kelo/monitoring/profiler_repository_v2.h"

#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/system/platform.h"
#include "kelo/timing/time.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace kelo::monitoring {

namespace {

std::atomic<std::uint64_t> next_serial{1};

// The calling thread's own reference to its tree: the thread's stops reach
// the tree its starts opened even after a tick took it out of the map.
struct owned_tree {
    std::uint64_t repository = 0;
    std::shared_ptr<profiling_data> data;
};
thread_local owned_tree owned;

}  // namespace

profiler_repository_v2::profiler_repository_v2() : profiler_repository_v2(make_process_thread_times_source()) {}

profiler_repository_v2::profiler_repository_v2(std::unique_ptr<thread_times_source> thread_times)
    : serial_(next_serial.fetch_add(1, std::memory_order_relaxed)),
      thread_times_(std::move(thread_times)),
      threads_(std::make_shared<shared_thread_map>()),
      manager_(std::make_shared<profiler_network_manager>(threads_)),
      tick_connection_(manager_->tick.connect([this](bool purge) { on_tick(purge); }))
{
}

profiler_repository_v2::~profiler_repository_v2()
{
    // Waits for a tick that is running now.
    tick_connection_.reset();
}

void profiler_repository_v2::set_enabled(bool value)
{
    if (value == is_enabled())
        return;
    // Other hosts receive this host's data: profiling stays on for them.
    if (!value && manager_->get_mesh_network().is_sending())
        return;
    enabled_.store(value, std::memory_order_release);
    try {
        manager_->set_running(value);
    } catch (const std::system_error& e) {
        // A thread of the timers or the mesh could not be made.
        enabled_.store(false, std::memory_order_release);
        ERROR << "profiler_repository_v2::set_enabled() : cannot start the profiler network - "
              << exception_text(e);
    }
}

void profiler_repository_v2::set_profiler_enabled(std::uint32_t thread_id, std::uint32_t profiler_id, bool value)
{
    // Under the map's lock: a purging tick cannot drop the tree meanwhile.
    const auto lock = threads_->lock();
    const auto& threads = threads_->get_threads();
    const auto found = threads.find(thread_id);
    if (found == threads.end() || !found->second)
        return;
    found->second->set_profiler_enabled(profiler_id, value);
}

profiling_data* profiler_repository_v2::cached_thread_data() const
{
    if (owned.repository != serial_ || !owned.data || owned.data->is_dropped()) [[unlikely]]
        return nullptr;
    return owned.data.get();
}

profiling_data* profiler_repository_v2::find_thread_data() const
{
    if (profiling_data* data = cached_thread_data()) [[likely]]
        return data;
    std::shared_ptr<profiling_data> found;
    {
        const auto lock = threads_->lock();
        const auto& threads = threads_->get_threads();
        const auto it = threads.find(platform::get_thread_id());
        if (it != threads.end())
            found = it->second;
    }
    // A tick erases a tree in the same step that drops it; one dropped since
    // is made anew by the caller.
    if (!found || found->is_dropped())
        return nullptr;
    owned = {serial_, std::move(found)};
    return owned.data.get();
}

std::shared_ptr<profiling_data> profiler_repository_v2::make_thread_data() const
{
    // Read outside the map's lock: the mesh has locks of its own.
    return std::make_shared<profiling_data>(manager_->get_mesh_network().get_server_name(), false);
}

void profiler_repository_v2::publish_thread_data(const std::shared_ptr<profiling_data>& made)
{
    {
        // Only this thread adds its own tree; a dropped one is replaced.
        const auto lock = threads_->lock();
        threads_->get_threads()[made->get_thread_id()] = made;
    }
    owned = {serial_, made};
}

bool profiler_repository_v2::get_thread_data(std::shared_ptr<profiling_data>& out)
{
    if (!is_enabled())
        return false;
    if (!find_thread_data()) {
        auto made = make_thread_data();
        publish_thread_data(made);
    }
    out = owned.data;
    return true;
}

std::uint32_t profiler_repository_v2::start(std::string_view name, bool gpu)
{
    if (!is_enabled())
        return 0;
    if (profiling_data* data = find_thread_data()) [[likely]] {
        const std::uint32_t id = data->start(name, gpu);
        // A start refused by a drop opened nothing: the thread was idle.
        if (id != 0 || !data->is_dropped())
            return id;
    }
    // Started before any tick can see it, so no purge drops it under the
    // scope just opened.
    auto made = make_thread_data();
    const std::uint32_t id = made->start(name, gpu);
    publish_thread_data(made);
    return id;
}

bool profiler_repository_v2::start(std::uint32_t id)
{
    std::shared_ptr<profiling_data> data;
    if (!get_thread_data(data))
        return false;
    // A new tree would not know the id either.
    return data->start(id);
}

void profiler_repository_v2::stop(std::uint32_t id)
{
    if (!is_enabled())
        return;
    if (profiling_data* data = find_thread_data())
        data->stop(id);
}

void profiler_repository_v2::stop(std::string_view name)
{
    if (!is_enabled())
        return;
    if (profiling_data* data = find_thread_data())
        data->stop(name);
}

void profiler_repository_v2::reset() {}

void profiler_repository_v2::on_tick(bool purge)
{
    stamp_reset_time();
    const auto lock = threads_->lock();
    auto& threads = threads_->get_threads();
    for (auto it = threads.begin(); it != threads.end();) {
        // A tree is dropped only when idle as a whole; one whose root is
        // disabled is left untouched.
        if (!it->second || it->second->reset_stats(purge))
            it = threads.erase(it);
        else
            ++it;
    }
}

void profiler_repository_v2::set_thread_name(std::uint32_t thread_id, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    thread_names_[thread_id] = outside_text(name);
}

void profiler_repository_v2::get_thread_usage()
{
    if (!is_enabled())
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<thread_times> threads;
    switch (thread_times_->read(threads)) {
    case thread_times_source::result::no_list:
        ERROR << "profiler_repository_v2::get_thread_usage() : Cannot take a snapshot of all running threads.";
        return;
    case thread_times_source::result::no_first_thread:
        ERROR << "profiler_repository_v2::get_thread_usage() : Cannot retrieve information about the first thread.";
        return;
    case thread_times_source::result::ok:
        break;
    }
    INFO.module("thread") << "profiler_repository_v2::get_thread_usage() :\n";

    std::vector<thread_usage> seen;
    seen.reserve(threads.size());
    for (const thread_times& now : threads) {
        const auto before = std::find_if(thread_usage_.begin(), thread_usage_.end(),
                                         [&](const thread_usage& u) { return u.thread_id == now.thread_id; });
        // Less time than before: the id now names another thread.
        const bool known = before != thread_usage_.end() && before->cpu_time <= now.cpu_time;
        log_thread_usage(now, known ? &*before : nullptr);
        seen.push_back({now.thread_id, now.cpu_time});
    }
    // Threads that ended drop out.
    thread_usage_ = std::move(seen);
}

void profiler_repository_v2::log_thread_usage(const thread_times& now, const thread_usage* before) const
{
    const std::uint64_t delta = before ? now.cpu_time - before->cpu_time : now.cpu_time;
    // One message per piece, as the thread lines have always been logged.
    INFO.module("thread") << now.priority;
    INFO.module("thread") << (before ? " thread id : " : " NEW thread id : ") << now.thread_id;
    const auto name = thread_names_.find(now.thread_id);
    if (name != thread_names_.end())
        INFO.module("thread") << " (" << name->second << ")";
    INFO.module("thread") << " - ";
    INFO.module("thread") << delta * 100 << " ns - " << delta / 10000 << " ms\n";
}

// The mesh guards its host table itself. The repository's lock is not held:
// set_servers emits servers_changed, whose listener (the view) takes its own
// lock, and nothing should order the repository's lock before the view's.
void profiler_repository_v2::set_servers(const std::string& local_name,
                                         const std::vector<network::server_info>& servers)
{
    manager_->get_mesh_network().set_servers(local_name, servers);
}

void profiler_repository_v2::save(std::ostream& out)
{
    manager_->get_mesh_network().save(out);
}

void profiler_repository_v2::load(std::istream& in)
{
    // Not under the repository's lock: the load waits for the mesh's
    // receiver, whose delivery may be waiting for the manager's lock, which
    // a tick holds while it waits for the repository's.
    manager_->get_mesh_network().load(in);
}

}  // namespace kelo::monitoring
