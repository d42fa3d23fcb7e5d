#include "kelo/timing/timer.h"

#include "kelo/date_time.h"
#include "kelo/log_manager.h"

#include <chrono>

namespace kelo {

timer::timer(std::uint32_t interval_ms) : interval_ms_(interval_ms) {}

timer::~timer()
{
    stop_timer();
}

void timer::start_timer()
{
    if (worker_.joinable()) {
        if (log_manager* manager = log_manager::instance())
            manager->log("timer::start_timer() : thread already running, could not start timer.", log_level::error,
                         std::string(), date_time::now(), std::string());
        return;
    }
    std::function<void()> function = callback_ ? callback_ : std::function<void()>([this] { on_timer(); });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
    }
    worker_ = std::thread(&timer::work, this, std::move(function), interval_ms_);
}

void timer::stop_timer()
{
    if (!worker_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_up_.notify_all();
    worker_.join();
}

void timer::work(std::function<void()> function, std::uint32_t interval_ms)
{
    using clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(interval_ms);
    auto start = clock::now();
    for (;;) {
        function();
        std::unique_lock<std::mutex> lock(mutex_);
        // A call that overran its interval finds the deadline passed: no wait.
        if (wake_up_.wait_until(lock, start + interval, [this] { return stop_; }))
            return;
        lock.unlock();
        start = clock::now();
    }
}

}  // namespace kelo
