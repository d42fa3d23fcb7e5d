#pragma once

#include "kelo/monitoring/repository_gui.h"
#include "kelo/network/server_info.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::monitoring {

// The engine's entry point: code that wants to be measured starts and stops
// profilers on the current repository (profiler_repositories), and the
// monitoring view switches profiling on and off through it. The GUI the
// repository hosts is a plug-in (repository_gui); without one the GUI calls
// do nothing.
class repository {
public:
    virtual ~repository();
    repository(const repository&) = delete;
    repository& operator=(const repository&) = delete;

    virtual void set_enabled(bool value);
    virtual void set_profiler_enabled(std::uint32_t thread_id, std::uint32_t profiler_id, bool value);
    virtual void set_paused(bool value);
    // Opens a profiler on the calling thread: by id (true when opened), or by
    // name (its id, 0 when nothing was opened).
    virtual bool start(std::uint32_t id) = 0;
    virtual std::uint32_t start(std::string_view name, bool gpu) = 0;
    // Closes the calling thread's open profiler when it has this id or name.
    virtual void stop(std::uint32_t id) = 0;
    virtual void stop(std::string_view name) = 0;
    // End of a statistics period.
    virtual void reset();
    virtual void set_thread_name(std::uint32_t thread_id, const std::string& name) = 0;
    // Logs how much CPU time each thread of the process used since the last call.
    virtual void get_thread_usage() = 0;
    // The window that shows the repository's GUI.
    virtual bool is_visible() const;
    virtual void show(bool value);
    virtual void fill_container(wixel::container& container);
    virtual bool wixel_event(const wixel::event& event);
    virtual void update();
    virtual void set_servers(const std::string& local_name, const std::vector<network::server_info>& servers);
    virtual void save(std::ostream& out);
    virtual void load(std::istream& in);

    bool is_enabled() const { return enabled_.load(std::memory_order_acquire); }
    bool is_paused() const { return paused_.load(std::memory_order_acquire); }
    std::int32_t get_container_id() const;
    // kelo::get_time_ms() at the last reset, 0 before the first.
    double get_reset_time_ms() const;

    // The GUI plug-in; it lives as long as the repository, or until replaced.
    void set_gui(std::unique_ptr<repository_gui> gui);
    repository_gui* get_gui() const { return gui_.get(); }

protected:
    repository() = default;

    void stamp_reset_time();

    mutable std::recursive_mutex mutex_;
    std::int32_t container_id_ = 0;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> paused_{false};
    double time_ms_ = 0.0;

private:
    // A base member: it ends after every member of the derived repository,
    // so the view, which holds the network manager last, ends after the
    // repository has let go of it.
    std::unique_ptr<repository_gui> gui_;
};

}  // namespace kelo::monitoring
