/*
 * Runs a function periodically on a worker thread that start_timer() creates and stop_timer()
 * joins. The two threads share stop_, guarded by mutex_, and wake_up_ cuts a wait short when the
 * flag is set.
 */
#include "kelo/timing/timer.h"

#include "kelo/date_time.h"
#include "kelo/log_manager.h"

namespace kelo {

namespace {

class steady_timer_clock : public timer_clock {
public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& wake_up, time_point deadline) override
    {
        wake_up.wait_until(lock, deadline);
    }
};

}  // namespace

timer_clock& timer_clock::system()
{
    static steady_timer_clock clock;
    return clock;
}

// Only the clock's address is kept, so the clock must outlive the timer.
timer::timer(std::uint32_t interval_ms, timer_clock& clock) : interval_ms_(interval_ms), clock_(&clock) {}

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
        // An earlier stop leaves the flag set; it is reset before the new thread can look at it.
        stop_ = false;
    }
    worker_ = std::thread(&timer::work, this, std::move(function), interval_ms_);
}

void timer::stop_timer()
{
    if (!worker_.joinable())
        return;
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // worker's test and its wait. The lock must be gone before join(), because the worker
        // needs it to see the flag.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_up_.notify_all();
    worker_.join();
}

void timer::work(std::function<void()> function, std::uint32_t interval_ms)
{
    const auto interval = std::chrono::milliseconds(interval_ms);
    auto start = clock_->now();
    for (;;) {
        function();
        // With an interval of 100 ms, a call from 0 to 30 waits until 100; one from 0 to 130 is
        // followed at 130, and the lost time is not made up.
        const auto deadline = start + interval;
        std::unique_lock<std::mutex> lock(mutex_);
        // A call that overran its interval finds the deadline passed: no wait.
        while (!stop_ && clock_->now() < deadline)
            clock_->wait_until(lock, wake_up_, deadline);
        if (stop_)
            return;
        // Released before the next call, so that stop_timer() can set the flag while the function
        // runs.
        lock.unlock();
        start = clock_->now();
    }
}

}  // namespace kelo
