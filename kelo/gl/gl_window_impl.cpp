/*
 * Translates window messages into calls on the registered window_input. base_window_event() sorts
 * them: quit, focus, key and character messages are dealt with in place, while pointer messages go
 * on to mouse_event(), which works out position, button and action. The input target and the key
 * blocking flag are read from gl_window_manager anew for each message, so a change takes effect at
 * the next one. A message can count as handled even when no input is registered or blocking drops
 * it.
 */
#include "kelo/gl/gl_window.h"

#include "kelo/gl/gl_platform.h"
#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/window_input.h"
#include "kelo/system/cursor_ids.h"
#include "kelo/system/system_tools.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/system/win32_messages.h"

namespace kelo::gl {

namespace {

// The toolkit's button codes.
constexpr int button_left = 0;
constexpr int button_middle = 1;
constexpr int button_right = 2;

// The toolkit's mouse action kinds.
constexpr int kind_press = 0;
constexpr int kind_release = 1;
constexpr int kind_double_click = 4;
constexpr int kind_wheel_up = 5;
constexpr int kind_wheel_down = 6;

constexpr int key_state_down = 1;
constexpr int key_state_up = 3;

// Null both without a manager and without a registered input; callers drop the event in either
// case.
window_input* input_target()
{
    gl_window_manager* manager = gl_window_manager::instance();
    return manager != nullptr ? manager->get_window_input() : nullptr;
}

bool key_blocking()
{
    gl_window_manager* manager = gl_window_manager::instance();
    return manager != nullptr && manager->is_key_blocking();
}

}  // namespace

bool gl_window::base_window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam)
{
    switch (message) {
    case wm_destroy:
    case wm_close:
        // Only queues the quit: messages posted earlier are still handled, and the window itself
        // is not destroyed here.
        if (message_queue* queue = message_queue::instance())
            queue->post_quit(0);
        return true;

    case wm_setfocus:
    case wm_killfocus:
        if (system_tools* tools = system_tools::instance())
            tools->set_cursor_shape(cursor_id::arrow);
        if (message == wm_killfocus) {
            // The desktop takes the pointer back; a release that goes
            // elsewhere now is reported by the platform all the same.
            platform::capture_mouse(false);
            // Not subject to key blocking, so the input hears of the lost focus even while keys
            // are blocked.
            if (window_input* input = input_target())
                input->focus_lost();
        }
        return true;

    case wm_keydown:
    case wm_syskeydown: {
        gl_window_manager* manager = gl_window_manager::instance();
        const message_modifiers held = manager != nullptr ? manager->get_message_modifiers() : message_modifiers{};
        // Tested before key_blocking(), otherwise the chord could not end the blocking it started.
        // The modifiers are those stored with the message, not the keyboard's present state, and
        // this F11 press is not passed on.
        if (held.ctrl && held.shift && held.alt && wparam == static_cast<std::uint64_t>(vk::f11)) {
            if (manager != nullptr)
                manager->toggle_key_blocking();
            return true;
        }
        if (!key_blocking())
            if (window_input* input = input_target())
                input->keyboard_event(static_cast<int>(static_cast<std::uint32_t>(wparam)), key_state_down);
        return true;
    }

    case wm_keyup:
    case wm_syskeyup:
        if (!key_blocking())
            if (window_input* input = input_target())
                input->keyboard_event(static_cast<int>(static_cast<std::uint32_t>(wparam)), key_state_up);
        return true;

    case wm_char:
        // Only the low byte is delivered: a wparam of 0x41 arrives as 'A'.
        if (window_input* input = input_target())
            input->treat_char_input(static_cast<char>(wparam & 0xFFu));
        return true;

    case wm_mousemove:
        mouse_event(message, wparam, lparam);
        return true;

    case wm_lbuttondown:
    case wm_lbuttondblclk:
    case wm_rbuttondown:
    case wm_mbuttondown:
        // The capture is switched here and at the button's release, outside mouse_event(), so it
        // is also taken and given back while key blocking drops the events themselves.
        platform::capture_mouse(true);
        mouse_event(message, wparam, lparam);
        return true;

    case wm_lbuttonup:
    case wm_rbuttonup:
    case wm_mbuttonup:
        platform::capture_mouse(false);
        mouse_event(message, wparam, lparam);
        return true;

    case wm_mousewheel:
    // A hover is consumed without reaching the input, since no branch of mouse_event() takes it.
    case wm_mousehover:
        mouse_event(message, wparam, lparam);
        return true;

    case wm_mouseleave:
        if (window_input* input = input_target())
            input->pointer_left();
        return true;

    default:
        return false;
    }
}

void gl_window::mouse_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam)
{
    if (key_blocking())
        return;

    // The coordinates are signed, as a captured pointer can lie left of or above the window: a low
    // word of 0xFFF6 is -10.
    int x = signed_low_word(lparam);
    int y = signed_high_word(lparam);
    if (message == wm_mousewheel) {
        // The wheel reports screen coordinates.
        int window_x = 0;
        int window_y = 0;
        int width = 0;
        int height = 0;
        get_window_rect(window_x, window_y, width, height);
        // A wheel turn at screen position (500, 400) over a window at (120, 80) becomes (380,
        // 320).
        x -= window_x;
        y -= window_y;
    }

    // -1 stands for no button and no action. Messages without an entry in the switch keep it and
    // are told apart by their message below.
    int button = -1;
    int kind = -1;
    switch (message) {
    case wm_lbuttondown:
        button = button_left;
        kind = kind_press;
        break;
    case wm_lbuttonup:
        button = button_left;
        kind = kind_release;
        break;
    case wm_rbuttondown:
        button = button_right;
        kind = kind_press;
        break;
    case wm_rbuttonup:
        button = button_right;
        kind = kind_release;
        break;
    case wm_mbuttondown:
        button = button_middle;
        kind = kind_press;
        break;
    case wm_mbuttonup:
        button = button_middle;
        kind = kind_release;
        break;
    default:
        break;
    }

    window_input* input = input_target();
    if (input == nullptr)
        return;

    // The double click is reported in place of a second press; the release after it arrives as an
    // ordinary wm_lbuttonup.
    if (message == wm_lbuttondblclk) {
        input->mouse_input(x, y, button_left, kind_double_click);
    } else if (message == wm_mousemove) {
        // For a move, wparam tells which buttons are held. With none it is plain pointer movement;
        // otherwise it is a drag, sent as mouse input with -1 for button and kind.
        if ((wparam & (mk_lbutton | mk_rbutton | mk_mbutton)) == 0)
            input->update_mouse(x, y);
        else
            input->mouse_input(x, y, -1, -1);
    } else if (message == wm_mousewheel) {
        // Only the sign of the wheel delta counts, so 120 and 240 both give a single wheel-up
        // call, and -120 gives one wheel-down.
        input->mouse_input(x, y, button_middle, signed_high_word(wparam) > 0 ? kind_wheel_up : kind_wheel_down);
    } else if (kind >= 0) {
        input->mouse_input(x, y, button, kind);
    }
}

}  // namespace kelo::gl
