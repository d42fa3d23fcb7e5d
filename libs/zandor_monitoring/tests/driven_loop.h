#pragma once

#include "kelo/gl/window_message.h"
#include "kelo/system/win32_messages.h"
#include "libs/zandor_monitoring/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kelo::test {

// The frame loop's messages and clock in a test's hands. Time moves only
// when the loop sleeps or rests, or the test moves it; messages arrive at the
// times the test sets, and a rest ends at the first of them. What the loop
// did is kept in order: "sleep N", "wait N" ("wait" with no limit),
// "dispatch M", and whatever the test's tick adds. A loop that never ends
// fails the test: past pass_limit passes, or at a rest nothing ends, a quit
// comes.
class driven_loop : public message_source, public frame_clock {
public:
    // Far more passes than any test's span takes.
    static constexpr int pass_limit = 100000;

    explicit driven_loop(std::uint64_t& now) : now_(now) {}

    bool peek() override
    {
        if (++passes_ == pass_limit) {
            ADD_FAILURE() << "the loop still runs after " << pass_limit << " passes";
            post(wm_quit);
        }
        arrive();
        return !queue_.empty();
    }
    bool get(gl::window_message& message) override
    {
        message = queue_.front();
        queue_.pop_front();
        return message.message != wm_quit;
    }
    void dispatch(const gl::window_message& message) override
    {
        journal.push_back("dispatch " + std::to_string(message.message));
        if (on_dispatch)
            on_dispatch(message);
    }
    void wait(std::uint32_t timeout_ms) override
    {
        journal.push_back(timeout_ms == rest_until_message ? "wait" : "wait " + std::to_string(timeout_ms));
        ++waits;
        arrive();
        if (!queue_.empty())
            return;
        constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t until = timeout_ms == rest_until_message ? never : now_ + timeout_ms;
        if (!arrivals_.empty())
            until = std::min(until, arrivals_.begin()->first);
        if (until == never) {
            ADD_FAILURE() << "a rest that nothing ends";
            post_at(now_, wm_quit);
            until = now_;
        }
        now_ = std::max(now_, until);
        arrive();
    }

    std::int64_t now_ms() override { return static_cast<std::int64_t>(now_); }
    void sleep_ms(std::uint32_t milliseconds) override
    {
        journal.push_back("sleep " + std::to_string(milliseconds));
        ++sleeps;
        now_ += milliseconds;
    }

    // The message arrives once the clock reaches the time.
    void post_at(std::uint64_t at, std::uint32_t kind, std::uint64_t wparam = 0)
    {
        gl::window_message message;
        message.message = kind;
        message.wparam = wparam;
        arrivals_.emplace(at, message);
    }
    void post(std::uint32_t kind, std::uint64_t wparam = 0) { post_at(now_, kind, wparam); }
    // Messages arrived and not yet taken.
    std::size_t waiting() const { return queue_.size(); }

    std::vector<std::string> journal;
    int waits = 0;
    int sleeps = 0;
    // What the window does with a message dispatched to it.
    std::function<void(const gl::window_message&)> on_dispatch;

private:
    void arrive()
    {
        while (!arrivals_.empty() && arrivals_.begin()->first <= now_) {
            queue_.push_back(arrivals_.begin()->second);
            arrivals_.erase(arrivals_.begin());
        }
    }

    std::uint64_t& now_;
    int passes_ = 0;
    std::multimap<std::uint64_t, gl::window_message> arrivals_;
    std::deque<gl::window_message> queue_;
};

}  // namespace kelo::test
