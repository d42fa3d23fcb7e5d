/*
 * Checks the path of a window message from the window manager through a window to the toolkit's
 * input calls. A fake window stands in for the real one and an input_recorder writes down each
 * toolkit call as a line of text, which the tests compare. Some tests call the window directly,
 * others go through dispatch(), where the target is found by its handle, modifiers are carried
 * along and exceptions are caught. Window, recorder and message queue meet through process-wide
 * singletons, so every test starts by destroying the manager and the queue.
 */
#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/tests/support/fake_window.h"
#include "kelo/gl/tests/support/input_recorder.h"
#include "kelo/outside_text.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/system/win32_messages.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelo {
namespace {

using kelo::gl::gl_window_manager;
using kelo::gl::message_modifiers;
using kelo::gl::message_queue;
using kelo::gl::window_message;
using kelo::test::fake_window;
using kelo::test::input_recorder;
using strings = std::vector<std::string>;

constexpr gl::window_handle handle = 7;
constexpr message_modifiers none{};
constexpr message_modifiers ctrl_shift_alt{true, true, true};

class window_procedure : public testing::Test {
protected:
    void SetUp() override
    {
        // Both singletons go first, so that the window is listed in a new manager and no
        // blocked-keys state or queued quit remains from an earlier test.
        gl_window_manager::destroy_instance();
        message_queue::destroy_instance();
        window_ = std::make_unique<fake_window>(handle, 100, 50, 640, 480);
        input_ = std::make_unique<input_recorder>();
    }
    void TearDown() override
    {
        // Reverse order of creation, so the recorder never outlives the window it was set up
        // after.
        input_.reset();
        window_.reset();
    }

    // Takes the full way through dispatch(), with a choice of target and modifiers. handled()
    // below skips the manager and returns the window's own answer.
    std::int64_t send(std::uint32_t message, std::uint64_t wparam = 0, std::uint64_t lparam = 0,
                      message_modifiers modifiers = none, gl::window_handle target = handle)
    {
        window_message m;
        m.window = target;
        m.message = message;
        m.wparam = wparam;
        m.lparam = lparam;
        m.modifiers = modifiers;
        return gl_window_manager::instance()->dispatch(m);
    }

    bool handled(std::uint32_t message, std::uint64_t wparam = 0, std::uint64_t lparam = 0)
    {
        return window_->window_event(message, wparam, lparam);
    }

    std::unique_ptr<fake_window> window_;
    std::unique_ptr<input_recorder> input_;
};

TEST_F(window_procedure, messages_reach_the_toolkit_as_the_table_says)
{
    struct case_ {
        std::uint32_t message;
        std::uint64_t wparam;
        std::uint64_t lparam;
        // False means that the window leaves the message to others. True with no calls means that
        // it takes the message and passes nothing to the toolkit.
        bool handled;
        strings calls;
    };
    // Mouse lines read x, y, button, state. Buttons are 0 left, 1 middle and 2 right, and a drag
    // has -1 for both. For the wheel, desktop point 130, 90 minus the window's corner 100, 50
    // gives 30, 40. The wheel's state is 5 for a positive turn and 6 for a negative one, and -240
    // still makes a single call. For characters, 0x1E9 keeps its low byte 0xE9, which is 233.
    const case_ cases[] = {
        {wm_keydown, vk::key_a, 0, true, {"keyboard_event 65 1"}},
        {wm_syskeydown, vk::f4, 0, true, {"keyboard_event 115 1"}},
        {wm_keyup, vk::key_a, 0, true, {"keyboard_event 65 3"}},
        {wm_syskeyup, vk::alt, 0, true, {"keyboard_event 18 3"}},
        // Only the low 32 bits of wparam are the key.
        {wm_keydown, 0x1'0000'0041ull, 0, true, {"keyboard_event 65 1"}},
        // The low byte of wparam is the character.
        {wm_char, 0x1E9, 0, true, {"treat_char_input 233"}},
        {wm_mousemove, 0, make_lparam(10, 20), true, {"update_mouse 10 20"}},
        {wm_mousemove, mk_lbutton, make_lparam(10, 20), true, {"mouse_input 10 20 -1 -1"}},
        {wm_mousemove, mk_mbutton, make_lparam(-5, 3), true, {"mouse_input -5 3 -1 -1"}},
        {wm_lbuttondown, mk_lbutton, make_lparam(1, 2), true, {"mouse_input 1 2 0 0"}},
        {wm_lbuttonup, 0, make_lparam(1, 2), true, {"mouse_input 1 2 0 1"}},
        {wm_rbuttondown, mk_rbutton, make_lparam(3, 4), true, {"mouse_input 3 4 2 0"}},
        {wm_rbuttonup, 0, make_lparam(3, 4), true, {"mouse_input 3 4 2 1"}},
        {wm_mbuttondown, mk_mbutton, make_lparam(5, 6), true, {"mouse_input 5 6 1 0"}},
        {wm_mbuttonup, 0, make_lparam(5, 6), true, {"mouse_input 5 6 1 1"}},
        {wm_lbuttondblclk, mk_lbutton, make_lparam(7, 8), true, {"mouse_input 7 8 0 4"}},
        // The wheel reports desktop coordinates: the window is at 100, 50.
        {wm_mousewheel, make_wparam(0, 120), make_lparam(130, 90), true, {"mouse_input 30 40 1 5"}},
        {wm_mousewheel, make_wparam(0, static_cast<std::uint16_t>(-240)), make_lparam(100, 50), true,
         {"mouse_input 0 0 1 6"}},
        {wm_mousehover, 0, make_lparam(1, 1), true, {}},
        {wm_setfocus, 0, 0, true, {}},
        // A button held while the focus goes may be released elsewhere.
        {wm_killfocus, 0, 0, true, {"focus_lost"}},
        // Whatever lay under the pointer is no longer under it.
        {wm_mouseleave, 0, 0, true, {"pointer_left"}},
        // Right and middle double clicks, and what the table does not list, go on.
        {wm_rbuttondblclk, mk_rbutton, make_lparam(3, 4), false, {}},
        {wm_mbuttondblclk, mk_mbutton, make_lparam(3, 4), false, {}},
        {wm_size, 0, make_lparam(640, 480), false, {}},
        {wm_syschar, 'a', 0, false, {}},
    };
    // Taking the lines also empties the recorder, so each row is compared with its own calls only.
    for (const auto& c : cases) {
        EXPECT_EQ(handled(c.message, c.wparam, c.lparam), c.handled) << std::hex << c.message;
        EXPECT_EQ(input_->take(), c.calls) << std::hex << c.message;
    }
}

TEST_F(window_procedure, close_and_destroy_ask_the_loop_to_quit)
{
    for (std::uint32_t message : {wm_close, wm_destroy}) {
        EXPECT_TRUE(handled(message)) << message;
        window_message next;
        // get() answers false both for a quit and for a timeout. The message in next tells them
        // apart, because a timeout leaves it untouched.
        ASSERT_FALSE(message_queue::instance()->get(next, 1000)) << message;
        EXPECT_EQ(next.message, wm_quit);
        EXPECT_EQ(next.wparam, 0u);
    }
}

TEST_F(window_procedure, ctrl_shift_alt_f11_blocks_keys_and_mouse_but_not_characters_until_pressed_again)
{
    send(wm_keydown, vk::f11, 0, ctrl_shift_alt);
    EXPECT_TRUE(gl_window_manager::instance()->is_key_blocking());
    EXPECT_TRUE(input_->take().empty());  // the combination itself is never dispatched

    // Key releases are held back as well as presses. The character 'x', code 120, is the only one
    // of these six that gets through.
    send(wm_keydown, vk::key_a);
    send(wm_keyup, vk::key_a);
    send(wm_mousemove, 0, make_lparam(1, 1));
    send(wm_lbuttondown, mk_lbutton, make_lparam(1, 1));
    send(wm_mousewheel, make_wparam(0, 120), make_lparam(101, 51));
    send(wm_char, 'x');
    EXPECT_EQ(input_->take(), strings{"treat_char_input 120"});

    // The combination works from either kind of key press: wm_keydown switched the block on above,
    // and wm_syskeydown switches it off here.
    send(wm_syskeydown, vk::f11, 0, ctrl_shift_alt);
    EXPECT_FALSE(gl_window_manager::instance()->is_key_blocking());
    EXPECT_TRUE(input_->take().empty());
    send(wm_keydown, vk::key_a);
    EXPECT_EQ(input_->take(), strings{"keyboard_event 65 1"});
}

TEST_F(window_procedure, f11_without_all_three_modifiers_is_an_ordinary_key)
{
    // Three rows leave out one modifier each and the last has none. Each time F11 arrives as plain
    // key 122.
    const message_modifiers partial[] = {{true, true, false}, {true, false, true}, {false, true, true}, none};
    for (const auto& held : partial) {
        send(wm_keydown, vk::f11, 0, held);
        EXPECT_FALSE(gl_window_manager::instance()->is_key_blocking());
        EXPECT_EQ(input_->take(), strings{"keyboard_event 122 1"});
    }
}

TEST_F(window_procedure, a_message_for_a_window_not_listed_reaches_nobody)
{
    send(wm_keydown, vk::key_a, 0, none, handle + 1);
    // A close for an unknown window must not end the program, hence the check that no quit was
    // queued.
    send(wm_close, 0, 0, none, handle + 1);
    EXPECT_TRUE(input_->take().empty());
    EXPECT_EQ(message_queue::instance()->size(), 0u);
}

TEST_F(window_procedure, the_first_listed_window_with_the_handle_gets_the_message)
{
    // Listed after window_ with the same handle, so the search has to stop at the first match and
    // never call this one.
    fake_window twin(handle, 0, 0, 10, 10);
    int twin_calls = 0;
    twin.before_event = [&](std::uint32_t) { ++twin_calls; };
    send(wm_keydown, vk::key_a);
    EXPECT_EQ(twin_calls, 0);
    EXPECT_EQ(input_->take(), strings{"keyboard_event 65 1"});
}

TEST_F(window_procedure, exceptions_in_a_handler_are_logged_and_never_leave_the_procedure)
{
    kelo::test::log_capture capture;
    // One exception carries a text and the other is a bare int with none. They need separate
    // handling, and only the first log line ends in the exception's own words.
    window_->before_event = [](std::uint32_t message) {
        if (message == wm_keydown)
            throw std::runtime_error("bad key");
        throw 42;
    };
    EXPECT_NO_THROW(send(wm_keydown, vk::key_a));
    EXPECT_NO_THROW(send(wm_char, 'a'));
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Main Thread : exception during gl_window_manager::window_event_callback() - bad key");
    EXPECT_EQ(texts[1], "Main Thread : exception during gl_window_manager::window_event_callback()");
}

TEST_F(window_procedure, an_exceptions_own_text_is_logged_quoted_whatever_it_holds)
{
    // The extra 100 leaves room for the fixed words before the quoted text, which take 76
    // characters in the lines checked above.
    kelo::test::expect_one_clean_log_text_for_each(
        [this](const std::string& hostile) {
            // Holds the text by reference, which is enough because send() runs the handler before
            // this function returns.
            window_->before_event = [&](std::uint32_t) { throw std::runtime_error(hostile); };
            EXPECT_NO_THROW(send(wm_keydown, vk::key_a));
        },
        0, kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 100);
}

TEST_F(window_procedure, without_a_registered_input_messages_are_handled_and_dropped)
{
    // With no receiver the window still claims the messages, so they do not go on as unhandled.
    input_.reset();
    EXPECT_TRUE(handled(wm_keydown, vk::key_a));
    EXPECT_TRUE(handled(wm_mousemove, 0, make_lparam(1, 1)));
    EXPECT_TRUE(handled(wm_char, 'a'));
}

TEST_F(window_procedure, destroyed_windows_leave_the_list)
{
    // A reference to the live list, so the change made by destroy() shows in it. The window object
    // itself still exists afterwards; it just can no longer be found by its handle.
    auto& windows = gl_window_manager::instance()->get_windows();
    ASSERT_EQ(windows.size(), 1u);
    window_->destroy();
    EXPECT_TRUE(windows.empty());
    send(wm_keydown, vk::key_a);
    EXPECT_TRUE(input_->take().empty());
}

}  // namespace
}  // namespace kelo
