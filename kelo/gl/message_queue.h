#pragma once

#include "kelo/gl/window_message.h"
#include "kelo/singleton.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kelo::gl {

// The main thread's window messages, fed from the platform's events. The
// frame loop peeks, gets and dispatches; any thread may post.
//
// A mouse can report its moves faster than the loop takes messages (one a
// pass, each pass at least a millisecond): a move posted right behind
// another move of the same window, buttons and keys replaces it, as only the
// pointer's last place matters; a move never passes another message.
class message_queue : public singleton<message_queue> {
public:
    // Takes the platform's pending events into the queue, waiting up to
    // wait_ms for a first one; false when no platform event source runs.
    using event_pump = std::function<bool(int wait_ms)>;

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
    // Hands a message to the window procedure.
    void dispatch(const window_message& message);

    // Messages waiting, platform events not counted.
    std::size_t size() const;

    // Where platform events come from: the platform's pump unless replaced
    // (tests and benchmarks feed events of their own).
    void set_event_pump(event_pump pump);

private:
    friend class singleton<message_queue>;
    message_queue() = default;
    ~message_queue() = default;

    bool take(window_message& message);
    bool pump(int wait_ms);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<window_message> messages_;
    event_pump pump_;
    // The last peek took in events that are not all handled yet (main thread only).
    bool intake_pending_ = false;
};

}  // namespace kelo::gl
