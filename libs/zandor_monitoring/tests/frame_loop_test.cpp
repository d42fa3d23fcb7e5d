#include "libs/zandor_monitoring/frame_loop.h"

#include "kelo/gl/message_queue.h"
#include "kelo/system/win32_messages.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using kelo::gl::window_message;

// What the loop did, in order: "sleep N", "tick", "dispatch M".
using journal = std::vector<std::string>;

class fake_messages : public kelo::message_source {
public:
    explicit fake_messages(journal& log) : log_(log) {}

    bool peek() override { return !queue.empty(); }
    bool get(window_message& message) override
    {
        message = queue.front();
        queue.pop_front();
        return message.message != kelo::wm_quit;
    }
    void dispatch(const window_message& message) override { log_.push_back("dispatch " + std::to_string(message.message)); }

    void post(std::uint32_t kind, std::uint64_t wparam = 0)
    {
        window_message message;
        message.message = kind;
        message.wparam = wparam;
        queue.push_back(message);
    }

    std::deque<window_message> queue;

private:
    journal& log_;
};

// Time moves only when the loop sleeps or a tick says it took a while.
class fake_clock : public kelo::frame_clock {
public:
    explicit fake_clock(journal& log) : log_(log) {}

    std::int64_t now_ms() override { return now; }
    void sleep_ms(std::uint32_t ms) override
    {
        log_.push_back("sleep " + std::to_string(ms));
        now += ms;
    }

    std::int64_t now = 1000;

private:
    journal& log_;
};

TEST(frame_loop, a_tick_sleeps_out_the_rest_of_its_16_ms)
{
    struct case_ {
        std::uint32_t elapsed;
        std::uint32_t sleep;
    };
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
    for (const auto& c : cases) {
        journal log;
        fake_messages messages(log);
        fake_clock clock(log);
        int ticks = 0;
        kelo::run_frame_loop(messages, clock, [&] {
            log.push_back("tick");
            clock.now += c.tick_ms;
            if (++ticks == 1)
                messages.post(kelo::wm_quit);
        });
        const journal expected = {"sleep 1", "tick", c.sleep_after, "sleep 1"};
        EXPECT_EQ(log, expected) << c.tick_ms;
    }
}

TEST(frame_loop, waiting_messages_go_one_per_pass_and_no_tick_runs_until_they_are_done)
{
    journal log;
    fake_messages messages(log);
    fake_clock clock(log);
    messages.post(kelo::wm_keydown);
    messages.post(kelo::wm_char);
    messages.post(kelo::wm_keyup);
    int ticks = 0;
    const int code = kelo::run_frame_loop(messages, clock, [&] {
        log.push_back("tick");
        if (++ticks == 2)
            messages.post(kelo::wm_quit, 7);
    });

    const journal expected = {
        "sleep 1", "dispatch " + std::to_string(kelo::wm_keydown),
        "sleep 1", "dispatch " + std::to_string(kelo::wm_char),
        "sleep 1", "dispatch " + std::to_string(kelo::wm_keyup),
        "sleep 1", "tick", "sleep 15",
        "sleep 1", "tick", "sleep 15",
        "sleep 1",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(messages.queue.empty());
}

TEST(frame_loop, the_quit_message_ends_the_loop_without_a_dispatch_or_tick)
{
    journal log;
    fake_messages messages(log);
    fake_clock clock(log);
    messages.post(kelo::wm_quit, 0);
    messages.post(kelo::wm_char);
    EXPECT_EQ(kelo::run_frame_loop(messages, clock, [&] { log.push_back("tick"); }), 0);
    EXPECT_EQ(log, journal{"sleep 1"});
    EXPECT_EQ(messages.queue.size(), 1u);
}

// The window messages of the rendering layer's queue, counting the moves handled.
class counted_queue_source : public kelo::queue_message_source {
public:
    void dispatch(const window_message& message) override
    {
        if (message.message == kelo::wm_mousemove) {
            ++moves;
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
    std::int64_t now_ms() override { return now; }
    void sleep_ms(std::uint32_t ms) override { now += ms; }

    std::int64_t now = 0;
};

TEST(frame_loop, a_mouse_moving_at_1000_hz_still_leaves_at_least_30_frames_a_second)
{
    kelo::gl::message_queue::destroy_instance();
    kelo::gl::message_queue& queue = *kelo::gl::message_queue::instance();
    sleep_clock clock;
    // The mouse reports a move every millisecond; the queue reads them
    // whenever it takes in platform events. After 3 s the program is asked
    // to quit, frames or not.
    int made = 0;
    queue.set_event_pump([&](int) {
        for (; made < clock.now && made < 3000; ++made) {
            window_message move;
            move.message = kelo::wm_mousemove;
            move.lparam = kelo::make_lparam(made, 0);
            queue.post(move);
        }
        if (clock.now >= 3000)
            queue.post_quit(0);
        return true;
    });
    counted_queue_source messages;
    int ticks = 0;
    EXPECT_EQ(kelo::run_frame_loop(messages, clock, [&] { ++ticks; }), 0);
    kelo::gl::message_queue::destroy_instance();

    EXPECT_GE(ticks, 3 * 30);
    // Every move counted: the pointer's last place was handled.
    EXPECT_EQ(messages.last_x, 2999);
    EXPECT_GT(messages.moves, 0);
}

}  // namespace
