#include "kelo/gl/sdl/sdl_window_loss.h"

#include "kelo/gl/sdl/sdl_display_loss.h"
#include "kelo/gl/sdl/sdl_x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

#include <algorithm>
#include <mutex>
#include <vector>

namespace kelo::gl::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// What the handlers need, kept for the life of the process: the handlers
// stay installed as long as Xlib may call them.
struct watched {
    std::mutex lock;
    // Windows of the program, and those of them seen destroyed. A window's
    // id is never given to another while its client is connected.
    std::vector<Window> windows;
    std::vector<Window> gone;
    XErrorHandler earlier = nullptr;
    bool installed = false;
};

watched& state()
{
    static watched* instance = new watched;  // never destroyed: Xlib may call after static destructors
    return *instance;
}

bool contains(const std::vector<Window>& windows, XID id)
{
    return std::find(windows.begin(), windows.end(), id) != windows.end();
}

// Errors that say a window of the program does not exist (any more) are
// the window's loss, not a fault of the request: the program goes on to
// its end. So is a parent gone before the place in it was translated: SDL
// asks that after reading a move, of a parent it could not read when the
// window was gone already, and a manager may drop its frame meanwhile.
// Every other error is the earlier handler's.
int on_error(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_TranslateCoords)
        return 0;
    XErrorHandler earlier = nullptr;
    {
        watched& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        const bool ours = contains(s.windows, error->resourceid);
        const bool no_such = error->error_code == BadWindow || error->error_code == BadDrawable;
        if (ours && (no_such || contains(s.gone, error->resourceid))) {
            if (!contains(s.gone, error->resourceid))
                s.gone.push_back(error->resourceid);
            return 0;
        }
        earlier = s.earlier;
    }
    return earlier != nullptr ? earlier(display, error) : 0;
}

}  // namespace
#endif

void watch_for_loss(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window x11_window = 0;
    if (!x11_window_of(window, display, x11_window))
        return;
    watched& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!contains(s.windows, x11_window))
        s.windows.push_back(x11_window);
    // Installed after SDL's own, which it then calls in turn.
    if (!s.installed) {
        s.earlier = XSetErrorHandler(on_error);
        s.installed = true;
    }
    // Again, should a library have set its own since.
    end_on_display_loss();
#else
    (void)window;
#endif
}

bool read_window_destroyed(const SDL_SysWMmsg& message, unsigned long& system_window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify)
        return false;
    const XDestroyWindowEvent& destroyed = message.msg.x11.event.xdestroywindow;
    // Its own notice, not one of a child's.
    if (destroyed.event != destroyed.window)
        return false;
    system_window = destroyed.window;
    {
        watched& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        if (contains(s.windows, destroyed.window) && !contains(s.gone, destroyed.window))
            s.gone.push_back(destroyed.window);
    }
    return true;
#else
    (void)message;
    (void)system_window;
    return false;
#endif
}

}  // namespace kelo::gl::sdl
