#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kelo::threading {

// A counting semaphore with a fixed maximum count of 1024.
class semaphore {
public:
    static constexpr std::int32_t maximum = 1024;
    // What wait() takes as "no limit".
    static constexpr std::uint32_t infinite = 0xFFFFFFFFu;

    // The initial count is capped at the maximum.
    explicit semaphore(std::int32_t count = 0);
    semaphore(const semaphore&) = delete;
    semaphore& operator=(const semaphore&) = delete;

    // Adds one count and wakes one waiter; false, changing nothing, at the maximum.
    bool release();
    // Takes one count, waiting up to timeout_ms for it; false when none came.
    bool wait(std::uint32_t timeout_ms = infinite);
    // Drops every count in place; waiters keep waiting on this same object.
    void reset();

    std::int32_t get_count() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::int32_t count_ = 0;
};

}  // namespace kelo::threading
