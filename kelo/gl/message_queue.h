#pragma once

#include "kelo/gl/window_message.h"
#include "kelo/singleton.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kelo::gl {

// The main thread's window messages, fed from the platform's events. The
// frame loop peeks, gets and dispatches, and rests in wait() when it has
// nothing to do; any thread may post, or wake it with news of its own.
//
// A mouse can report its moves faster than the loop takes messages (one a
// pass, each pass at least a millisecond): a move posted right behind
// another move of the same window, buttons and keys replaces it, as only the
// pointer's last place matters; a move never passes another message.
class message_queue : public singleton<message_queue> {
public:
    // Takes the platform's pending events into the queue, waiting up to
    // wait_ms for a first one (a negative wait: no limit); false when no
    // platform event source runs.
    using event_pump = std::function<bool(int wait_ms)>;
    // Ends the pump's wait at once; called from any thread.
    using event_wake = std::function<void()>;

    // Appends a message, or replaces the move it follows (above).
    void post(const window_message& message);
    // Appends wm_quit with the exit code: get() answers false when it comes.
    void post_quit(int exit_code);

    // True when a message waits; it stays queued. An empty queue takes in
    // the platform's pending events, but not twice in a row: once the
    // messages of one intake are handled, the next peek answers false, so
    // the loop gets its frame even while input keeps arriving.
    bool peek();
    // Takes the next message, waiting for one. False when it is wm_quit.
    bool get(window_message& message);
    // As get(), waiting at most timeout_ms; false also when none came.
    bool get(window_message& message, int timeout_ms);
    // Main thread: returns once a message waits, a platform event came in,
    // wake() was called (since the last wait), or timeout_ms passed (a
    // negative timeout: no limit). The platform's events that came are
    // queued as messages.
    void wait(int timeout_ms);
    // Ends the main thread's wait, or the next one if none is under way:
    // another thread has news for the main thread that is no message.
    void wake();
    // Hands a message to the window procedure.
    void dispatch(const window_message& message);

    // Messages waiting, platform events not counted.
    std::size_t size() const;

    // Where platform events come from: the platform's pump and its wake
    // unless replaced (tests and benchmarks feed events of their own).
    void set_event_pump(event_pump pump, event_wake wake = {});

private:
    friend class singleton<message_queue>;
    message_queue() = default;
    ~message_queue() = default;

    bool take(window_message& message);
    bool pump(int wait_ms);
    // Under the lock: whether a post or a wake from this thread must end a
    // wait of the pump's.
    bool wait_needs_waking() const;
    void wake_pump();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<window_message> messages_;
    event_pump pump_;
    event_wake wake_;
    // The last peek took in events that are not all handled yet (main thread only).
    bool intake_pending_ = false;
    // A wait is under way on that thread; the pump posts its own events
    // from it and needs no waking for them.
    bool waiting_ = false;
    std::thread::id waiter_;
    // wake() was called since the last wait began.
    bool woken_ = false;
};

}  // namespace kelo::gl
