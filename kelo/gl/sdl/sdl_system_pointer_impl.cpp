#include "kelo/gl/sdl/sdl_system_pointer.h"

#include "kelo/gl/sdl/sdl_button_map.h"

#include "kelo/gl/sdl/sdl_x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kelo::gl::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// X's state bit of a core button.
unsigned int x_mask_of(const sdl_button& button)
{
    // Button1Mask to Button5Mask are consecutive bits.
    return Button1Mask << (button.core_number - Button1);
}

std::uint32_t buttons_of_state(unsigned int state)
{
    std::uint32_t buttons = 0;
    for (const sdl_button& b : sdl_buttons)
        if (b.core_number != 0 && (state & x_mask_of(b)) != 0)
            buttons |= SDL_BUTTON(b.button);
    return buttons;
}

// SDL's number of X's core button; 0 for the others.
std::uint8_t sdl_number_of_core(unsigned int x_button)
{
    for (const sdl_button& b : sdl_buttons)
        if (b.core_number != 0 && b.core_number == x_button)
            return b.button;
    return 0;
}

template <typename x11_event>
system_pointer_event made_of(system_pointer_event::kind what, const x11_event& e)
{
    return {what, e.x, e.y, e.x_root, e.y_root, static_cast<std::uint32_t>(e.time), buttons_of_state(e.state),
            e.send_event != 0};
}

}  // namespace
#endif

bool read_system_pointer_event(const SDL_SysWMmsg& message, system_pointer_event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x11 = message.msg.x11.event;
    switch (x11.type) {
    case MotionNotify: event = made_of(system_pointer_event::kind::motion, x11.xmotion); return true;
    case ButtonPress:
    case ButtonRelease:
        event = made_of(system_pointer_event::kind::button, x11.xbutton);
        if (x11.type == ButtonPress)
            event.pressed = sdl_number_of_core(x11.xbutton.button);
        return true;
    case EnterNotify:
    case LeaveNotify: event = made_of(system_pointer_event::kind::crossing, x11.xcrossing); return true;
    case KeyPress:
    case KeyRelease: event = made_of(system_pointer_event::kind::key, x11.xkey); return true;
    default: return false;
    }
#else
    (void)message;
    (void)event;
    return false;
#endif
}

bool read_desktop_pointer(std::uint32_t window_id, system_pointer_event& now)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window window = 0;
    if (!x11_window_of(SDL_GetWindowFromID(window_id), display, window))
        return false;
    Window root = 0;
    Window child = 0;
    int desktop_x = 0;
    int desktop_y = 0;
    int x = 0;
    int y = 0;
    unsigned int state = 0;
    // A round trip: the events sent before the answer are in the queue after it.
    if (!XQueryPointer(display, window, &root, &child, &desktop_x, &desktop_y, &x, &y, &state))
        return false;
    now = {system_pointer_event::kind::reading, x, y, desktop_x, desktop_y, 0, buttons_of_state(state), false};
    return true;
#else
    (void)window_id;
    (void)now;
    return false;
#endif
}

void enable_system_pointer_events()
{
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void keep_capture_across_entry(const SDL_SysWMmsg& message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11)
        return;
    const XCrossingEvent& entry = message.msg.x11.event.xcrossing;
    if (entry.type != EnterNotify || entry.send_event || buttons_of_state(entry.state) == 0)
        return;
    // SDL's capture window is the one with the keyboard; it keeps the flag
    // after its hold is gone, and lets go by it at the release.
    SDL_Window* captured = SDL_GetKeyboardFocus();
    Display* display = nullptr;
    Window window = 0;
    if (captured == nullptr || (SDL_GetWindowFlags(captured) & SDL_WINDOW_MOUSE_CAPTURE) == 0 ||
        !x11_window_of(captured, display, window) || window != entry.window)
        return;
    // As SDL's own capture holds it.
    XGrabPointer(display, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(display);
#else
    (void)message;
#endif
}

void tell_release(std::uint32_t window_id, std::uint8_t button)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // The core buttons only: the window system says nothing of the others'
    // state, so no release of theirs is ever found missing.
    const sdl_button* core = find_sdl_button(button);
    if (core == nullptr || core->core_number == 0 ||
        (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(button)) == 0)
        return;
    Display* display = nullptr;
    Window window = 0;
    if (!x11_window_of(SDL_GetWindowFromID(window_id), display, window))
        return;
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.send_event = True;  // made up here: it says nothing true of the buttons
    release.xbutton.display = display;
    release.xbutton.window = window;
    release.xbutton.root = DefaultRootWindow(display);
    release.xbutton.button = core->core_number;
    release.xbutton.state = x_mask_of(*core);
    release.xbutton.same_screen = True;
    // At the head of the queue SDL reads, not through the window system: a
    // press that reached the window system first would come to SDL before
    // it, while SDL still takes the button for held, and be dropped.
    XPutBackEvent(display, &release);
#else
    (void)window_id;
    (void)button;
#endif
}

}  // namespace kelo::gl::sdl
