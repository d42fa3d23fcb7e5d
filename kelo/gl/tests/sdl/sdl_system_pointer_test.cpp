// The window system's pointer events as SDL hands them over: which buttons
// they say are down.
#include "kelo/gl/sdl/sdl_system_pointer.h"

#include "kelo/gl/sdl/sdl_video.h"
#include "kelo/gl/tests/support/gl_test_window.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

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

// A shown SDL window, and another client of the same display that presses
// and releases buttons on it as the window system would.
class sdl_told_release : public testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        if (!kelo::test::display_available(&reason))
            GTEST_SKIP() << reason;
        ASSERT_TRUE(kelo::gl::sdl::init_video());
        window_ = SDL_CreateWindow("told release", 0, 0, 200, 100, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        display_ = info.info.x11.display;
        x_window_ = info.info.x11.window;
        other_ = XOpenDisplay(DisplayString(display_));
        ASSERT_NE(other_, nullptr);
    }

    void TearDown() override
    {
        if (window_ != nullptr && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0) {
            send(ButtonRelease);
            take_button_events();
        }
        if (other_ != nullptr)
            XCloseDisplay(other_);
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
    }

    // The other client's press or release of the left button on the
    // window, waiting in SDL's connection once this returns.
    void send(int type)
    {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.window = x_window_;
        event.xbutton.root = DefaultRootWindow(other_);
        event.xbutton.button = Button1;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.x = 20;
        event.xbutton.y = 10;
        event.xbutton.same_screen = True;
        XSendEvent(other_, x_window_, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(other_, False);
        // Sent on before the other client's answer; read in with this one's.
        XSync(display_, False);
    }

    // The button events SDL makes of what is waiting: "down" or "up".
    std::vector<std::string> take_button_events()
    {
        SDL_PumpEvents();
        std::vector<std::string> seen;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) == 1)
            seen.push_back(event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up");
        return seen;
    }

    SDL_Window* window_ = nullptr;
    Display* display_ = nullptr;
    Window x_window_ = 0;
    Display* other_ = nullptr;
};

TEST_F(sdl_told_release, a_press_waiting_when_sdl_is_told_of_a_release_comes_after_it_and_is_held)
{
    // SDL holds the left button. It may pass over a press that comes just
    // as its window takes the keyboard; then the hand presses again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        send(ButtonPress);
        take_button_events();
    }
    ASSERT_NE(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK, 0u) << "SDL took no press";

    // The button went up where SDL never heard of it and was pressed again
    // on the window; that press is waiting as SDL is told of the release.
    send(ButtonPress);
    kelo::gl::sdl::tell_release(SDL_GetWindowID(window_), SDL_BUTTON_LEFT);
    XSync(display_, False);
    EXPECT_EQ(take_button_events(), (std::vector<std::string>{"up", "down"}));
    EXPECT_NE(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK, 0u) << "the new press is not held";
}

#endif

}  // namespace
