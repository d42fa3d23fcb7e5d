#pragma once

#include <cstdint>

struct SDL_SysWMmsg;

namespace kelo::gl::sdl {

// The window system's notice of a window's place and size, whoever asked
// for them: a window manager's notice that it refused a request too. SDL
// passes on only what differs from the notice before, and not a first
// notice at the desktop's corner.
struct window_notice {
    unsigned long system_window = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The place is in the window's parent, not on the desktop.
    bool in_parent = false;
    // The SDL window it is for, once known.
    std::uint32_t window_id = 0;
};

// The notice a window-system message carries. False for any other message,
// and on window systems other than X11.
bool read_window_notice(const SDL_SysWMmsg& message, window_notice& notice);

// The notice's place on the desktop, for a live window of its window_id.
void place_on_desktop(window_notice& notice);

// The SDL window is that window of the window system.
bool is_system_window(std::uint32_t window_id, unsigned long system_window);

}  // namespace kelo::gl::sdl
