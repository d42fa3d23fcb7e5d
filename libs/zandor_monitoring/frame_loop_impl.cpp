#include "libs/zandor_monitoring/frame_loop.h"

#include "kelo/gl/message_queue.h"
#include "kelo/system/win32_messages.h"
#include "kelo/timing/time.h"

#include <chrono>
#include <limits>
#include <thread>

namespace kelo {

std::uint32_t frame_sleep_ms(std::uint32_t elapsed_ms)
{
    return elapsed_ms >= frame_budget_ms ? 0 : frame_budget_ms - elapsed_ms;
}

namespace {

// Unsigned, as the clock's difference is: a clock that stepped back gives a
// huge figure, so no sleep rather than a long one.
std::uint32_t elapsed_since(frame_clock& clock, std::int64_t start)
{
    return static_cast<std::uint32_t>(clock.now_ms() - start);
}

// After a tick: the rest of the frame, or, when nothing is due within it,
// one wait until something is.
void end_tick_pass(message_source& messages, frame_clock& clock, std::int64_t start, std::uint32_t rest_ms)
{
    const std::uint32_t left = frame_sleep_ms(elapsed_since(clock, start));
    if (rest_ms <= left) {
        clock.sleep_ms(left);
        return;
    }
    messages.wait(rest_ms);
    // Woken early by a message: the next tick still keeps to the budget.
    if (const std::uint32_t still_left = frame_sleep_ms(elapsed_since(clock, start)); still_left > 0)
        clock.sleep_ms(still_left);
}

}  // namespace

int run_frame_loop(message_source& messages, frame_clock& clock, const frame_tick& tick)
{
    for (;;) {
        const std::int64_t start = clock.now_ms();
        // Every pass sleeps first, so the main thread never spins.
        clock.sleep_ms(1);
        if (!messages.peek()) {
            end_tick_pass(messages, clock, start, tick());
            continue;
        }
        gl::window_message message;
        if (!messages.get(message))
            return static_cast<int>(static_cast<std::int64_t>(message.wparam));
        messages.dispatch(message);
        // The window's new size is laid out before what waits behind it: a
        // press that came as the window grew is aimed at it as it is now.
        if (message.message == wm_size && messages.peek())
            tick();
    }
}

bool queue_message_source::peek()
{
    gl::message_queue* queue = gl::message_queue::instance();
    return queue != nullptr && queue->peek();
}

bool queue_message_source::get(gl::window_message& message)
{
    gl::message_queue* queue = gl::message_queue::instance();
    if (queue == nullptr) {
        // Nothing can ever arrive: leave as a quit would.
        message = gl::window_message{};
        message.message = wm_quit;
        return false;
    }
    return queue->get(message);
}

void queue_message_source::dispatch(const gl::window_message& message)
{
    if (gl::message_queue* queue = gl::message_queue::instance())
        queue->dispatch(message);
}

void queue_message_source::wait(std::uint32_t timeout_ms)
{
    gl::message_queue* queue = gl::message_queue::instance();
    if (queue == nullptr)
        return;
    queue->wait(timeout_ms >= static_cast<std::uint32_t>(std::numeric_limits<int>::max())
                    ? -1
                    : static_cast<int>(timeout_ms));
}

std::int64_t system_frame_clock::now_ms()
{
    return get_time_ms();
}

void system_frame_clock::sleep_ms(std::uint32_t milliseconds)
{
    // A sleep of 0 gives the processor away once, as the loop expects.
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace kelo
