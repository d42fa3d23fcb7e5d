#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kelo {

// What a timer reads of time and how it waits for it. Tests give a clock
// they move themselves, so that what the timer decides does not depend on
// how busy the machine is.
class timer_clock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~timer_clock() = default;
    virtual time_point now() = 0;
    // Called with lock held on the mutex wake_up waits with. Returns once
    // the deadline has passed or wake_up was notified, or earlier: the
    // timer looks at the time and its stop flag again either way.
    virtual void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& wake_up,
                            time_point deadline) = 0;

    // The steady clock and the condition variable's own wait.
    static timer_clock& system();
};

// Calls a function periodically on a thread of its own: at once when started,
// then once per interval measured from the start of one call to the start of
// the next. A call that overruns the interval is followed at once by the
// next; calls never overlap. Stopping wakes a waiting timer at once and waits
// for a running call to return.
//
// The function runs on the timer's thread; it must not stop its own timer.
// An exception it throws is not caught: it ends the program. A class that
// overrides on_timer() stops the timer in its own destructor.
class timer {
public:
    explicit timer(std::uint32_t interval_ms, timer_clock& clock = timer_clock::system());
    virtual ~timer();
    timer(const timer&) = delete;
    timer& operator=(const timer&) = delete;

    // Starts the thread; a running timer logs an ERROR and is left alone.
    void start_timer();
    // Stops and joins the thread; nothing to do when none runs.
    void stop_timer();

    // Changes take effect at the next start: a running timer works on copies.
    void set_callback(std::function<void()> callback) { callback_ = std::move(callback); }
    void set_interval(std::uint32_t interval_ms) { interval_ms_ = interval_ms; }
    void set_name(std::string name) { name_ = std::move(name); }

    std::uint32_t get_interval() const { return interval_ms_; }
    const std::string& get_name() const { return name_; }
    bool is_running() const { return worker_.joinable(); }

protected:
    // Called when no callback is set; does nothing here.
    virtual void on_timer() {}

private:
    void work(std::function<void()> function, std::uint32_t interval_ms);

    std::function<void()> callback_;
    std::uint32_t interval_ms_ = 0;
    timer_clock* clock_ = nullptr;
    std::mutex mutex_;
    bool stop_ = false;
    std::thread worker_;
    std::condition_variable wake_up_;
    std::string name_;
};

}  // namespace kelo
