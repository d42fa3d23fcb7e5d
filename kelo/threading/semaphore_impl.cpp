/*
 * Guards a count with one mutex and lets threads sleep on a condition variable until it is above
 * zero, so that it stays between 0 and the maximum.
 */
#include "kelo/threading/semaphore.h"

#include <algorithm>
#include <chrono>

namespace kelo::threading {

semaphore::semaphore(std::int32_t count) : count_(std::clamp(count, 0, maximum)) {}

bool semaphore::release()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ >= maximum)
            return false;
        ++count_;
    }
    available_.notify_one();
    return true;
}

bool semaphore::wait(std::uint32_t timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto has_count = [this] { return count_ > 0; };
    // The predicate is checked again under the lock after each wake, so a spurious wake or a count
    // already taken by another thread never drives count_ below zero.
    if (timeout_ms == infinite)
        available_.wait(lock, has_count);
    else if (!available_.wait_for(lock, std::chrono::milliseconds(timeout_ms), has_count))
        return false;
    --count_;
    return true;
}

void semaphore::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = 0;
}

std::int32_t semaphore::get_count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

}  // namespace kelo::threading
