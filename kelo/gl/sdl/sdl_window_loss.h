#pragma once

struct SDL_SysWMmsg;
struct SDL_Window;

namespace kelo::gl::sdl {

// Losing the window or the display ends the program as its own quit does.
// Left to Xlib, the first error that names a window destroyed from outside,
// or a lost connection to the display, ends the process at once with status
// 1: no recording closed, no log line, no settings written.

// Watches a window of the program and its display. Once the window is gone
// (destroyed by another program) every request that still names it fails:
// those errors are passed over, and every other error goes to the handler
// that was there before (SDL's, then Xlib's). A lost connection is logged,
// and the program's Xlib calls return at once from then on.
void watch_for_loss(SDL_Window* window);

// The window-system message tells that the window of the window system was
// destroyed. False for any other message, and on window systems other than X11.
bool read_window_destroyed(const SDL_SysWMmsg& message, unsigned long& system_window);

// The connection to the display of a watched window was lost.
bool display_lost();

}  // namespace kelo::gl::sdl
