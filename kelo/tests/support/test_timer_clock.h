#pragma once

#include "kelo/timing/timer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace kelo::test {

// A timer's time that moves only when the test moves it, from 0. Every wait
// the timer begins is kept with its deadline, so a test sees what the timer
// decided and can wait until it has decided it. Moving the time wakes a
// waiting timer, as the passing of real time would.
class test_timer_clock : public timer_clock {
public:
    time_point now() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }

    void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& wake_up,
                    time_point deadline) override
    {
        {
            std::lock_guard<std::mutex> state(mutex_);
            deadlines_.push_back(deadline);
            waiting_mutex_ = lock.mutex();
            waiting_on_ = &wake_up;
            changed_.notify_all();
        }
        // Woken by a stop or by advance(); the timer looks at both again.
        wake_up.wait(lock);
        std::lock_guard<std::mutex> state(mutex_);
        waiting_mutex_ = nullptr;
        waiting_on_ = nullptr;
    }

    // Moves the time on; a timer waiting for a deadline looks at it again.
    void advance(std::chrono::milliseconds step)
    {
        std::mutex* timer_mutex = nullptr;
        std::condition_variable* timer_wake_up = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now_ += step;
            timer_mutex = waiting_mutex_;
            timer_wake_up = waiting_on_;
        }
        if (timer_wake_up) {
            // The timer holds its mutex until it waits: the notification
            // cannot come between its look at the time and its wait.
            std::lock_guard<std::mutex> lock(*timer_mutex);
            timer_wake_up->notify_all();
        }
    }
    void advance_to(time_point when) { advance(std::chrono::duration_cast<std::chrono::milliseconds>(when - now())); }

    // Waits until the timer has begun `count` waits in all; false when the
    // limit passed first (the timer never waited that often).
    bool wait_for_waits(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return deadlines_.size() >= count; });
    }

    // The deadline of every wait so far, in order.
    std::vector<time_point> deadlines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return deadlines_;
    }

    // Milliseconds on this clock, for readable expectations.
    static long long ms(time_point when)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    time_point now_{};
    std::vector<time_point> deadlines_;
    std::mutex* waiting_mutex_ = nullptr;
    std::condition_variable* waiting_on_ = nullptr;
};

}  // namespace kelo::test
