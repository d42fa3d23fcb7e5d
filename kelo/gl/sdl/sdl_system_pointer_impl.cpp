#include "kelo/gl/sdl/sdl_system_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kelo::gl::sdl {

bool read_system_pointer_event(const SDL_SysWMmsg& message, system_pointer_event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x11 = message.msg.x11.event;
    switch (x11.type) {
    case MotionNotify:
        event = {system_pointer_event::kind::motion, x11.xmotion.x, x11.xmotion.y, x11.xmotion.x_root,
                 x11.xmotion.y_root, static_cast<std::uint32_t>(x11.xmotion.time)};
        return true;
    case ButtonPress:
    case ButtonRelease:
        event = {system_pointer_event::kind::button, x11.xbutton.x, x11.xbutton.y, x11.xbutton.x_root,
                 x11.xbutton.y_root, static_cast<std::uint32_t>(x11.xbutton.time)};
        return true;
    case EnterNotify:
    case LeaveNotify:
        event = {system_pointer_event::kind::crossing, x11.xcrossing.x, x11.xcrossing.y, x11.xcrossing.x_root,
                 x11.xcrossing.y_root, static_cast<std::uint32_t>(x11.xcrossing.time)};
        return true;
    default:
        return false;
    }
#else
    (void)message;
    (void)event;
    return false;
#endif
}

void enable_system_pointer_events()
{
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

}  // namespace kelo::gl::sdl
