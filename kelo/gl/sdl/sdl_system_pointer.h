#pragma once

#include <cstdint>

struct SDL_SysWMmsg;
struct SDL_Window;

namespace kelo::gl::sdl {

// A pointer event of the window system, as SDL hands it over just before the
// mouse event it makes of it: the window system knows where the pointer was
// on the desktop at that moment, when, and which buttons were down, which
// SDL's own event does not say. Its crossings and keys say the buttons too,
// and so does a reading of the pointer asked of it at any time.
struct system_pointer_event {
    enum class kind { motion, button, crossing, key, reading };

    kind what = kind::motion;
    int x = 0;  // in the window the event was for
    int y = 0;
    int desktop_x = 0;
    int desktop_y = 0;
    // The window system's clock at the event, in ms; it wraps.
    std::uint32_t time_ms = 0;
    // SDL's mask of the left, middle and right buttons down just before it.
    std::uint32_t buttons = 0;
    // Made up by a program rather than by the window system: its time and
    // buttons are what that program wrote in.
    bool sent = false;
    // For a press of a core button: the button, as SDL numbers it; else 0.
    std::uint8_t pressed = 0;

    // The window system's own time of it is known.
    bool is_timed() const { return !sent && time_ms != 0; }
};

// The pointer event a window-system message carries. False for any other
// message, and on window systems that give no desktop position (only X11
// does).
bool read_system_pointer_event(const SDL_SysWMmsg& message, system_pointer_event& event);

// The pointer as the window system has it now, whichever window its events
// go to: its point in the window and on the desktop and the core buttons
// down. Every event the window system sent before it answered is then
// waiting to be read. False where it cannot say (only X11 does).
bool read_desktop_pointer(std::uint32_t window_id, system_pointer_event& now);

// Asks SDL for the window-system messages that read_system_pointer_event reads.
void enable_system_pointer_events();

// SDL lets go of its hold on the pointer whenever the pointer enters one of
// its windows, even while that window holds it for a button down: the
// button's release would then go to whatever window it happens over. Takes
// the hold again after such an entry; call with each window-system message
// once SDL has handled it.
void keep_capture_across_entry(const SDL_SysWMmsg& message);

// Tells SDL of a release it never saw, as the window system would have: SDL
// still takes the button for held and would take its next press for nothing
// new. The release comes before every window-system event SDL has not read
// yet, so a press made after it is news to SDL. Nothing is told once SDL
// knows the button is up.
void tell_release(std::uint32_t window_id, std::uint8_t button);

}  // namespace kelo::gl::sdl
