#include "kelo/gl/sdl/sdl_event_translator.h"

#include "kelo/gl/sdl/sdl_button_map.h"
#include "kelo/gl/sdl/sdl_key_map.h"
#include "kelo/gl/sdl/sdl_window_loss.h"
#include "kelo/system/virtual_keys.h"
#include "kelo/system/win32_messages.h"
#include "kelo/text_encoding.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kelo::gl::sdl {

namespace {

// The character a key-down types on its own, as Win32 gives it: the editing
// keys and Ctrl with a letter type control characters; 0 for none.
int control_character(int virtual_key, bool ctrl)
{
    switch (virtual_key) {
    case vk::back:
        return ctrl ? 0x7F : 0x08;
    case vk::tab:
        return ctrl ? 0 : 0x09;
    case vk::enter:
        return ctrl ? 0x0A : 0x0D;
    case vk::escape:
        return 0x1B;
    default:
        break;
    }
    if (ctrl && virtual_key >= vk::key_a && virtual_key <= vk::key_z)
        return virtual_key - vk::key_a + 1;
    return 0;
}

int clamp_wheel_delta(int steps)
{
    return std::clamp(steps * wheel_delta, -32768, 32767);
}

}  // namespace

sdl_event_translator::sdl_event_translator(geometry_lookup position, geometry_lookup size,
                                           pointer_reader read_pointer, window_finder find_window)
    : position_(std::move(position)), size_(std::move(size)), read_pointer_(std::move(read_pointer)),
      find_window_(std::move(find_window))
{
}

bool sdl_event_translator::holds_core_button() const
{
    return (buttons_ & core_button_flags()) != 0;
}

bool sdl_event_translator::is_held(std::uint8_t button) const
{
    const sdl_button* named = find_sdl_button(button);
    return named != nullptr && (buttons_ & named->flag) != 0;
}

message_modifiers sdl_event_translator::get_modifiers() const
{
    message_modifiers held;
    held.ctrl = (key_modifiers_ & KMOD_CTRL) != 0;
    held.alt = (key_modifiers_ & KMOD_ALT) != 0;
    held.shift = (key_modifiers_ & KMOD_SHIFT) != 0;
    return held;
}

window_message sdl_event_translator::make(std::uint32_t window_id, std::uint32_t message, std::uint64_t wparam,
                                          std::uint64_t lparam) const
{
    window_message result;
    result.window = window_id;
    result.message = message;
    result.wparam = wparam;
    result.lparam = lparam;
    result.modifiers = get_modifiers();
    result.pointer = pointer_;
    return result;
}

std::uint64_t sdl_event_translator::mouse_key_flags() const
{
    std::uint64_t flags = buttons_;
    if (key_modifiers_ & KMOD_SHIFT)
        flags |= mk_shift;
    if (key_modifiers_ & KMOD_CTRL)
        flags |= mk_control;
    return flags;
}

void sdl_event_translator::locate_pointer(const std::optional<system_pointer_event>& system,
                                          system_pointer_event::kind what, std::uint32_t window_id, int x, int y)
{
    // A motion is known by its point; SDL gives a button the point of the
    // last motion, so the button's own event is taken as it is.
    const bool button = what == system_pointer_event::kind::button;
    if (system && (button ? system->what == what : is_same_motion(*system, window_id, x, y))) {
        pointer_ = {system->desktop_x, system->desktop_y};
        return;
    }
    int window_x = 0;
    int window_y = 0;
    if (!position_ || !position_(window_id, window_x, window_y))
        window_x = window_y = 0;
    pointer_ = {window_x + x, window_y + y};
}

bool sdl_event_translator::is_same_motion(const system_pointer_event& system, std::uint32_t window_id, int x,
                                          int y) const
{
    if (system.what == system_pointer_event::kind::button)
        return false;
    if (system.x == x && system.y == y)
        return true;
    // SDL keeps a pointer outside the window at its edge unless the mouse
    // is captured: a motion of a drag ahead of the window is that one.
    int width = 0;
    int height = 0;
    if (!size_ || !size_(window_id, width, height) || width < 1 || height < 1)
        return false;
    return std::clamp(system.x, 0, width - 1) == x && std::clamp(system.y, 0, height - 1) == y;
}

void sdl_event_translator::translate(const SDL_Event& event, std::vector<window_message>& out)
{
    // A window-system event belongs to the SDL event right after it, or to none.
    const std::optional<system_pointer_event> system = std::exchange(system_pointer_, std::nullopt);
    switch (event.type) {
    case SDL_SYSWMEVENT:
        if (system_pointer_event read;
            event.syswm.msg != nullptr && read_system_pointer_event(*event.syswm.msg, read)) {
            release_buttons_up(read, core_button_flags(), out);
            press_what_sdl_drops(read, out);
            system_pointer_ = read;
        } else if (window_notice notice; event.syswm.msg != nullptr && find_window_ &&
                                         read_window_notice(*event.syswm.msg, notice)) {
            translate_notice(notice, out);
        } else if (unsigned long gone = 0; event.syswm.msg != nullptr && find_window_ &&
                                           read_window_destroyed(*event.syswm.msg, gone)) {
            // Destroyed from outside: the window procedure ends the program,
            // as a close does.
            if (const std::uint32_t id = find_window_(gone); id != 0)
                out.push_back(make(id, wm_destroy, 0, 0));
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translate_key(event.key, out);
        break;
    case SDL_TEXTINPUT:
        translate_text(event.text, out);
        break;
    case SDL_MOUSEMOTION:
        if (system && system->what == system_pointer_event::kind::button) {
            // SDL moves its pointer to a press in a window it had left (one
            // moved under a still pointer) from where it saw it last: the
            // pointer is at the press, whose report stays for its button.
            pointer_ = {system->desktop_x, system->desktop_y};
            system_pointer_ = system;
        } else {
            locate_pointer(system, system_pointer_event::kind::motion, event.motion.windowID, event.motion.x,
                           event.motion.y);
        }
        // SDL's state still holds what was released unseen until it hears of it.
        released_unseen_ &= button_flags_of_state(event.motion.state);
        buttons_ = button_flags_of_state(event.motion.state) & ~released_unseen_;
        out.push_back(make(event.motion.windowID, wm_mousemove, mouse_key_flags(),
                           make_lparam(event.motion.x, event.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL presses no button it holds: such a press was taken from the
        // window system's report already.
        if (event.type == SDL_MOUSEBUTTONDOWN && is_held(event.button.button))
            break;
        locate_pointer(system, system_pointer_event::kind::button, event.button.windowID, event.button.x,
                       event.button.y);
        translate_button(event.button, count_clicks(event.button, system), out);
        break;
    case SDL_MOUSEWHEEL:
        locate_pointer(system, system_pointer_event::kind::button, event.wheel.windowID, event.wheel.mouseX,
                       event.wheel.mouseY);
        translate_wheel(event.wheel, out);
        break;
    case SDL_WINDOWEVENT:
        // The pointer entering or leaving comes between a report and the
        // mouse event SDL makes of it.
        system_pointer_ = system;
        translate_window(event.window, out);
        break;
    case SDL_QUIT:
        out.push_back(make(0, wm_quit, 0, 0));
        break;
    default:
        break;
    }
}

void sdl_event_translator::translate_waiting(const event_source& next, std::vector<window_message>& out)
{
    const std::uint32_t held = buttons_ & core_button_flags();
    system_pointer_event desktop;
    const bool read = held != 0 && read_pointer_ && read_pointer_(press_window_, desktop);
    pressed_ = 0;
    SDL_Event event;
    while (next(event))
        translate(event, out);
    // A press read since is newer than the reading.
    if (read)
        release_buttons_up(desktop, held & ~pressed_, out);
}

void sdl_event_translator::translate_key(const SDL_KeyboardEvent& key, std::vector<window_message>& out)
{
    key_modifiers_ = key.keysym.mod;
    const int virtual_key = virtual_key_of(key.keysym);
    if (virtual_key == 0)
        return;

    const bool down = key.type == SDL_KEYDOWN;
    const bool alt = (key_modifiers_ & KMOD_ALT) != 0;
    const bool ctrl = (key_modifiers_ & KMOD_CTRL) != 0;
    // Win32 sends the "system" kinds for Alt combinations and F10.
    const bool system = (alt && !ctrl) || virtual_key == vk::f10;

    std::uint64_t lparam = 1u | (static_cast<std::uint64_t>(key.keysym.scancode & 0xFF) << 16);
    if (is_extended_key(key.keysym.scancode))
        lparam |= kf_extended;
    if (alt)
        lparam |= kf_altdown;
    if (!down || key.repeat != 0)
        lparam |= kf_repeat;  // the key was down before this message
    if (!down)
        lparam |= kf_up;

    const std::uint32_t message =
        down ? (system ? wm_syskeydown : wm_keydown) : (system ? wm_syskeyup : wm_keyup);
    out.push_back(make(key.windowID, message, static_cast<std::uint64_t>(virtual_key), lparam));

    if (down && !alt) {
        // SDL gives no text for these; Win32 types them as characters.
        if (const int character = control_character(virtual_key, ctrl))
            out.push_back(make(key.windowID, wm_char, static_cast<std::uint64_t>(character), lparam));
    }
}

void sdl_event_translator::translate_text(const SDL_TextInputEvent& text, std::vector<window_message>& out)
{
    // Left Alt alone makes "system" characters; Right Alt may be AltGr, which types.
    const bool system =
        (key_modifiers_ & KMOD_LALT) != 0 && (key_modifiers_ & (KMOD_CTRL | KMOD_RALT)) == 0;
    for (const char byte : text_encoding::utf8_to_windows_1252(text.text))
        out.push_back(make(text.windowID, system ? wm_syschar : wm_char,
                           static_cast<std::uint64_t>(static_cast<unsigned char>(byte)), 1));
}

int sdl_event_translator::count_clicks(const SDL_MouseButtonEvent& button,
                                       const std::optional<system_pointer_event>& system)
{
    if (button.type != SDL_MOUSEBUTTONDOWN)
        return button.clicks;
    // A press a program made up has no time of the window system's.
    if (!system || system->what != system_pointer_event::kind::button || !system->is_timed()) {
        presses_ = {};
        return button.clicks;
    }
    // The window system's clock, unsigned, so that its wrap does not matter.
    const bool in_a_row = presses_.count > 0 && presses_.button == button.button &&
                          system->time_ms - presses_.time_ms < double_click_time_ms_ &&
                          std::abs(system->desktop_x - presses_.desktop_x) <= double_click_radius &&
                          std::abs(system->desktop_y - presses_.desktop_y) <= double_click_radius;
    presses_ = {button.button, system->time_ms, system->desktop_x, system->desktop_y,
                in_a_row ? presses_.count + 1 : 1};
    return presses_.count;
}

void sdl_event_translator::translate_button(const SDL_MouseButtonEvent& button, int clicks,
                                            std::vector<window_message>& out)
{
    const sdl_button* named = find_sdl_button(button.button);
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    const std::uint32_t flag = named != nullptr ? named->flag : 0;
    if (!down && (released_unseen_ & flag) != 0) {
        released_unseen_ &= ~flag;  // released here already
        return;
    }
    if (down) {
        released_unseen_ &= ~flag;
        buttons_ |= flag;
        pressed_ |= flag;
    } else {
        buttons_ &= ~flag;
    }
    // SDL gives a release outside its windows to none of them: it belongs
    // to the window of the press.
    if (down && button.windowID != 0)
        press_window_ = button.windowID;
    if (named == nullptr)
        return;
    const std::uint32_t window_id = button.windowID != 0 ? button.windowID : press_window_;
    // Win32 makes every second press in a row a double click.
    const bool double_click = down && clicks >= 2 && clicks % 2 == 0;
    const std::uint32_t message = down ? (double_click ? named->double_click : named->down) : named->up;
    std::uint64_t wparam = mouse_key_flags();
    if (named->xbutton != 0)
        wparam = make_wparam(static_cast<std::uint32_t>(wparam), named->xbutton);
    out.push_back(make(window_id, message, wparam, make_lparam(button.x, button.y)));
}

void sdl_event_translator::release_buttons_up(const system_pointer_event& system, std::uint32_t checked,
                                              std::vector<window_message>& out)
{
    // A program's made-up event says nothing true of the buttons.
    if (system.sent)
        return;
    const std::uint32_t down = button_flags_of_state(system.buttons);
    for (const sdl_button& c : sdl_buttons) {
        if (c.core_number == 0 || (buttons_ & checked & c.flag) == 0 || (down & c.flag) != 0)
            continue;
        pointer_ = {system.desktop_x, system.desktop_y};
        const std::uint64_t at = make_lparam(system.x, system.y);
        out.push_back(make(press_window_, wm_mousemove, mouse_key_flags(), at));
        buttons_ &= ~c.flag;
        released_unseen_ |= c.flag;
        missed_.push_back({press_window_, c.button});
        out.push_back(make(press_window_, c.up, mouse_key_flags(), at));
    }
}

void sdl_event_translator::press_what_sdl_drops(const system_pointer_event& system,
                                                std::vector<window_message>& out)
{
    const sdl_button* named = find_sdl_button(system.pressed);
    // The button's release was found here, and SDL has not heard of it yet.
    if (system.sent || named == nullptr || (released_unseen_ & named->flag) == 0)
        return;
    // SDL's hold is true again: its next release is this press's own.
    released_unseen_ &= ~named->flag;
    missed_.erase(std::remove_if(missed_.begin(), missed_.end(),
                                 [&](const missed_release& m) { return m.button == named->button; }),
                  missed_.end());
    SDL_MouseButtonEvent press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    // The window SDL takes the button for held in, the one it knows.
    press.windowID = press_window_;
    press.button = named->button;
    press.state = SDL_PRESSED;
    press.clicks = 1;
    press.x = system.x;
    press.y = system.y;
    pointer_ = {system.desktop_x, system.desktop_y};
    translate_button(press, count_clicks(press, system), out);
}

void sdl_event_translator::translate_wheel(const SDL_MouseWheelEvent& wheel, std::vector<window_message>& out)
{
    const int flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    const int vertical = wheel.y * flip;
    const int horizontal = wheel.x * flip;
    if (vertical == 0 && horizontal == 0)
        return;

    // Wheel messages carry desktop coordinates.
    const int x = pointer_.x;
    const int y = pointer_.y;
    const auto flags = static_cast<std::uint32_t>(mouse_key_flags());
    if (vertical != 0)
        out.push_back(make(wheel.windowID, wm_mousewheel,
                           make_wparam(flags, static_cast<std::uint16_t>(clamp_wheel_delta(vertical))),
                           make_lparam(x, y)));
    else
        out.push_back(make(wheel.windowID, wm_mousehwheel,
                           make_wparam(flags, static_cast<std::uint16_t>(clamp_wheel_delta(horizontal))),
                           make_lparam(x, y)));
}

void sdl_event_translator::translate_notice(window_notice& notice, std::vector<window_message>& out)
{
    // Notices come for windows gone since, too.
    const std::uint32_t id = find_window_(notice.system_window);
    if (id == 0)
        return;
    notice.window_id = id;
    if (std::find(noticed_.begin(), noticed_.end(), id) == noticed_.end())
        noticed_.push_back(id);
    place_on_desktop(notice);
    out.push_back(make(id, wm_move, 0, make_lparam(notice.x, notice.y)));
    out.push_back(make(id, wm_size, size_restored, make_lparam(notice.width, notice.height)));
}

void sdl_event_translator::translate_window(const SDL_WindowEvent& window, std::vector<window_message>& out)
{
    const std::uint32_t id = window.windowID;
    int width = 0;
    int height = 0;
    switch (window.event) {
    case SDL_WINDOWEVENT_SHOWN:
        out.push_back(make(id, wm_showwindow, 1, 0));
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        out.push_back(make(id, wm_showwindow, 0, 0));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back(make(id, wm_paint, 0, 0));
        break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL's news of a notice already told, or of a request of its own.
        if (std::find(noticed_.begin(), noticed_.end(), id) != noticed_.end())
            break;
        out.push_back(window.event == SDL_WINDOWEVENT_MOVED
                          ? make(id, wm_move, 0, make_lparam(window.data1, window.data2))
                          : make(id, wm_size, size_restored, make_lparam(window.data1, window.data2)));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back(make(id, wm_size, size_minimized, 0));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        if (size_)
            size_(id, width, height);
        out.push_back(make(id, wm_size, window.event == SDL_WINDOWEVENT_MAXIMIZED ? size_maximized : size_restored,
                           make_lparam(width, height)));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        out.push_back(make(id, wm_mouseleave, 0, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(make(id, wm_setfocus, 0, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back(make(id, wm_killfocus, 0, 0));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(make(id, wm_close, 0, 0));
        break;
    default:
        break;
    }
}

}  // namespace kelo::gl::sdl
