#pragma once

#include <mutex>
#include <utility>

namespace kelo::platform {

// A function that replaces a platform service when set (tests observe
// message boxes and system-log entries through one). Safe to set and read
// from any thread; the function runs outside the lock.
template <class Function>
class hook {
public:
    void set(Function function)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        function_ = std::move(function);
    }
    Function get() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return function_;
    }

private:
    mutable std::mutex mutex_;
    Function function_;
};

}  // namespace kelo::platform
