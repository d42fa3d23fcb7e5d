#pragma once

#include <cstdint>

struct SDL_SysWMmsg;

namespace kelo::gl::sdl {

// A pointer event of the window system, as SDL hands it over just before the
// mouse event it makes of it: the window system knows where the pointer was
// on the desktop at that moment, and when, which SDL's own event does not say.
struct system_pointer_event {
    // crossing: the pointer entered or left the window.
    enum class kind { motion, button, crossing };

    kind what = kind::motion;
    int x = 0;  // in the window the event was for
    int y = 0;
    int desktop_x = 0;
    int desktop_y = 0;
    // The window system's clock at the event, in ms; it wraps.
    std::uint32_t time_ms = 0;
};

// The pointer event a window-system message carries. False for any other
// message, and on window systems that give no desktop position (only X11
// does).
bool read_system_pointer_event(const SDL_SysWMmsg& message, system_pointer_event& event);

// Asks SDL for the window-system messages that read_system_pointer_event reads.
void enable_system_pointer_events();

}  // namespace kelo::gl::sdl
