/*
 * Asks SDL for a window's native handles and passes on the X11 pair.
 */
#include "kelo/gl/sdl/sdl_x11_window.h"

#if defined(SDL_VIDEO_DRIVER_X11)

namespace kelo::gl::sdl {

bool x11_window_of(SDL_Window* window, Display*& display, Window& x11_window)
{
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    x11_window = info.info.x11.window;
    return true;
}

}  // namespace kelo::gl::sdl

#endif
