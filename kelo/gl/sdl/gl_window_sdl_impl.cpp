/*
 * Wraps an SDL window and its GL context behind a window interface with Win32-style messages,
 * styles and show commands. The constructor makes the SDL window and registers it with the window
 * manager; init() then gives it a context. Requests to move or resize go out to the window system,
 * while the stored place and size change only when its notices arrive in window_event(). Those
 * stored values also turn the pointer's desktop point into a point in the window. Teardown runs in
 * reverse, context before window.
 */
#include "kelo/gl/sdl/gl_window_sdl.h"

#include "kelo/gl/display_manager.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_settings.h"
#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/sdl/sdl_video.h"
#include "kelo/gl/sdl/sdl_window_loss.h"
#include "kelo/gl/sdl/sdl_window_requests.h"
#include "kelo/log_stream.h"
#include "kelo/system/win32_messages.h"

#include <SDL.h>

namespace kelo::gl {

namespace {

// Mouse messages whose point is in the window: moves and buttons. The
// wheel's point is on the desktop.
bool has_window_point(std::uint32_t message)
{
    // The wheel's message number lies inside this range, so it is excluded by name.
    return message >= wm_mousemove && message <= wm_xbuttondblclk && message != wm_mousewheel;
}

}  // namespace

// On failure window_ stays null and is_valid() returns false; the other methods check for that
// instead of expecting an exception.
gl_window_sdl::gl_window_sdl(std::string title, int x, int y, int width, int height, std::uint32_t style, bool show)
    : title_(std::move(title)), x_(x), y_(y), width_(width), height_(height)
{
    gl_window_manager* manager = gl_window_manager::instance();
    if (!sdl::init_video()) {
        ERROR << "unable to create gl_window";
        return;
    }

    // Must precede SDL_CreateWindow, which fixes the pixel format from these attributes.
    gl_context_sdl::set_pixel_format_attributes(0);
    // ws_caption covers more than one bit, so the test below compares the whole mask: a style with
    // only the border bit still gives a borderless window.
    Uint32 flags = SDL_WINDOW_OPENGL | (show ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    // A window without a caption is a bare rectangle.
    if ((style & ws_caption) != ws_caption)
        flags |= SDL_WINDOW_BORDERLESS;
    if (style & ws_thickframe)
        flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(title_.c_str(), x, y, width, height, flags);
    if (window_ == nullptr) {
        ERROR << "unable to create gl_window";
        return;
    }
    handle_ = SDL_GetWindowID(window_);
    sdl::watch_for_loss(window_);
    // Registered only once the handle is set, and destroy() takes it out again before the SDL
    // window goes.
    if (manager != nullptr)
        manager->add_window(this);
    if (current_gl_settings().verbose)
        INFO << "successfully created gl_window";
}

gl_window_sdl::~gl_window_sdl()
{
    destroy();
}

void gl_window_sdl::destroy()
{
    // First, because the context makes itself current on the SDL window while it cleans up.
    context_.destroy();
    if (window_ == nullptr)
        return;
    if (gl_window_manager* manager = gl_window_manager::instance())
        manager->remove_window(this);
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    handle_ = 0;
}

bool gl_window_sdl::is_valid() const
{
    return window_ != nullptr;
}

window_handle gl_window_sdl::get_handle() const
{
    return handle_;
}

int gl_window_sdl::choose_pixel_format(int context_type)
{
    if (current_gl_settings().verbose)
        INFO << "OpenGL initializing GL Window type : " << context_type;
    if (context_type == 0)
        return -1;
    gl_window_sdl dummy("dummy window", 0, 0, 256, 256, ws_popup, false);
    const int format = dummy.context_.check_format(dummy.get_handle(), context_type);
    if (current_gl_settings().verbose)
        INFO << "GL pix format: " << format;
    dummy.destroy();
    return format;
}

// The probed format is only passed along, and a result of -1 does not stop the context from being
// made. Without make_current_now the method ends after creation; with it, success also needs the
// activation and first swap to work.
bool gl_window_sdl::init(bool vsync, int context_type, bool make_current_now)
{
    const int format = choose_pixel_format(context_type);
    bool ok = false;
    if (is_valid())
        ok = context_.init(handle_, vsync, format, make_current_now);
    if (!make_current_now || !ok)
        return ok;
    if (!context_.make_current())
        return false;
    // Clears to opaque black and swaps at once, so the window does not first show undefined buffer
    // contents.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_MULTISAMPLE);
    return context_.swap_buffers();
}

gl_context_sdl* gl_window_sdl::get_context()
{
    return &context_;
}

void gl_window_sdl::show(int command)
{
    if (window_ == nullptr)
        return;
    switch (command) {
    case sw_hide:
        SDL_HideWindow(window_);
        break;
    // Both calls are needed: showing reveals a hidden window, and restoring undoes a minimised or
    // maximised state.
    case sw_shownormal:
    case sw_restore:
        SDL_ShowWindow(window_);
        SDL_RestoreWindow(window_);
        break;
    case sw_showminimized:
    case sw_minimize:
    case sw_showminnoactive:
    case sw_forceminimize:
        SDL_MinimizeWindow(window_);
        break;
    case sw_maximize:
        SDL_ShowWindow(window_);
        SDL_MaximizeWindow(window_);
        break;
    // Any command not listed simply shows the window.
    default:
        SDL_ShowWindow(window_);
        break;
    }
}

void gl_window_sdl::show(bool visible)
{
    show(visible ? sw_shownormal : sw_hide);
}

bool gl_window_sdl::is_foreground() const
{
    return window_ != nullptr && SDL_GetKeyboardFocus() == window_;
}

bool gl_window_sdl::set_foreground()
{
    if (window_ == nullptr)
        return false;
    // True means that the request was made, not that the window got the focus; is_foreground()
    // tells that.
    SDL_RaiseWindow(window_);
    return true;
}

// The two flags are opt-outs: with flags 0 both place and size are requested.
void gl_window_sdl::set_window_rect(int x, int y, int width, int height, std::uint32_t flags)
{
    if (window_ == nullptr)
        return;
    if ((flags & swp_nomove) == 0)
        sdl::ask_for_place(window_, x, y);
    if ((flags & swp_nosize) == 0)
        sdl::ask_for_size(window_, width, height);
    if (flags & swp_showwindow)
        SDL_ShowWindow(window_);
    // Tested last, so a call with both the show and hide flags ends hidden.
    if (flags & swp_hidewindow)
        SDL_HideWindow(window_);
}

void gl_window_sdl::get_window_rect(int& x, int& y, int& width, int& height) const
{
    x = x_;
    y = y_;
    width = width_;
    height = height_;
}

// Sizes the window to the first part of the first screen and places it at 0,0; SDL's own
// fullscreen mode is not used. Without any known screen the window stays as it is.
void gl_window_sdl::set_window_fullscreen()
{
    display_modes modes;
    if (display_manager* displays = display_manager::instance())
        displays->fill(modes);
    if (modes.screens.empty() || modes.screens.front().parts.empty())
        return;
    const screen_part& part = modes.screens.front().parts.front();
    set_window_rect(0, 0, static_cast<int>(part.width), static_cast<int>(part.height), 0);
}

void gl_window_sdl::set_keyboard_focus()
{
    if (window_ != nullptr)
        SDL_SetWindowInputFocus(window_);
}

bool gl_window_sdl::is_visible() const
{
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}

bool gl_window_sdl::is_iconic() const
{
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

bool gl_window_sdl::window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam)
{
    // The window system's notices, in order with the pointer's events:
    // each event's point is in the window where the notices before it put it.
    if (message == wm_move) {
        // Read as signed, because a window left of or above the desktop's origin has negative
        // coordinates: a low word of 0xFFF6 is -10.
        x_ = signed_low_word(lparam);
        y_ = signed_high_word(lparam);
        return true;
    }
    if (message == wm_size) {
        // Only a new size goes on to whoever lays the window out: a
        // minimised window keeps its own, and a refusal repeats it.
        const std::int32_t width = low_word(lparam);
        const std::int32_t height = high_word(lparam);
        // With 800 x 600 stored, another 800 x 600 notice ends here, while 1024 x 600 is stored
        // and passed on.
        if (wparam == size_minimized || (width == width_ && height == height_))
            return true;
        width_ = width;
        height_ = height;
    }
    // The point that came with the message is replaced by one worked out from the stored place.
    if (has_window_point(message))
        lparam = point_from_last_place();
    return base_window_event(message, wparam, lparam);
}

std::uint64_t gl_window_sdl::point_from_last_place() const
{
    const gl_window_manager* manager = gl_window_manager::instance();
    const message_point pointer = manager != nullptr ? manager->get_message_pointer() : message_point{};
    // With the pointer at 500,300 on the desktop and the window at 120,80, the point is 380,220.
    // It is negative when the pointer is left of or above the window.
    return make_lparam(pointer.x - x_, pointer.y - y_);
}

void gl_window_sdl::set_title(const std::string& title)
{
    // Kept even when there is no SDL window, so get_title() still returns it.
    title_ = title;
    if (window_ != nullptr)
        SDL_SetWindowTitle(window_, title_.c_str());
}

bool gl_window_sdl::set_icon(const std::uint8_t* rgba, int width, int height)
{
    // The buffer must hold width * 4 bytes a row without padding: a 32 x 32 icon has rows of 128
    // bytes, 4096 in all.
    if (window_ == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return false;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return false;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace kelo::gl
