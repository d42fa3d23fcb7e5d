#pragma once

#include "kelo/gl/window_message.h"

#include <cstdint>
#include <functional>

namespace kelo {

// The frame budget: a tick and the 1 ms sleep before it share these.
inline constexpr std::uint32_t frame_budget_ms = 16;

// How long to sleep after a tick that ended elapsed_ms after the pass began:
// the rest of the budget, 0 once the budget is used up.
std::uint32_t frame_sleep_ms(std::uint32_t elapsed_ms);

// Where the loop takes its window messages from.
class message_source {
public:
    virtual ~message_source() = default;
    // True when a message waits; it stays queued.
    virtual bool peek() = 0;
    // Takes the next message; false when it is the quit message.
    virtual bool get(gl::window_message& message) = 0;
    virtual void dispatch(const gl::window_message& message) = 0;
};

// The loop's time: a monotonic clock in whole milliseconds and a sleep.
class frame_clock {
public:
    virtual ~frame_clock() = default;
    virtual std::int64_t now_ms() = 0;
    virtual void sleep_ms(std::uint32_t milliseconds) = 0;
};

// The program's only loop, on the main thread. Each pass sleeps 1 ms, then
// handles one waiting message, or, when none waits, runs one tick and sleeps
// out the rest of the frame. Returns the quit message's code.
int run_frame_loop(message_source& messages, frame_clock& clock, const std::function<void()>& tick);

// The window messages of the rendering layer's queue.
class queue_message_source : public message_source {
public:
    bool peek() override;
    bool get(gl::window_message& message) override;
    void dispatch(const gl::window_message& message) override;
};

// get_time_ms and a thread sleep.
class system_frame_clock : public frame_clock {
public:
    std::int64_t now_ms() override;
    void sleep_ms(std::uint32_t milliseconds) override;
};

}  // namespace kelo
