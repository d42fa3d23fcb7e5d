#include "kelo/timing/timer.h"

#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/test_timer_clock.h"
#include "kelo/tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using kelo::test::test_timer_clock;
using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using ms_list = std::vector<long long>;

// Records the clock's time when each call starts; the test waits on
// the count. A call may take time on the clock, as a slow job would.
class call_log {
public:
    explicit call_log(test_timer_clock& clock) : clock_(clock), test_clock_(&clock) {}
    explicit call_log(kelo::timer_clock& clock) : clock_(clock) {}

    // The nth call takes work[n] on the clock; calls past the list take none.
    std::function<void()> callback(std::vector<std::chrono::milliseconds> work = {})
    {
        return [this, work] {
            const auto begin = clock_.now();
            const std::size_t call = count();
            if (call < work.size() && test_clock_)
                test_clock_->advance(work[call]);
            std::lock_guard<std::mutex> lock(mutex_);
            starts_.push_back(begin);
            changed_.notify_all();
        };
    }

    bool wait_for_calls(std::size_t count, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return starts_.size() >= count; });
    }

    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return starts_.size();
    }
    std::vector<kelo::timer_clock::time_point> starts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return starts_;
    }

private:
    kelo::timer_clock& clock_;
    test_timer_clock* test_clock_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<kelo::timer_clock::time_point> starts_;
};

ms_list in_ms(const std::vector<kelo::timer_clock::time_point>& times)
{
    ms_list out;
    for (const auto& t : times)
        out.push_back(test_timer_clock::ms(t));
    return out;
}

// A started timer on a clock the test moves, its calls logged; the nth call
// takes work[n] on the clock.
struct clocked_timer {
    explicit clocked_timer(std::uint32_t interval, std::vector<std::chrono::milliseconds> work = {})
        : t(interval, clock)
    {
        t.set_callback(calls.callback(std::move(work)));
        t.start_timer();
    }

    // Lets the timer make `count` calls in all, moving the clock to each
    // deadline it waits for, then stops it.
    void run_calls(std::size_t count)
    {
        for (std::size_t waits = 1;; ++waits) {
            ASSERT_TRUE(clock.wait_for_waits(waits)) << "the timer stopped waiting after " << calls.count() << " calls";
            if (calls.count() >= count)
                break;
            clock.advance_to(clock.deadlines().back());
        }
        t.stop_timer();
    }

    test_timer_clock clock;
    call_log calls{clock};
    kelo::timer t;
};

TEST(timer, the_first_call_comes_at_once)
{
    // The clock never moves: a first call that waited for anything never comes.
    clocked_timer timed(10000);
    ASSERT_TRUE(timed.calls.wait_for_calls(1));
    timed.t.stop_timer();
    EXPECT_EQ(in_ms(timed.calls.starts()), ms_list{0});
}

TEST(timer, calls_start_one_interval_apart)
{
    for (std::uint32_t interval : {50u, 200u}) {
        clocked_timer timed(interval);
        timed.run_calls(4);
        const long long i = interval;
        EXPECT_EQ(in_ms(timed.calls.starts()), (ms_list{0, i, 2 * i, 3 * i})) << interval;
        EXPECT_EQ(in_ms(timed.clock.deadlines()), (ms_list{i, 2 * i, 3 * i, 4 * i})) << interval;
    }
}

TEST(timer, a_wake_up_calls_only_past_the_deadline_and_the_next_interval_counts_from_that_call)
{
    // A 50 ms timer woken when the clock has moved on by `step` after its
    // first call, then left to wait again.
    struct case_ {
        std::chrono::milliseconds step;
        ms_list starts;
        ms_list deadlines;
    };
    const case_ cases[] = {
        // Early: no call, and the same deadline again.
        {49ms, {0}, {50, 50}},
        {50ms, {0, 50}, {50, 100}},
        // A busy machine wakes it 100 ms late: the call comes then, and the
        // next one interval after it.
        {150ms, {0, 150}, {50, 200}},
    };
    for (const auto& c : cases) {
        clocked_timer timed(50);
        ASSERT_TRUE(timed.clock.wait_for_waits(1));
        timed.clock.advance(c.step);
        ASSERT_TRUE(timed.clock.wait_for_waits(2));
        timed.t.stop_timer();
        EXPECT_EQ(in_ms(timed.calls.starts()), c.starts) << c.step.count();
        EXPECT_EQ(in_ms(timed.clock.deadlines()), c.deadlines) << c.step.count();
    }
}

TEST(timer, a_slow_call_delays_the_next_only_when_it_overruns_the_interval)
{
    struct case_ {
        std::uint32_t interval;
        std::vector<std::chrono::milliseconds> work;
        ms_list starts;
        ms_list deadlines;
    };
    const case_ cases[] = {
        // 200 ms of work in 300: the next start 300 after the last start,
        // not 300 after its end.
        {300, {200ms, 200ms, 200ms}, {0, 300, 600}, {300, 600, 900}},
        // 400 ms of work in 200: the next call at once when the last
        // returns, without a wait; the first quick call is followed by one.
        {200, {400ms, 400ms}, {0, 400, 800}, {1000}},
    };
    for (const auto& c : cases) {
        clocked_timer timed(c.interval, c.work);
        timed.run_calls(3);
        EXPECT_EQ(in_ms(timed.calls.starts()), c.starts) << c.interval;
        EXPECT_EQ(in_ms(timed.clock.deadlines()), c.deadlines) << c.interval;
    }
}

TEST(timer, calls_on_the_steady_clock_come_no_sooner_than_their_intervals)
{
    // Only lower bounds: a busy machine makes calls late, never early.
    call_log calls(kelo::timer_clock::system());
    kelo::timer t(50);
    t.set_callback(calls.callback());
    const auto started = kelo::timer_clock::system().now();
    t.start_timer();
    ASSERT_TRUE(calls.wait_for_calls(4));
    t.stop_timer();
    const auto starts = calls.starts();
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - started, std::chrono::milliseconds(50 * i)) << "call " << i;
}

TEST(timer, stop_wakes_a_waiting_timer_at_once)
{
    // The clock never reaches the deadline: only the stop can end the wait.
    clocked_timer timed(10000);
    ASSERT_TRUE(timed.clock.wait_for_waits(1));
    auto stopping = std::async(std::launch::async, [&] { timed.t.stop_timer(); });
    const bool stopped = stopping.wait_for(10s) == std::future_status::ready;
    if (!stopped)
        timed.clock.advance(10000ms);  // lets the timer end so the test can
    stopping.get();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(timed.t.is_running());
    EXPECT_EQ(timed.calls.count(), 1u);
}

TEST(timer, a_stop_during_a_call_returns_after_the_call_and_calls_no_more)
{
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> call_done{false};
    test_timer_clock clock;
    kelo::timer t(10000, clock);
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
    clocked_timer timed(10000);
    timed.t.start_timer();
    ASSERT_TRUE(timed.calls.wait_for_calls(1));
    timed.t.stop_timer();
    EXPECT_EQ(capture.count_containing("timer::start_timer() : thread already running, could not start timer."), 1);
    EXPECT_EQ(timed.calls.starts().size(), 1u);
}

TEST(timer, settings_changed_while_running_apply_at_the_next_start)
{
    test_timer_clock clock;
    call_log first(clock);
    call_log second(clock);
    kelo::timer t(10000, clock);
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
    explicit counting_timer(kelo::timer_clock& clock) : timer(10000, clock) {}
    ~counting_timer() override { stop_timer(); }
    std::atomic<int> calls{0};

protected:
    void on_timer() override { calls.fetch_add(1); }
};

TEST(timer, without_a_callback_on_timer_is_called)
{
    test_timer_clock clock;
    counting_timer t(clock);
    t.start_timer();
    kelo::test::wait_until([&] { return t.calls.load() > 0; });
    t.stop_timer();
    EXPECT_EQ(t.calls.load(), 1);
}

}  // namespace
