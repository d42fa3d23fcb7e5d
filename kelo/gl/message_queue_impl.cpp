/*
 * Queues window messages from any thread for the main thread and blocks that thread while there is
 * nothing to do. Platform events enter through pump(), which runs without the lock because the
 * pump itself calls post(). mutex_ guards the messages and the waiting and woken flags, while
 * intake_pending_ belongs to the main thread alone. Where no platform event source runs, waits
 * fall back on the posted_ condition variable.
 */
#include "kelo/gl/message_queue.h"

#include "kelo/gl/gl_platform.h"
#include "kelo/gl/gl_window_manager.h"
#include "kelo/system/win32_messages.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace kelo::gl {

namespace {

// How long one wait for platform events lasts before posts from other
// threads are looked at again.
constexpr int wait_slice_ms = 10;

// A move that may stand in for the one before it: nothing changed between
// them but the pointer's place.
bool replaces(const window_message& earlier, const window_message& later)
{
    // Moves to (10, 10) and then (12, 11) leave one message at (12, 11). With a click between them
    // the last queued message is no move, so both stay.
    return later.message == wm_mousemove && earlier.message == wm_mousemove && earlier.window == later.window &&
           earlier.wparam == later.wparam && earlier.modifiers.ctrl == later.modifiers.ctrl &&
           earlier.modifiers.alt == later.modifiers.alt && earlier.modifiers.shift == later.modifiers.shift;
}

}  // namespace

void message_queue::post(const window_message& message)
{
    bool wake_waiter = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!messages_.empty() && replaces(messages_.back(), message))
            messages_.back() = message;
        else
            messages_.push_back(message);
        // Decided under the same lock as the append: either wait() sees the message before it sets
        // waiting_, or this sees waiting_ and wakes the pump. Outside the lock a post could slip
        // between the two and leave the main thread asleep.
        wake_waiter = wait_needs_waking();
    }
    posted_.notify_all();
    if (wake_waiter)
        wake_pump();
}

void message_queue::wake()
{
    bool wake_waiter = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Kept until a wait consumes it, so several wakes before one wait count as one.
        woken_ = true;
        wake_waiter = wait_needs_waking();
    }
    posted_.notify_all();
    if (wake_waiter)
        wake_pump();
}

bool message_queue::wait_needs_waking() const
{
    return waiting_ && waiter_ != std::this_thread::get_id();
}

void message_queue::wake_pump()
{
    if (wake_)
        wake_();
    else
        platform::wake_events();
}

void message_queue::post_quit(int exit_code)
{
    window_message quit;
    quit.message = wm_quit;
    // Sign-extended through 64 bits, so an exit code of -1 becomes all ones and turns back into -1
    // when narrowed to int.
    quit.wparam = static_cast<std::uint64_t>(static_cast<std::int64_t>(exit_code));
    post(quit);
}

bool message_queue::peek()
{
    if (size() > 0)
        return true;
    // If an intake brings three messages, peek() is true until they are taken, then false once,
    // and only the call after that pumps again.
    if (std::exchange(intake_pending_, false))
        return false;
    pump(0);
    intake_pending_ = size() > 0;
    return intake_pending_;
}

bool message_queue::pump(int wait_ms)
{
    return pump_ ? pump_(wait_ms) : platform::pump_events(wait_ms);
}

// Both functions are read without the lock, so they have to be set before other threads post or
// wake.
void message_queue::set_event_pump(event_pump pump, event_wake wake)
{
    pump_ = std::move(pump);
    wake_ = std::move(wake);
}

bool message_queue::take(window_message& message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (messages_.empty())
        return false;
    message = messages_.front();
    messages_.pop_front();
    return true;
}

bool message_queue::get(window_message& message)
{
    for (;;) {
        // For wm_quit the message is still filled in, so the caller can read the exit code from
        // wparam.
        if (take(message))
            return message.message != wm_quit;
        // get() does not set waiting_, so a post from another thread does not wake the pump; the
        // short slice bounds how long such a message goes unnoticed.
        if (!pump(wait_slice_ms)) {
            std::unique_lock<std::mutex> lock(mutex_);
            posted_.wait_for(lock, std::chrono::milliseconds(wait_slice_ms), [this] { return !messages_.empty(); });
        }
    }
}

bool message_queue::get(window_message& message, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (take(message))
            return message.message != wm_quit;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        // Time left is cut to whole milliseconds, so a timeout of 0 or less looks at the queue
        // once and never pumps. A timeout of 25 waits in slices of at most 10, 10 and then the
        // remainder.
        if (left.count() <= 0)
            return false;
        const int slice = static_cast<int>(std::min<std::int64_t>(left.count(), wait_slice_ms));
        if (!pump(slice)) {
            std::unique_lock<std::mutex> lock(mutex_);
            posted_.wait_for(lock, std::chrono::milliseconds(slice), [this] { return !messages_.empty(); });
        }
    }
}

void message_queue::wait(int timeout_ms)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A wake that came earlier is used up here, and the call returns without pumping.
        if (std::exchange(woken_, false) || !messages_.empty())
            return;
        waiting_ = true;
        waiter_ = std::this_thread::get_id();
    }
    if (!pump(timeout_ms)) {
        // No platform: only a post or a wake can end it.
        std::unique_lock<std::mutex> lock(mutex_);
        const auto news = [this] { return woken_ || !messages_.empty(); };
        if (timeout_ms < 0)
            posted_.wait(lock, news);
        else
            posted_.wait_for(lock, std::chrono::milliseconds(timeout_ms), news);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = false;
        // Also clears a wake that came during the wait, so the caller must look for other threads'
        // news after wait() returns, not before.
        woken_ = false;
    }
    // Taken in as a peek's intake is: handled, it leaves the next peek to the frame.
    intake_pending_ = size() > 0;
}

void message_queue::dispatch(const window_message& message)
{
    if (gl_window_manager* manager = gl_window_manager::instance())
        manager->dispatch(message);
}

std::size_t message_queue::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
}

}  // namespace kelo::gl
