// Real SDL events through the window procedure into the toolkit.
#include "kelo/gl/message_queue.h"
#include "kelo/gl/sdl/gl_window_sdl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/ui/wixel/tests/support/input_items.h"
#include "kelo/system/win32_messages.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

namespace kelo::wixel {
namespace {

// Puts the toolkit's input fixture behind a check for a display. A real SDL window is needed here,
// so without one the test is skipped before the base fixture is set up.
class interface_sdl_input_test : public test::input_fixture {
protected:
    void SetUp() override
    {
        std::string reason;
        if (!kelo::test::display_available(&reason))
            GTEST_SKIP() << reason;
        test::input_fixture::SetUp();
    }

    // Fills a left button event as SDL would send it. A type other than SDL_MOUSEBUTTONDOWN gives
    // the released state, and the window id ties the event to its window.
    SDL_Event button(Uint32 window_id, Uint32 type, int x, int y) const
    {
        SDL_Event event{};
        event.button.type = type;
        event.button.windowID = window_id;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
};

TEST_F(interface_sdl_input_test, a_click_pushed_to_sdl_reaches_the_item_under_it)
{
    gl::gl_window_sdl window("input", 0, 0, 320, 240, ws_popup, false);
    ASSERT_TRUE(window.is_valid());
    ui().register_window_input();
    // The probe's corner is at (20 + 20, 30 + 40) = (40, 70), so a click at (50, 80) must arrive
    // as local (10, 10).
    test::window_box* w = add_window({20, 30}, {200, 150});
    test::mouse_probe* probe = add_probe(*w, {20, 40}, {60, 30});

    SDL_Event down = button(window.get_handle(), SDL_MOUSEBUTTONDOWN, 50, 80);
    SDL_Event up = button(window.get_handle(), SDL_MOUSEBUTTONUP, 50, 80);
    // SDL copies the event into its queue and answers 1; 0 would mean that a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&up), 1);

    auto* queue = gl::message_queue::instance();
    gl::window_message message;
    // Window events may come first; both button messages within the deadline.
    for (int i = 0; i < 100 && probe->calls.size() < 2; ++i) {
        // A failed get ends the loop, and the count of calls below then fails the test instead of
        // letting it hang.
        if (!queue->get(message, 5000))
            break;
        queue->dispatch(message);
    }
    ASSERT_EQ(probe->calls.size(), 2u);
    EXPECT_EQ(probe->calls[0].state, mouse_state::pressed);
    EXPECT_EQ(probe->calls[0].local, (point{10, 10}));
    EXPECT_EQ(probe->calls[1].state, mouse_state::released);
    // The click must also have given the probe the focus.
    EXPECT_EQ(ui().get_focus_item(), probe);
}

}  // namespace
}  // namespace kelo::wixel
