#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace kelo::threading {

// A blocking first-in first-out queue: any number of producers, consumers
// that wait for entries.
//
// The number of pending entries is the queue's own size, so every entry can be
// taken however many are queued, and clear() empties it in place while a
// consumer waits: the waiter simply goes on waiting for the next entry.
template <class T>
class message_queue {
public:
    static constexpr std::uint32_t default_timeout_ms = 2147483647u;

    message_queue() = default;
    message_queue(const message_queue&) = delete;
    message_queue& operator=(const message_queue&) = delete;

    // Appends; never blocks.
    void enqueue(T value)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back(std::move(value));
        }
        available_.notify_one();
    }

    // Moves the oldest entry into out and returns true, waiting up to the
    // timeout for one; false with out set to an empty value when none came.
    bool dequeue(T& out)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto timeout = std::chrono::milliseconds(timeout_ms_);
        if (!available_.wait_for(lock, timeout, [this] { return !entries_.empty(); })) {
            out = T();
            return false;
        }
        out = std::move(entries_.front());
        entries_.pop_front();
        return true;
    }

    // Drops every pending entry.
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }

    std::uint32_t get_timeout_ms() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return timeout_ms_;
    }
    // Applies to the waits that start afterwards.
    void set_timeout_ms(std::uint32_t timeout_ms)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timeout_ms_ = timeout_ms;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::deque<T> entries_;
    std::uint32_t timeout_ms_ = default_timeout_ms;
};

}  // namespace kelo::threading
