#include "kelo/timing/timer.h"

#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms_between(clock_type::time_point a, clock_type::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Records when each call starts and ends; the test waits on the count.
class call_log {
public:
    std::function<void()> callback(std::chrono::milliseconds work = 0ms)
    {
        return [this, work] {
            const auto begin = clock_type::now();
            if (work > 0ms)
                std::this_thread::sleep_for(work);  // a slow job, not the test waiting
            std::lock_guard<std::mutex> lock(mutex_);
            starts_.push_back(begin);
            ends_.push_back(clock_type::now());
            changed_.notify_all();
        };
    }

    bool wait_for_calls(std::size_t count, std::chrono::milliseconds deadline = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return starts_.size() >= count; });
    }

    std::vector<clock_type::time_point> starts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return starts_;
    }
    std::vector<clock_type::time_point> ends()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ends_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<clock_type::time_point> starts_;
    std::vector<clock_type::time_point> ends_;
};

// Loaded test machines run late, never early: the bounds below are wide
// above the interval and tight below it.
constexpr double early_slack_ms = 2.0;
constexpr double late_slack_ms = 80.0;

TEST(timer, the_first_call_comes_at_once)
{
    call_log calls;
    kelo::timer t(10000);
    t.set_callback(calls.callback());
    const auto started = clock_type::now();
    t.start_timer();
    ASSERT_TRUE(calls.wait_for_calls(1));
    EXPECT_LT(ms_between(started, calls.starts()[0]), late_slack_ms);
    t.stop_timer();
}

TEST(timer, calls_start_one_interval_apart)
{
    for (std::uint32_t interval : {50u, 200u}) {
        call_log calls;
        kelo::timer t(interval);
        t.set_callback(calls.callback());
        t.start_timer();
        ASSERT_TRUE(calls.wait_for_calls(4));
        t.stop_timer();
        const auto starts = calls.starts();
        for (std::size_t i = 1; i < 4; ++i) {
            const double gap = ms_between(starts[i - 1], starts[i]);
            EXPECT_GE(gap, interval - early_slack_ms) << interval << " call " << i;
            EXPECT_LE(gap, interval + late_slack_ms) << interval << " call " << i;
        }
    }
}

TEST(timer, a_slow_call_delays_the_next_only_when_it_overruns_the_interval)
{
    struct case_ {
        std::uint32_t interval;
        std::chrono::milliseconds work;
    };
    // 200 ms of work in 300: next start 300 after the last start (500 if the
    // interval counted from the end). 400 ms in 200: next start at once (200
    // later if it counted from the end). The margins leave loaded machines
    // half the difference.
    const case_ cases[] = {{300, 200ms}, {200, 400ms}};
    for (const auto& c : cases) {
        call_log calls;
        kelo::timer t(c.interval);
        t.set_callback(calls.callback(c.work));
        t.start_timer();
        ASSERT_TRUE(calls.wait_for_calls(3));
        t.stop_timer();
        const auto starts = calls.starts();
        const auto ends = calls.ends();
        for (std::size_t i = 1; i < 3; ++i) {
            const double gap = ms_between(starts[i - 1], starts[i]);
            const double idle = ms_between(ends[i - 1], starts[i]);
            if (c.work.count() < c.interval) {
                EXPECT_GE(gap, c.interval - early_slack_ms) << c.interval;
                EXPECT_LT(gap, c.interval + 100.0) << c.interval;
            } else {
                EXPECT_LT(idle, 100.0) << c.interval;
            }
        }
    }
}

TEST(timer, stop_wakes_a_waiting_timer_at_once)
{
    call_log calls;
    kelo::timer t(10000);
    t.set_callback(calls.callback());
    t.start_timer();
    ASSERT_TRUE(calls.wait_for_calls(1));
    const auto stopping = clock_type::now();
    t.stop_timer();
    EXPECT_LT(ms_between(stopping, clock_type::now()), 1000.0);
    EXPECT_FALSE(t.is_running());
    EXPECT_EQ(calls.starts().size(), 1u);
}

TEST(timer, a_stop_during_a_call_returns_after_the_call_and_calls_no_more)
{
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> call_done{false};
    kelo::timer t(10000);
    t.set_callback([&] {
        inside.store(true);
        std::lock_guard<std::mutex> wait_for_gate(gate);
        calls.fetch_add(1);
        call_done.store(true);
    });
    t.start_timer();
    while (!inside.load())
        std::this_thread::yield();
    bool done_when_stop_returned = false;
    std::thread stopper([&] {
        t.stop_timer();
        done_when_stop_returned = call_done.load();
    });
    closed.unlock();
    stopper.join();
    EXPECT_TRUE(done_when_stop_returned);
    EXPECT_EQ(calls.load(), 1);
}

TEST(timer, stopping_a_stopped_timer_and_destroying_an_unstarted_one_do_nothing)
{
    kelo::timer t(100);
    t.stop_timer();
    EXPECT_FALSE(t.is_running());
    { kelo::timer never_started(100); }
}

TEST(timer, a_second_start_logs_once_and_keeps_one_thread)
{
    kelo::test::log_capture capture;
    call_log calls;
    kelo::timer t(10000);
    t.set_callback(calls.callback());
    t.start_timer();
    t.start_timer();
    ASSERT_TRUE(calls.wait_for_calls(1));
    t.stop_timer();
    EXPECT_EQ(capture.count_containing("timer::start_timer() : thread already running, could not start timer."), 1);
    EXPECT_EQ(calls.starts().size(), 1u);
}

TEST(timer, settings_changed_while_running_apply_at_the_next_start)
{
    call_log first;
    call_log second;
    kelo::timer t(10000);
    t.set_callback(first.callback());
    t.start_timer();
    ASSERT_TRUE(first.wait_for_calls(1));
    t.set_callback(second.callback());
    t.stop_timer();
    EXPECT_TRUE(second.starts().empty());
    t.start_timer();
    ASSERT_TRUE(second.wait_for_calls(1));
    t.stop_timer();
    EXPECT_EQ(first.starts().size(), 1u);
}

class counting_timer : public kelo::timer {
public:
    counting_timer() : timer(10000) {}
    ~counting_timer() override { stop_timer(); }
    std::atomic<int> calls{0};

protected:
    void on_timer() override { calls.fetch_add(1); }
};

TEST(timer, without_a_callback_on_timer_is_called)
{
    counting_timer t;
    t.start_timer();
    kelo::test::wait_until([&] { return t.calls.load() > 0; });
    t.stop_timer();
    EXPECT_EQ(t.calls.load(), 1);
}

}  // namespace
