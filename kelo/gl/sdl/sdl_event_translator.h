#pragma once

#include "kelo/gl/sdl/sdl_system_pointer.h"
#include "kelo/gl/sdl/sdl_window_notices.h"
#include "kelo/gl/window_message.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::gl::sdl {

// Turns SDL events into the Win32-numbered messages the window procedure
// reads: keys into key-down and key-up messages with virtual-key codes
// (a held key repeats its key-down with the previous-state bit), control keys
// also into their characters, text input into Windows-1252 characters,
// every second press in a row into a double click, the wheel into a wheel
// message at desktop coordinates, and window events into focus, size, move,
// close and quit messages. A window's place and size come from the window
// system's own notices alone, once it gives them: each becomes a move and a
// size message, a refusal that repeats the size too (SDL passes on only
// what differs from what it believes, and takes its own requests for their
// answers), and SDL's own news of them is passed over. Presses count as in a row by the window system's
// times of them where SDL passes those on, so that a slow frame between two
// quick clicks does not split them; else, and for presses another program
// made up (with no time of the window system's), by SDL's count, which goes
// by when it reads them. It keeps the modifier and button state the events
// carry, so every message knows the keyboard as it was, and where the
// pointer was on the desktop: from the window system's own event where SDL
// passes it on, else from the window's position as SDL knows it now.
//
// A core button (left, middle, right) held here whose release was read
// nowhere went up where SDL never heard of it: over another window, after
// SDL let go of its hold on the pointer, after the focus moved. The window
// system shows it up, in its next event for the window or in a reading of
// the pointer while the button is held. The window then gets what it would
// have heard: a move with the button held to where the pointer is, and the
// button's release there. SDL, which still takes the button for held until
// it is told, makes nothing of the button's next press: the window system's
// report of that press becomes the press, and SDL, right again, is told of
// no release.
class sdl_event_translator {
public:
    // A release SDL missed: the button, as SDL numbers it, and the window
    // its press went to.
    struct missed_release {
        std::uint32_t window_id = 0;
        std::uint8_t button = 0;
    };

    // Fills in a window's desktop position or client size; false when unknown.
    using geometry_lookup = std::function<bool(std::uint32_t window_id, int& first, int& second)>;
    // Reads the pointer as the window system has it now, for the window;
    // false when it cannot say.
    using pointer_reader = std::function<bool(std::uint32_t window_id, system_pointer_event& now)>;
    // Hands over the next waiting event; false when none is left.
    using event_source = std::function<bool(SDL_Event& event)>;
    // The id of the window that is that window of the window system; 0 for none.
    using window_finder = std::function<std::uint32_t(unsigned long system_window)>;

    // A press is in a row with the one before when it is of the same button,
    // within this many desktop pixels on each axis and within the
    // double-click time.
    static constexpr int double_click_radius = 5;

    sdl_event_translator(geometry_lookup position, geometry_lookup size, pointer_reader read_pointer = {},
                         window_finder find_window = {});

    // The longest time from one press to the next in a row.
    void set_double_click_time(std::uint32_t milliseconds) { double_click_time_ms_ = milliseconds; }

    // Appends what the event becomes: nothing, one or several messages.
    void translate(const SDL_Event& event, std::vector<window_message>& out);
    // Translates every waiting event, and then releases the core buttons
    // held all along that a reading of the pointer made before them shows
    // up: each release sent before the reading is among those events.
    void translate_waiting(const event_source& next, std::vector<window_message>& out);

    message_modifiers get_modifiers() const;
    // A core button is held here: only a reading of the pointer may show
    // its release, so whoever waits for events must not wait long.
    bool holds_core_button() const;

    // The releases found missing since the last call, which SDL should be
    // told of; its own release of them, when it comes, makes no message.
    std::vector<missed_release> take_missed_releases() { return std::exchange(missed_, {}); }

private:
    // The button, as SDL numbers it, is held here.
    bool is_held(std::uint8_t button) const;
    void translate_key(const SDL_KeyboardEvent& key, std::vector<window_message>& out);
    void translate_text(const SDL_TextInputEvent& text, std::vector<window_message>& out);
    void translate_button(const SDL_MouseButtonEvent& button, int clicks, std::vector<window_message>& out);
    // Releases, at the pointer's place, the checked core buttons held here
    // that the window system shows up (mk_* flags).
    void release_buttons_up(const system_pointer_event& system, std::uint32_t checked,
                            std::vector<window_message>& out);
    // Presses, from the window system's report of it, a core button SDL
    // still takes for held: SDL makes nothing of such a press.
    void press_what_sdl_drops(const system_pointer_event& system, std::vector<window_message>& out);
    // For a press: the presses in a row so far, this one counted, by the
    // window system's event just before it; SDL's count without one.
    int count_clicks(const SDL_MouseButtonEvent& button, const std::optional<system_pointer_event>& system);
    void translate_wheel(const SDL_MouseWheelEvent& wheel, std::vector<window_message>& out);
    void translate_window(const SDL_WindowEvent& window, std::vector<window_message>& out);
    void translate_notice(window_notice& notice, std::vector<window_message>& out);
    // The pointer's desktop point for a mouse event at (x, y) in its window,
    // from the window system's event just before it when that one matches.
    void locate_pointer(const std::optional<system_pointer_event>& system, system_pointer_event::kind what,
                        std::uint32_t window_id, int x, int y);
    // The report is of the motion SDL gives at (x, y): at its point, or at
    // the window's edge nearest to it.
    bool is_same_motion(const system_pointer_event& system, std::uint32_t window_id, int x, int y) const;

    window_message make(std::uint32_t window_id, std::uint32_t message, std::uint64_t wparam,
                        std::uint64_t lparam) const;
    // The mouse-key flags of wparam: held buttons, Shift and Ctrl.
    std::uint64_t mouse_key_flags() const;

    geometry_lookup position_;
    geometry_lookup size_;
    pointer_reader read_pointer_;
    window_finder find_window_;
    std::uint16_t key_modifiers_ = 0;  // SDL's modifier bits as of the last key event
    std::uint32_t buttons_ = 0;        // mk_* flags of the held buttons
    // mk_* flags of buttons released here that SDL still takes for held.
    std::uint32_t released_unseen_ = 0;
    // mk_* flags of the buttons pressed in the batch translate_waiting is
    // reading (cleared as it starts): those presses are newer than its
    // reading of the pointer.
    std::uint32_t pressed_ = 0;
    std::vector<missed_release> missed_;
    // The windows whose place and size the window system's notices tell.
    std::vector<std::uint32_t> noticed_;
    // Where presses went: SDL gives a release outside all its windows none.
    std::uint32_t press_window_ = 0;
    message_point pointer_;            // on the desktop, as of the last mouse event
    // The window system's pointer event that came last, for the SDL event made of it.
    std::optional<system_pointer_event> system_pointer_;

    // The last press the window system timed, and how many came in a row.
    struct press_run {
        std::uint8_t button = 0;
        std::uint32_t time_ms = 0;
        int desktop_x = 0;
        int desktop_y = 0;
        int count = 0;
    };
    press_run presses_;
    std::uint32_t double_click_time_ms_ = 500;  // SDL's own, until one is set
};

}  // namespace kelo::gl::sdl
