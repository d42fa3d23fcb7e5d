#include "kelo/gl/sdl/sdl_window_requests.h"

#include "kelo/gl/sdl/sdl_x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace kelo::gl::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// A window manager keeps a window within its size hints; SDL pins a window
// that cannot be resized by hand to one size there.
void move_fixed_size_hints(Display* display, Window window, int width, int height)
{
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    long given = 0;
    if (XGetWMNormalHints(display, window, hints, &given) != 0 && (hints->flags & (PMinSize | PMaxSize)) != 0) {
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
    }
    XFree(hints);
}

}  // namespace
#endif

void ask_for_place(SDL_Window* window, int x, int y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window x11_window = 0;
    if (x11_window_of(window, display, x11_window)) {
        // A borderless window has no frame to allow for.
        XMoveWindow(display, x11_window, x, y);
        XFlush(display);
        return;
    }
#endif
    if (window != nullptr)
        SDL_SetWindowPosition(window, x, y);
}

void ask_for_size(SDL_Window* window, int width, int height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window x11_window = 0;
    if (x11_window_of(window, display, x11_window) && width > 0 && height > 0) {
        move_fixed_size_hints(display, x11_window, width, height);
        XResizeWindow(display, x11_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(display);
        return;
    }
#endif
    if (window != nullptr)
        SDL_SetWindowSize(window, width, height);
}

}  // namespace kelo::gl::sdl
