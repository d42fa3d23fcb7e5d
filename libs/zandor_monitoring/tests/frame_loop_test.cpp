/*
 * Runs run_frame_loop against a simulated clock and checks the order of its sleeps, dispatches,
 * ticks and waits. In most tests one driven_loop stands in for both the message source and the
 * clock; its sleeps advance the test's own time variable, and the tick lambdas write into the same
 * journal as the loop, so one list shows the whole sequence. Every test that runs the loop also
 * arranges a quit message, because that is what makes the call return. The last test uses the real
 * message queue instead, with a clock that only sleeping moves.
 */
#include "libs/zandor_monitoring/frame_loop.h"

#include "kelo/gl/message_queue.h"
#include "kelo/system/win32_messages.h"
#include "libs/zandor_monitoring/tests/driven_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using kelo::gl::window_message;

using kelo::test::driven_loop;
using journal = std::vector<std::string>;

// The loop's time, as the fakes start it.
struct driven_time {
    // Starts at 1000, so after the first 1 ms sleep a tick reads 1001.
    std::uint64_t now = 1000;
};

TEST(frame_loop, a_tick_sleeps_out_the_rest_of_its_16_ms)
{
    struct case_ {
        std::uint32_t elapsed;
        std::uint32_t sleep;
    };
    // From 17 up a plain unsigned 16 - elapsed would wrap: 17 would give 0xFFFFFFFF and 0xFFFFFFFF
    // would give 17, so both must come out as 0.
    const case_ cases[] = {{0, 16}, {1, 15}, {15, 1}, {16, 0}, {17, 0}, {40, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(kelo::frame_sleep_ms(c.elapsed), c.sleep) << c.elapsed;
}

TEST(frame_loop, the_one_ms_sleep_counts_in_the_budget_of_a_tick)
{
    struct case_ {
        std::int64_t tick_ms;
        const char* sleep_after;
    };
    // With the 1 ms sleep, a tick of 14 ms ends 15 ms into the pass.
    const case_ cases[] = {{0, "sleep 15"}, {14, "sleep 1"}, {15, "sleep 0"}, {39, "sleep 0"}};
    // The budget runs from the start of the pass: a tick of 14 ms ends at 1 + 14 = 15, leaving 1,
    // while one of 39 ms has overrun and leaves 0. A sleep of 0 is still asked for and journalled.
    for (const auto& c : cases) {
        driven_time time;
        driven_loop loop(time.now);
        int ticks = 0;
        kelo::run_frame_loop(loop, loop, [&] {
            loop.journal.push_back("tick");
            time.now += static_cast<std::uint64_t>(c.tick_ms);
            // The quit is posted from inside the tick, yet the tick's remaining sleep comes first;
            // the quit is read only after the next pass's 1 ms sleep.
            if (++ticks == 1)
                loop.post(kelo::wm_quit);
            return 0u;
        });
        const journal expected = {"sleep 1", "tick", c.sleep_after, "sleep 1"};
        EXPECT_EQ(loop.journal, expected) << c.tick_ms;
    }
}

TEST(frame_loop, waiting_messages_go_one_per_pass_and_no_tick_runs_until_they_are_done)
{
    driven_time time;
    driven_loop loop(time.now);
    loop.post(kelo::wm_keydown);
    loop.post(kelo::wm_char);
    loop.post(kelo::wm_keyup);
    int ticks = 0;
    const int code = kelo::run_frame_loop(loop, loop, [&] {
        loop.journal.push_back("tick");
        if (++ticks == 2)
            loop.post(kelo::wm_quit, 7);
        return 0u;
    });

    // A pass that dispatches costs just its 1 ms sleep. The 15 ms remainder follows ticks alone,
    // so a backlog of input drains at one message per millisecond.
    const journal expected = {
        "sleep 1", "dispatch " + std::to_string(kelo::wm_keydown),
        "sleep 1", "dispatch " + std::to_string(kelo::wm_char),
        "sleep 1", "dispatch " + std::to_string(kelo::wm_keyup),
        "sleep 1", "tick", "sleep 15",
        "sleep 1", "tick", "sleep 15",
        "sleep 1",
    };
    EXPECT_EQ(loop.journal, expected);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(loop.waiting(), 0u);
}

TEST(frame_loop, a_size_message_is_laid_out_by_a_tick_before_the_message_behind_it)
{
    driven_time time;
    driven_loop loop(time.now);
    loop.post(kelo::wm_size);
    loop.post(kelo::wm_lbuttondown);
    loop.post(kelo::wm_size);
    int ticks = 0;
    const int code = kelo::run_frame_loop(loop, loop, [&] {
        loop.journal.push_back("tick");
        if (++ticks == 2)
            loop.post(kelo::wm_quit, 7);
        return 0u;
    });

    // The last size has nothing behind it: the pass after it ticks anyway.
    const journal expected = {
        "sleep 1", "dispatch " + std::to_string(kelo::wm_size), "tick",
        "sleep 1", "dispatch " + std::to_string(kelo::wm_lbuttondown),
        "sleep 1", "dispatch " + std::to_string(kelo::wm_size),
        "sleep 1", "tick", "sleep 15",
        "sleep 1",
    };
    EXPECT_EQ(loop.journal, expected);
    EXPECT_EQ(code, 7);
}

TEST(frame_loop, the_quit_message_ends_the_loop_without_a_dispatch_or_tick)
{
    driven_time time;
    driven_loop loop(time.now);
    loop.post(kelo::wm_quit, 0);
    loop.post(kelo::wm_char);
    const auto tick = [&] {
        loop.journal.push_back("tick");
        return 0u;
    };
    // The return value is the quit message's own code, here 0; other tests post 7 to tell it from
    // a default.
    EXPECT_EQ(kelo::run_frame_loop(loop, loop, tick), 0);
    EXPECT_EQ(loop.journal, journal{"sleep 1"});
    // The character posted behind the quit stays in the queue, which shows that the loop stops
    // reading at once.
    EXPECT_EQ(loop.waiting(), 1u);
}

TEST(frame_loop, a_tick_rests_in_one_wait_only_when_nothing_is_due_within_its_frame)
{
    struct case_ {
        std::uint32_t rest_ms;
        const char* after_tick;
    };
    // The tick ends 1 ms into its pass: 15 ms of the budget are left.
    const case_ cases[] = {{0, "sleep 15"},   {10, "sleep 15"}, {15, "sleep 15"},
                           {16, "wait 16"},   {500, "wait 500"}, {kelo::rest_until_message, "wait"}};
    for (const auto& c : cases) {
        driven_time time;
        driven_loop loop(time.now);
        // Whatever the rest, the quit comes at 1600.
        loop.post_at(1600, kelo::wm_quit);
        // Only the first tick asks for the rest under test. Later ones return 0, so the loop keeps
        // ordinary frames until the quit and the count of waits can be at most 1.
        bool first = true;
        kelo::run_frame_loop(loop, loop, [&] {
            loop.journal.push_back("tick");
            return std::exchange(first, false) ? c.rest_ms : 0u;
        });
        // Guards the index below: entries 0 and 1 are the pass's sleep and the tick, entry 2 is
        // what followed the tick.
        ASSERT_GE(loop.journal.size(), 3u) << c.rest_ms;
        EXPECT_EQ(loop.journal[2], c.after_tick) << c.rest_ms;
        EXPECT_EQ(loop.waits, c.rest_ms > 15 ? 1 : 0) << c.rest_ms;
    }
}

TEST(frame_loop, a_rest_ends_when_the_next_tick_is_due_and_that_tick_runs_then)
{
    driven_time time;
    driven_loop loop(time.now);
    int ticks = 0;
    kelo::run_frame_loop(loop, loop, [&] {
        loop.journal.push_back("tick at " + std::to_string(time.now));
        if (++ticks == 3)
            loop.post(kelo::wm_quit);
        // A caret's turn every 500 ms on this clock.
        return static_cast<std::uint32_t>(500 - time.now % 500);
    });
    // The third wait finds the quit already posted and ends at once, 1 ms into its pass, hence the
    // 15 ms sleep after it.
    const journal expected = {"sleep 1", "tick at 1001", "wait 499", "sleep 1", "tick at 1501", "wait 499",
                              "sleep 1", "tick at 2001", "wait 499", "sleep 15", "sleep 1"};
    EXPECT_EQ(loop.journal, expected);
}

TEST(frame_loop, a_message_ends_a_rest_at_once_and_the_next_tick_still_keeps_the_frame_budget)
{
    struct case_ {
        std::uint64_t arrives;
        journal expected;
    };
    const std::string key = "dispatch " + std::to_string(kelo::wm_keydown);
    // Traced for 1004: the budget runs out at 1004 + 12 = 1016, the key is dispatched at 1017 and
    // the tick comes at 1018. For 9000 the budget is long spent, so the key goes at 9001 and the
    // tick at 9002.
    const case_ cases[] = {
        // 4 ms into the pass: the pass sleeps out its budget before the message.
        {1004, {"sleep 1", "tick at 1001", "wait", "sleep 12", "sleep 1", key, "sleep 1", "tick at 1018"}},
        // Long after: handled at once.
        {9000, {"sleep 1", "tick at 1001", "wait", "sleep 1", key, "sleep 1", "tick at 9002"}},
    };
    for (const auto& c : cases) {
        driven_time time;
        driven_loop loop(time.now);
        loop.post_at(c.arrives, kelo::wm_keydown);
        int ticks = 0;
        kelo::run_frame_loop(loop, loop, [&] {
            loop.journal.push_back("tick at " + std::to_string(time.now));
            if (++ticks == 2)
                loop.post(kelo::wm_quit);
            return kelo::rest_until_message;
        });
        ASSERT_GE(loop.journal.size(), c.expected.size()) << c.arrives;
        // Compares only the opening entries, since what follows the second tick is just the way to
        // the quit.
        EXPECT_EQ(journal(loop.journal.begin(), loop.journal.begin() + static_cast<std::ptrdiff_t>(c.expected.size())),
                  c.expected)
            << c.arrives;
    }
}

// The window messages of the rendering layer's queue, counting the moves handled.
class counted_queue_source : public kelo::queue_message_source {
public:
    void dispatch(const window_message& message) override
    {
        if (message.message == kelo::wm_mousemove) {
            ++moves;
            // Each move carries its sequence number as x, so the last value tells which move was
            // handled last.
            last_x = kelo::signed_low_word(message.lparam);
        }
        queue_message_source::dispatch(message);
    }

    int moves = 0;
    int last_x = -1;
};

// A clock that moves only when the loop sleeps.
class sleep_clock : public kelo::frame_clock {
public:
    // Dispatches and ticks take no time on this clock, so the frame count depends on the loop's
    // sleeps alone.
    std::int64_t now_ms() override { return now; }
    void sleep_ms(std::uint32_t ms) override { now += ms; }

    std::int64_t now = 0;
};

TEST(frame_loop, a_mouse_moving_at_1000_hz_still_leaves_at_least_30_frames_a_second)
{
    // Starts from a new queue, so that no message or pump left by earlier use of the instance can
    // enter the count.
    kelo::gl::message_queue::destroy_instance();
    kelo::gl::message_queue& queue = *kelo::gl::message_queue::instance();
    sleep_clock clock;
    // The mouse reports a move every millisecond; the queue reads them
    // whenever it takes in platform events. After 3 s the program is asked
    // to quit, frames or not.
    int made = 0;
    queue.set_event_pump([&](int) {
        // Catches up with the clock: after a 15 ms sleep it posts the 15 moves that fell due
        // meanwhile. A move arrives per millisecond and a pass takes at least one, so a loop that
        // handled them singly before ticking could starve its frames.
        for (; made < clock.now && made < 3000; ++made) {
            window_message move;
            move.message = kelo::wm_mousemove;
            move.lparam = kelo::make_lparam(made, 0);
            queue.post(move);
        }
        // Comes after the moves, so that the last one, 2999, is posted ahead of the quit.
        if (clock.now >= 3000)
            queue.post_quit(0);
        return true;
    });
    counted_queue_source messages;
    int ticks = 0;
    const auto tick = [&] {
        ++ticks;
        return 0u;
    };
    EXPECT_EQ(kelo::run_frame_loop(messages, clock, tick), 0);
    // The pump holds references to this test's locals, so the queue must go before they do.
    kelo::gl::message_queue::destroy_instance();

    EXPECT_GE(ticks, 3 * 30);
    // Every move counted: the pointer's last place was handled.
    EXPECT_EQ(messages.last_x, 2999);
    EXPECT_GT(messages.moves, 0);
}

}  // namespace
