#pragma once

#include "kelo/gl/window_message.h"
#include "kelo/singleton.h"

#include <cstdint>
#include <vector>

namespace kelo::gl {

class gl_window;
class window_input;

// Keeps the live GL windows and hands every window message to its window.
// Everything here runs on the main thread, the one that runs the message loop.
class gl_window_manager : public singleton<gl_window_manager> {
public:
    // The double-click time this process asks for.
    static constexpr int double_click_time_ms = 200;

    // The window procedure: the first window whose handle matches gets the
    // message; what no window handles goes to the default procedure. No
    // exception leaves it. Returns the message's result.
    std::int64_t window_event_callback(window_handle window, std::uint32_t message, std::uint64_t wparam,
                                       std::uint64_t lparam);
    // The same for a message record; its modifier state and pointer become
    // the ones the procedure sees.
    std::int64_t dispatch(const window_message& message);

    // The window list, in creation order.
    void add_window(gl_window* window);
    // Takes the window off the list; by identity, so that a window sharing
    // another's handle can never remove the other.
    void remove_window(const gl_window* window);
    const std::vector<gl_window*>& get_windows() const { return windows_; }

    // Where input goes; null drops it. The UI toolkit registers itself.
    void set_window_input(window_input* input) { input_ = input; }
    window_input* get_window_input() const { return input_; }

    // Ctrl+Shift+Alt+F11 stops key and mouse input until pressed again.
    bool is_key_blocking() const { return key_blocking_; }
    void toggle_key_blocking() { key_blocking_ = !key_blocking_; }

    // The modifier keys as they were at the message being handled.
    const message_modifiers& get_message_modifiers() const { return message_modifiers_; }
    void set_message_modifiers(const message_modifiers& modifiers) { message_modifiers_ = modifiers; }
    // The pointer on the desktop as it was at the message being handled.
    const message_point& get_message_pointer() const { return message_pointer_; }

private:
    friend class singleton<gl_window_manager>;
    gl_window_manager();
    ~gl_window_manager() = default;

    std::vector<gl_window*> windows_;
    window_input* input_ = nullptr;
    bool key_blocking_ = false;
    message_modifiers message_modifiers_;
    message_point message_pointer_;
};

// What happens to a message no window handled: nothing on this platform.
std::int64_t default_window_procedure(window_handle window, std::uint32_t message, std::uint64_t wparam,
                                      std::uint64_t lparam);

}  // namespace kelo::gl
