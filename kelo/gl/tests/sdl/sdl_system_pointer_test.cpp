// The window system's pointer events as SDL hands them over: which buttons
// they say are down.
#include "kelo/gl/sdl/sdl_system_pointer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace {

using kelo::gl::sdl::system_pointer_event;

#if defined(SDL_VIDEO_DRIVER_X11)

// An X event of that type with the buttons and keys of its state.
SDL_SysWMmsg x11_message(int type, unsigned int button, unsigned int state)
{
    SDL_SysWMmsg message{};
    SDL_VERSION(&message.version);
    message.subsystem = SDL_SYSWM_X11;
    XEvent& x11 = message.msg.x11.event;
    x11.type = type;
    if (type == MotionNotify) {
        x11.xmotion.state = state;
    } else if (type == ButtonPress || type == ButtonRelease) {
        x11.xbutton.button = button;
        x11.xbutton.state = state;
    } else if (type == EnterNotify || type == LeaveNotify) {
        x11.xcrossing.state = state;
    } else {
        x11.xkey.state = state;
    }
    return message;
}

TEST(sdl_system_pointer, only_the_left_middle_and_right_buttons_read_as_held_never_the_wheels_buttons_4_to_7)
{
    // X numbers the wheel's turns and tilts as buttons 4 to 7; 4 and 5 have
    // bits in the state, set from press to release. SDL's own button 4 is
    // the first side button, which X numbers 8 and whose state it never tells.
    constexpr unsigned int all_five = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    struct case_ {
        const char* what;
        int type;
        unsigned int button;
        unsigned int state;
        std::uint32_t held;
    };
    const case_ cases[] = {
        {"a move, the left button down", MotionNotify, 0, Button1Mask, SDL_BUTTON_LMASK},
        {"a move, the middle and right buttons down", MotionNotify, 0, Button2Mask | Button3Mask,
         SDL_BUTTON_MMASK | SDL_BUTTON_RMASK},
        {"a move, the wheel's bits set", MotionNotify, 0, Button4Mask | Button5Mask, 0},
        {"the wheel turned up, its release", ButtonRelease, 4, Button4Mask, 0},
        {"the wheel turned down, its release", ButtonRelease, 5, Button5Mask, 0},
        {"the wheel tilted left, its release", ButtonRelease, 6, 0, 0},
        {"the wheel tilted right, its release", ButtonRelease, 7, 0, 0},
        {"the left button's release, the wheel turning", ButtonRelease, 1, Button1Mask | Button4Mask,
         SDL_BUTTON_LMASK},
        {"an entry, every bit set", EnterNotify, 0, all_five, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK},
        {"a key, Shift and the wheel's bits", KeyPress, 0, ShiftMask | Button4Mask | Button5Mask, 0},
    };
    for (const auto& c : cases) {
        const SDL_SysWMmsg message = x11_message(c.type, c.button, c.state);
        system_pointer_event event;
        ASSERT_TRUE(kelo::gl::sdl::read_system_pointer_event(message, event)) << c.what;
        EXPECT_EQ(event.buttons, c.held) << c.what;
    }
}

#endif

}  // namespace
