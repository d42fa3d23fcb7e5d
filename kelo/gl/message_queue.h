#pragma once

#include "kelo/gl/window_message.h"
#include "kelo/singleton.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kelo::gl {

// The main thread's window messages, fed from the platform's events. The
// frame loop peeks, gets and dispatches; any thread may post.
class message_queue : public singleton<message_queue> {
public:
    // Appends a message.
    void post(const window_message& message);
    // Appends wm_quit with the exit code: get() answers false when it comes.
    void post_quit(int exit_code);

    // Takes in pending platform events; true when a message waits. Leaves it queued.
    bool peek();
    // Takes the next message, waiting for one. False when it is wm_quit.
    bool get(window_message& message);
    // As get(), waiting at most timeout_ms; false also when none came.
    bool get(window_message& message, int timeout_ms);
    // Hands a message to the window procedure.
    void dispatch(const window_message& message);

    // Messages waiting, platform events not counted.
    std::size_t size() const;

private:
    friend class singleton<message_queue>;
    message_queue() = default;
    ~message_queue() = default;

    bool take(window_message& message);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<window_message> messages_;
};

}  // namespace kelo::gl
