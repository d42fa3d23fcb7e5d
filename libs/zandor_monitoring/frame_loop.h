#pragma once

#include "kelo/gl/gl_platform.h"
#include "kelo/gl/window_message.h"

#include <cstdint>
#include <functional>
#include <limits>

namespace kelo {

// The frame budget: a tick and the 1 ms sleep before it share it.
using gl::frame_budget_ms;

// How long to sleep after a tick that ended elapsed_ms after the pass began:
// the rest of the budget, 0 once the budget is used up.
std::uint32_t frame_sleep_ms(std::uint32_t elapsed_ms);

// A rest that only a message ends: nothing is due.
inline constexpr std::uint32_t rest_until_message = std::numeric_limits<std::uint32_t>::max();

// Where the loop takes its window messages from.
class message_source {
public:
    virtual ~message_source() = default;
    // True when a message waits; it stays queued.
    virtual bool peek() = 0;
    // Takes the next message; false when it is the quit message.
    virtual bool get(gl::window_message& message) = 0;
    virtual void dispatch(const gl::window_message& message) = 0;
    // Blocks until a message waits, the window system reports anything,
    // another thread has news, or timeout_ms passed (rest_until_message: no
    // limit).
    virtual void wait(std::uint32_t timeout_ms) = 0;
};

// The loop's time: a monotonic clock in whole milliseconds and a sleep.
class frame_clock {
public:
    virtual ~frame_clock() = default;
    virtual std::int64_t now_ms() = 0;
    virtual void sleep_ms(std::uint32_t milliseconds) = 0;
};

// One tick of the program; it answers how long the program may rest before
// it needs the next when no message comes: 0 for as soon as the frame budget
// allows, rest_until_message when nothing is due.
using frame_tick = std::function<std::uint32_t()>;

// The program's only loop, on the main thread. Each pass sleeps 1 ms, then
// handles one waiting message, or, when none waits, runs one tick and sleeps
// out the rest of the frame. A tick with nothing due within its frame rests
// instead in one wait, which a message ends, and keeps the frame's budget
// when woken early. A size message with more waiting behind it is followed
// at once by a tick, so what waits meets the window laid out at its size.
// Returns the quit message's code.
int run_frame_loop(message_source& messages, frame_clock& clock, const frame_tick& tick);

// The window messages of the rendering layer's queue.
class queue_message_source : public message_source {
public:
    bool peek() override;
    bool get(gl::window_message& message) override;
    void dispatch(const gl::window_message& message) override;
    void wait(std::uint32_t timeout_ms) override;
};

// get_time_ms and a thread sleep.
class system_frame_clock : public frame_clock {
public:
    std::int64_t now_ms() override;
    void sleep_ms(std::uint32_t milliseconds) override;
};

}  // namespace kelo
