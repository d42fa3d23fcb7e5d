#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kelo::test {

// Waits for a condition that another thread or process makes true and gives
// no signal of, checking it again every millisecond. False when the limit
// passed first. Where the maker can signal, wait on a condition variable.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kelo::test
