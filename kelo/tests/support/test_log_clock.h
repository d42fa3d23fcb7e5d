#pragma once

#include "kelo/date_time.h"
#include "kelo/log_manager.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace kelo::test {

// The time a test's log manager sees: milliseconds and a local date that
// move only when the test moves them.
class test_log_clock {
public:
    explicit test_log_clock(const date_time& date = date_time(2026, 12, 12, 6, 6, 11, 34, 0)) : date_(date) {}

    log_manager::clock get()
    {
        return {[this] { return ms_.load(std::memory_order_acquire); },
                [this] {
                    std::lock_guard<std::mutex> lock(mutex_);
                    return date_;
                }};
    }

    void set_ms(std::uint64_t ms) { ms_.store(ms, std::memory_order_release); }
    void advance_ms(std::uint64_t ms) { ms_.fetch_add(ms, std::memory_order_acq_rel); }
    void set_date(const date_time& date)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        date_ = date;
    }

private:
    std::atomic<std::uint64_t> ms_{0};
    std::mutex mutex_;
    date_time date_;
};

}  // namespace kelo::test
