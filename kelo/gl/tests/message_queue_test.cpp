/*
 * Checks the queue that feeds the main loop: posting order, the merging of mouse moves, taking in
 * platform events, and waiting. Messages enter by post() from any thread or from an event pump
 * that the queue calls, and leave through get(), which answers false for a quit. When there is a
 * pump, wait() blocks inside it and other threads end that wait through the wake function given
 * with it. Without one the queue waits by itself. Where two threads are involved, joins and
 * condition variables fix the order instead of sleeps.
 */
#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/tests/support/fake_window.h"
#include "kelo/gl/tests/support/input_recorder.h"
#include "kelo/system/win32_messages.h"
#include "kelo/tests/support/hang_guard.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelo {
namespace {

using kelo::gl::message_queue;
using kelo::gl::window_message;

class message_queue_test : public testing::Test {
protected:
    void SetUp() override
    {
        // The manager is reset too, because the last test lists a window in it and reads back the
        // state it keeps from a dispatch.
        gl::gl_window_manager::destroy_instance();
        message_queue::destroy_instance();
    }
    // Looked up each time, since one test replaces the queue in the middle of its loop.
    message_queue& queue() { return *message_queue::instance(); }
};

// Window 3 is also the handle of the fake window in the dispatch test, so the message finds its
// target there.
window_message message(std::uint32_t kind, std::uint64_t wparam = 0)
{
    window_message m;
    m.window = 3;
    m.message = kind;
    m.wparam = wparam;
    return m;
}

TEST_F(message_queue_test, messages_come_out_in_posting_order_and_quit_ends_the_loop)
{
    EXPECT_FALSE(queue().peek());
    queue().post(message(wm_keydown, 1));
    queue().post(message(wm_char, 2));
    queue().post_quit(3);
    EXPECT_TRUE(queue().peek());
    EXPECT_EQ(queue().size(), 3u);  // peeking leaves them queued

    window_message next;
    ASSERT_TRUE(queue().get(next));
    EXPECT_EQ(next.message, wm_keydown);
    ASSERT_TRUE(queue().get(next));
    EXPECT_EQ(next.message, wm_char);
    // A quit answers false but is still handed out, with the exit code 3 in wparam. It is also
    // taken off the queue, as the last peek shows.
    EXPECT_FALSE(queue().get(next));
    EXPECT_EQ(next.message, wm_quit);
    EXPECT_EQ(next.wparam, 3u);
    EXPECT_FALSE(queue().peek());
}

TEST_F(message_queue_test, a_move_right_behind_a_move_replaces_it_and_never_passes_another_message)
{
    const auto move = [](int x, std::uint64_t buttons = 0, gl::window_handle window = 3) {
        window_message m = message(wm_mousemove, buttons);
        m.window = window;
        m.lparam = make_lparam(x, 0);
        return m;
    };
    // The same kind of message for the same window, but with shift held. Merging it with the move
    // before it would lose the change of modifiers.
    window_message with_shift = move(8);
    with_shift.modifiers.shift = true;
    // Eleven messages go in and eight come out: 1 gives way to 2, 3 to 4, and 6 to 7. The button
    // press keeps 2 and 3 apart, shift keeps 5 and 8 apart, and the move to 6 belongs to window 4.
    for (const window_message& m :
         {move(1), move(2), message(wm_lbuttondown, mk_lbutton), move(3, mk_lbutton), move(4, mk_lbutton),
          message(wm_lbuttonup), message(wm_keydown, 'A'), move(5), with_shift, move(6, 0, 4), move(7, 0, 4)})
        queue().post(m);

    std::vector<std::string> got;
    window_message next;
    // Asks get() only while something is queued, so the loop ends with the last message and does
    // not wait for another.
    while (queue().size() > 0 && queue().get(next))
        got.push_back(std::to_string(next.message) + " " + std::to_string(signed_low_word(next.lparam)) + " w" +
                      std::to_string(next.window));
    const auto line = [](std::uint32_t kind, int x, int window = 3) {
        return std::to_string(kind) + " " + std::to_string(x) + " w" + std::to_string(window);
    };
    EXPECT_EQ(got, (std::vector<std::string>{line(wm_mousemove, 2), line(wm_lbuttondown, 0), line(wm_mousemove, 4),
                                             line(wm_lbuttonup, 0), line(wm_keydown, 0), line(wm_mousemove, 5),
                                             line(wm_mousemove, 8), line(wm_mousemove, 7, 4)}));
}

TEST_F(message_queue_test, platform_events_are_taken_in_once_the_queue_is_empty_and_a_frame_passed)
{
    // A platform whose every look finds a new move, as a fast mouse gives.
    int looks = 0;
    // The pump posts into the queue that is calling it, so the queue must not hold a lock of its
    // own that post() needs during the call.
    queue().set_event_pump([&](int) {
        ++looks;
        window_message m = message(wm_mousemove);
        m.lparam = make_lparam(looks, 0);
        queue().post(m);
        return true;
    });
    std::vector<std::string> passes;
    window_message next;
    // Pass 0 finds the queue empty, looks and gets move 1. Pass 1 finds it empty again but must
    // answer no, which gives the loop its frame, and only then may pass 2 look again. Six passes
    // therefore make three looks. If every peek looked, a fast mouse would keep the loop from ever
    // drawing.
    for (int pass = 0; pass < 6; ++pass) {
        if (!queue().peek()) {
            passes.push_back("frame");
            continue;
        }
        ASSERT_TRUE(queue().get(next));
        passes.push_back("move " + std::to_string(signed_low_word(next.lparam)));
    }
    EXPECT_EQ(passes, (std::vector<std::string>{"move 1", "frame", "move 2", "frame", "move 3", "frame"}));
    EXPECT_EQ(looks, 3);
}

TEST_F(message_queue_test, a_message_posted_from_another_thread_wakes_a_waiting_get)
{
    std::thread poster([this] { queue().post(message(wm_close)); });
    window_message next;
    // The limit of ten seconds turns a lost wake-up into a failed test instead of a hang.
    const bool got = queue().get(next, 10000);
    // Joined before the assertion, which may leave the function: destroying a thread that is still
    // joinable ends the program.
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(next.message, wm_close);
}

TEST_F(message_queue_test, get_with_a_timeout_gives_up_when_nothing_comes)
{
    window_message next;
    // A marker that get() must leave alone when it gives up, unlike a quit, which overwrites it.
    next.message = wm_paint;
    EXPECT_FALSE(queue().get(next, 1));
    EXPECT_EQ(next.message, wm_paint);  // untouched
}

// A platform whose wait for events lasts until its wake is called.
class blocking_platform {
public:
    // Zero only looks; any other value waits with no time limit. The lock is held from the count
    // until the wait gives it up, so a thread that sees the new count knows that the pump is
    // already waiting.
    bool pump(int wait_ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++pumps_;
        changed_.notify_all();
        // Waits on the flag and not on the bare notification, so neither a spurious wake-up nor a
        // wake given early is mistaken. The flag is cleared afterwards, so one wake ends one wait.
        if (wait_ms != 0)
            changed_.wait(lock, [this] { return woken_; });
        woken_ = false;
        return true;
    }
    void wake()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        ++wakes;
        changed_.notify_all();
    }
    // Until the queue has asked it for events that many times.
    void wait_for_pumps(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return pumps_ >= count; });
    }

    int wakes = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int pumps_ = 0;
    bool woken_ = false;
};

TEST_F(message_queue_test, a_post_or_a_wake_from_another_thread_ends_the_platforms_wait)
{
    struct case_ {
        const char* what;
        bool posts;
    };
    const case_ cases[] = {{"a post", true}, {"a wake", false}};
    for (const auto& c : cases) {
        // The old queue still holds functions that refer to the previous round's platform, which
        // is gone by now.
        message_queue::destroy_instance();
        blocking_platform platform;
        queue().set_event_pump([&](int wait_ms) { return platform.pump(wait_ms); }, [&] { platform.wake(); });
        const test::hang_guard guard(std::string("the platform's wait, ended by ") + c.what);
        std::thread other([&] {
            // Holds the other thread back until the platform has been asked, so the post or wake
            // falls within the wait and not before it.
            platform.wait_for_pumps(1);
            if (c.posts)
                queue().post(message(wm_close));
            else
                queue().wake();
        });
        // Has no limit of its own, so only the other thread can end it. A post must also have
        // called the platform's wake exactly once.
        queue().wait(-1);
        other.join();
        EXPECT_EQ(platform.wakes, 1) << c.what;
        EXPECT_EQ(queue().size(), c.posts ? 1u : 0u) << c.what;
    }
}

TEST_F(message_queue_test, a_wait_ends_before_it_asks_the_platform_for_a_message_queued_or_a_wake_given_before_it)
{
    int pumps = 0;
    queue().set_event_pump([&](int) {
        ++pumps;
        return true;
    });
    queue().post(message(wm_char));
    queue().wait(-1);
    EXPECT_EQ(pumps, 0) << "a message waits";
    window_message next;
    ASSERT_TRUE(queue().get(next));

    std::thread other([this] { queue().wake(); });
    // Joined first, so the wake is certain to come before the wait and the queue has to remember
    // it.
    other.join();
    queue().wait(-1);
    EXPECT_EQ(pumps, 0) << "woken before the wait";
    // Zero does not block. It reaches the platform this time, which shows that the remembered wake
    // was used up by the wait before.
    queue().wait(0);
    EXPECT_EQ(pumps, 1) << "a wake ends one wait, not the next";
}

TEST_F(message_queue_test, the_platforms_own_events_posted_during_its_wait_do_not_wake_it_again)
{
    int wakes = 0;
    queue().set_event_pump(
        [&](int) {
            // Posted by the waiting thread itself from inside the pump, which is about to return
            // anyway. The queue has to tell this from a post by another thread, which does need
            // the wake.
            queue().post(message(wm_keydown, 'A'));
            queue().post(message(wm_keyup, 'A'));
            return true;
        },
        [&] { ++wakes; });
    queue().wait(-1);
    EXPECT_EQ(queue().size(), 2u);
    EXPECT_EQ(wakes, 0);
}

TEST_F(message_queue_test, without_a_platform_a_wait_ends_at_a_post_from_another_thread_or_its_limit)
{
    // A pump that answers false means that there is no platform to wait in, so the queue falls
    // back on its own wait and must keep to the limit of one millisecond.
    queue().set_event_pump([](int) { return false; });
    queue().wait(1);
    EXPECT_EQ(queue().size(), 0u) << "nothing came within the limit";

    const test::hang_guard guard("a wait without a platform, ended by a post");
    // May post before or after the wait begins; the wait has to end either way.
    std::thread poster([this] { queue().post(message(wm_close)); });
    queue().wait(-1);
    poster.join();
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(message_queue_test, dispatch_hands_the_message_its_modifiers_and_pointer_to_the_window_procedure)
{
    test::fake_window window(3, 0, 0, 10, 10);
    test::input_recorder input;
    window_message press = message(wm_keydown, 'Q');
    press.modifiers.ctrl = true;
    // The negative y shows that a point above the desktop's origin keeps its sign on the way
    // through. The manager still holds modifiers and pointer after the dispatch, where handlers
    // can ask for them.
    press.pointer = {300, -20};
    queue().dispatch(press);
    EXPECT_EQ(input.take(), std::vector<std::string>{"keyboard_event 81 1"});
    EXPECT_TRUE(gl::gl_window_manager::instance()->get_message_modifiers().ctrl);
    EXPECT_EQ(gl::gl_window_manager::instance()->get_message_pointer(), (gl::message_point{300, -20}));
}

}  // namespace
}  // namespace kelo
