/*
 * Answers the measuring calls with "nothing opened" and keeps only thread names, the reset time
 * and the overlay's filling.
 */
#include "kelo/monitoring/profiler_repository_v1.h"

namespace kelo::monitoring {

bool profiler_repository_v1::start(std::uint32_t)
{
    return false;
}

std::uint32_t profiler_repository_v1::start(std::string_view, bool)
{
    // Id 0 is also what the networked repository returns when no scope was opened.
    return 0;
}

void profiler_repository_v1::stop(std::uint32_t) {}

void profiler_repository_v1::stop(std::string_view) {}

void profiler_repository_v1::reset()
{
    // Paused: the overlay keeps showing the frozen period.
    if (!is_paused())
        stamp_reset_time();
}

void profiler_repository_v1::set_thread_name(std::uint32_t thread_id, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A second name for the same id replaces the first.
    thread_names_[thread_id] = name;
}

std::string profiler_repository_v1::get_thread_name(std::uint32_t thread_id) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = thread_names_.find(thread_id);
    // The result is a copy made under the lock, so later renames cannot touch it.
    return found == thread_names_.end() ? std::string() : found->second;
}

void profiler_repository_v1::get_thread_usage() {}

void profiler_repository_v1::fill_container(wixel::container& container)
{
    if (is_enabled())
        repository::fill_container(container);
}

}  // namespace kelo::monitoring
