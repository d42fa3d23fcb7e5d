/*
 * Reads X11's ConfigureNotify messages into notices and brings their place into desktop
 * coordinates. The order matters: read_window_notice fills the notice without an SDL window,
 * window_id has to be set next, with is_system_window to test a candidate, and place_on_desktop
 * then finds the window by that id.
 */
#include "kelo/gl/sdl/sdl_window_notices.h"

#include "kelo/gl/sdl/sdl_x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kelo::gl::sdl {

bool read_window_notice(const SDL_SysWMmsg& message, window_notice& notice)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != ConfigureNotify)
        return false;
    const XConfigureEvent& configure = message.msg.x11.event.xconfigure;
    // A window manager's is on the desktop, as the ICCCM asks; the X
    // server's own is in the window's parent.
    notice = {configure.window, configure.x, configure.y, configure.width, configure.height, !configure.send_event};
    return true;
#else
    (void)message;
    (void)notice;
    return false;
#endif
}

void place_on_desktop(window_notice& notice)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window x11_window = 0;
    if (!notice.in_parent || !x11_window_of(SDL_GetWindowFromID(notice.window_id), display, x11_window))
        return;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Asked for the parent alone; the list of children comes with it and has to be freed. On
    // failure the notice keeps its place and stays marked in_parent.
    if (XQueryTree(display, x11_window, &root, &parent, &children, &count) == 0)
        return;
    if (children != nullptr)
        XFree(children);
    Window child = 0;
    // A parent at (100, 50) on the desktop turns a notice of (4, 24) into (104, 74). Directly
    // under the root, the place is the desktop's already.
    if (parent != root)
        XTranslateCoordinates(display, parent, root, notice.x, notice.y, &notice.x, &notice.y, &child);
    notice.in_parent = false;
#else
    (void)notice;
#endif
}

bool is_system_window(std::uint32_t window_id, unsigned long system_window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window x11_window = 0;
    return x11_window_of(SDL_GetWindowFromID(window_id), display, x11_window) && x11_window == system_window;
#else
    (void)window_id;
    (void)system_window;
    return false;
#endif
}

}  // namespace kelo::gl::sdl
