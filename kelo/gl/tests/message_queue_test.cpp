#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/tests/support/fake_window.h"
#include "kelo/gl/tests/support/input_recorder.h"
#include "kelo/system/win32_messages.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kelo;
using kelo::gl::message_queue;
using kelo::gl::window_message;

class message_queue_test : public testing::Test {
protected:
    void SetUp() override
    {
        gl::gl_window_manager::destroy_instance();
        message_queue::destroy_instance();
    }
    message_queue& queue() { return *message_queue::instance(); }
};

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
    EXPECT_FALSE(queue().get(next));
    EXPECT_EQ(next.message, wm_quit);
    EXPECT_EQ(next.wparam, 3u);
    EXPECT_FALSE(queue().peek());
}

TEST_F(message_queue_test, a_message_posted_from_another_thread_wakes_a_waiting_get)
{
    std::thread poster([this] { queue().post(message(wm_close)); });
    window_message next;
    const bool got = queue().get(next, 10000);
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(next.message, wm_close);
}

TEST_F(message_queue_test, get_with_a_timeout_gives_up_when_nothing_comes)
{
    window_message next;
    next.message = wm_paint;
    EXPECT_FALSE(queue().get(next, 1));
    EXPECT_EQ(next.message, wm_paint);  // untouched
}

TEST_F(message_queue_test, dispatch_hands_the_message_and_its_modifiers_to_the_window_procedure)
{
    test::fake_window window(3, 0, 0, 10, 10);
    test::input_recorder input;
    window_message press = message(wm_keydown, 'Q');
    press.modifiers.ctrl = true;
    queue().dispatch(press);
    EXPECT_EQ(input.take(), std::vector<std::string>{"keyboard_event 81 1"});
    EXPECT_TRUE(gl::gl_window_manager::instance()->get_message_modifiers().ctrl);
}

}  // namespace
