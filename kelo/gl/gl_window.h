#pragma once

#include "kelo/gl/gl_context.h"
#include "kelo/gl/window_message.h"

#include <cstdint>

namespace kelo::gl {

// A top-level OpenGL window with its context. Windows live on the main
// thread; the window manager hands each of them its messages.
class gl_window {
public:
    virtual ~gl_window() = default;

    virtual void destroy() = 0;
    virtual bool is_valid() const = 0;
    virtual window_handle get_handle() const = 0;
    // Sets up the context for a context type (0 is the usual RGBA8); with
    // make_current_now the context is made current and cleared to black.
    virtual bool init(bool vsync, int context_type, bool make_current_now) = 0;
    virtual gl_context* get_context() = 0;
    // A show command (sw_hide, sw_show, sw_minimize, ...).
    virtual void show(int command) = 0;
    virtual void show(bool visible) = 0;
    virtual bool is_foreground() const = 0;
    // Brings the window to the front; false without a window.
    virtual bool set_foreground() = 0;
    // Stores the geometry, then moves and sizes the window as the position
    // flags (swp_nomove, swp_nosize, ...) allow.
    virtual void set_window_rect(int x, int y, int width, int height, std::uint32_t flags) = 0;
    // The geometry last set through this window, in screen pixels.
    virtual void get_window_rect(int& x, int& y, int& width, int& height) const = 0;
    // Covers the first part of the first screen.
    virtual void set_window_fullscreen() = 0;
    virtual void set_keyboard_focus() = 0;
    virtual bool is_visible() const = 0;
    virtual bool is_iconic() const = 0;
    // A message for this window; true when it was handled.
    virtual bool window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam) = 0;

protected:
    // What every GL window does with a message: close and destroy quit the
    // loop; focus, key, character and mouse messages go to the registered
    // window input (see gl_window_manager). True when handled.
    bool base_window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam);

private:
    void mouse_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam);
};

}  // namespace kelo::gl
