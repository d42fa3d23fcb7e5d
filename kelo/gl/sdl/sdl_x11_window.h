#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace kelo::gl::sdl {

// The X11 side of an SDL window; false when it has none.
bool x11_window_of(SDL_Window* window, Display*& display, Window& x11_window);

}  // namespace kelo::gl::sdl

#endif
