#include "libs/zandor_monitoring/frame_loop.h"

#include "kelo/gl/message_queue.h"
#include "kelo/system/win32_messages.h"
#include "kelo/timing/time.h"

#include <chrono>
#include <thread>

namespace kelo {

std::uint32_t frame_sleep_ms(std::uint32_t elapsed_ms)
{
    return elapsed_ms >= frame_budget_ms ? 0 : frame_budget_ms - elapsed_ms;
}

int run_frame_loop(message_source& messages, frame_clock& clock, const std::function<void()>& tick)
{
    for (;;) {
        const std::int64_t start = clock.now_ms();
        // Every pass sleeps first, so the main thread never spins.
        clock.sleep_ms(1);
        if (!messages.peek()) {
            tick();
            // Unsigned, as the clock's difference is: a clock that stepped
            // back gives a huge figure, so no sleep rather than a long one.
            const auto elapsed = static_cast<std::uint32_t>(clock.now_ms() - start);
            clock.sleep_ms(frame_sleep_ms(elapsed));
            continue;
        }
        gl::window_message message;
        if (!messages.get(message))
            return static_cast<int>(static_cast<std::int64_t>(message.wparam));
        messages.dispatch(message);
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
