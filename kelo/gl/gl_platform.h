#pragma once

#include <cstdint>
#include <vector>

namespace kelo::gl {

// One frame of the program's loop, in ms: a tick and the 1 ms sleep before
// it share it, and while a button is held no wait for platform events lasts
// longer.
inline constexpr std::uint32_t frame_budget_ms = 16;

}  // namespace kelo::gl

// What the rendering layer needs of the windowing platform beyond windows and
// contexts, behind plain functions. Implemented under kelo/gl/<platform>/.
namespace kelo::gl::platform {

// One display attached to the desktop.
struct display_info {
    int x = 0;  // position on the desktop
    int y = 0;
    int width = 0;  // current mode
    int height = 0;
    int monitor_left = 0;  // the monitor's rectangle on the desktop
    int monitor_top = 0;
    int monitor_width = 0;
    int monitor_height = 0;
};

// The displays in the platform's order; empty when there is none or no
// display server can be reached.
std::vector<display_info> get_displays();

// Sets the double-click time for this process only.
void set_double_click_time(int milliseconds);

// Keeps mouse events coming to the window under a press while the pointer
// leaves it, until released.
void capture_mouse(bool capture);

// Translates pending platform events into the message queue, waiting up to
// wait_ms for a first one (a negative wait: no limit). False when no
// platform event source runs.
bool pump_events(int wait_ms);

// Ends a wait of pump_events at once, or the next one; any thread may call it.
void wake_events();

// True once the program was asked to end (a quit, its window destroyed from
// outside): a wait outside the program's loop (a chooser's) asks it now
// and then, and gives way. What asked stays queued for the loop. Main
// thread only.
bool end_asked();

// The GL context current on the calling thread, or null.
void* get_current_render_context();

}  // namespace kelo::gl::platform
