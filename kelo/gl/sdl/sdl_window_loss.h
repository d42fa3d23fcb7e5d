#pragma once

struct SDL_SysWMmsg;
struct SDL_Window;

namespace kelo::gl::sdl {

// Left to Xlib, the first error that names a window destroyed from outside
// ends the process at once with status 1: no recording closed, no log line,
// no settings written.

// Watches a window of the program. Once the window is gone (destroyed by
// another program) every request that still names it fails: those errors
// are passed over, and every other error goes to the handler that was
// there before (SDL's, then Xlib's).
void watch_for_loss(SDL_Window* window);

// The window-system message tells that the window of the window system was
// destroyed. False for any other message, and on window systems other than X11.
bool read_window_destroyed(const SDL_SysWMmsg& message, unsigned long& system_window);

}  // namespace kelo::gl::sdl
