/*
 * Checks how the SDL platform turns what SDL reports into screens and a pointer position. The
 * first test runs the whole application on a real display and maximises a container in its
 * interface. The second hands the platform its own readers for displays and work areas, so that it
 * can count readings and work out each expected screen. The third dispatches one message through
 * the shared queue and has no display check.
 */
#include "libs/zandor_monitoring/sdl/sdl_app_platform.h"

#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/sdl/sdl_video.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/win32_messages.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/application.h"
#include "libs/zandor_monitoring/tests/fakes.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace kelo::test {
namespace {

TEST(sdl_app_platform, the_displays_sdl_reports_reach_the_interface_as_screens_in_window_pixels)
{
    if (!display_available(nullptr))
        GTEST_SKIP() << "no display";
    temp_folder temp;
    working_folder here(temp.path());
    // The interface is one shared instance, so one left by an earlier test goes before this
    // application starts.
    wixel::wixel_interface::destroy_instance();
    sdl_app_platform platform;
    fake_view_state view;
    auto app = std::make_unique<application>(platform, std::make_unique<fake_view>(view));
    std::string error;
    ASSERT_TRUE(app->start(error)) << error;
    app->tick();

    // The window stands at 120, 120 on the first display, which a maximised
    // container covers.
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    wixel::wixel_interface* ui = wixel::wixel_interface::current();
    auto* box = new wixel::widget("box", 77, true, true, false, {0, 0});
    box->set_maximizable(true);
    ui->insert_container(box);
    ui->maximize(box, 0);
    // Positions count from the window's corner: a display at 0, 0 puts the box at -120, -120.
    EXPECT_EQ(box->position(), (wixel::point{display.x - 120, display.y - 120}));
    EXPECT_EQ(box->size(), (wixel::extent{display.w, display.h}));

    // Taken out of the application so that the window outlives both it and the interface, and is
    // destroyed last.
    std::unique_ptr<app_window> window = app->take_window();
    app.reset();
    wixel::wixel_interface::destroy_instance();
    window.reset();
}

// The screens are the parts windows may use: a panel along the foot of the
// display (the work area ends 40 rows higher) is no part of its screen. A
// panel comes and goes with no display change: each press reads it again.
TEST(sdl_app_platform, the_screens_are_read_again_after_sdl_reports_a_display_change_or_a_press)
{
    if (!display_available(nullptr) || !gl::sdl::init_video())
        GTEST_SKIP() << "no display";
    int readings = 0;
    int panel = 40;
    sdl_app_platform platform(
        [&readings] {
            ++readings;
            gl::display_modes modes;
            // The width tells which reading a screen came from: the first gives 1001, the second
            // 1002.
            modes.screens[0].parts[0].width = 1000 + readings;
            return modes;
        },
        [&panel] { return std::vector<window_rect>{{0, 0, 4000, 768 - panel}}; });
    platform.watch_displays();
    EXPECT_EQ(platform.get_screens(), (std::vector<window_rect>{{0, 0, 1001, 728}}));
    // No event came between the two calls, so the kept answer serves and the count stays at 1.
    EXPECT_EQ(platform.get_screens(), (std::vector<window_rect>{{0, 0, 1001, 728}}));
    EXPECT_EQ(readings, 1);

    SDL_Event changed{};
    changed.display.type = SDL_DISPLAYEVENT;
    changed.display.event = SDL_DISPLAYEVENT_CONNECTED;
    ASSERT_EQ(SDL_PushEvent(&changed), 1) << SDL_GetError();
    EXPECT_EQ(platform.get_screens(), (std::vector<window_rect>{{0, 0, 1002, 728}}));
    EXPECT_EQ(readings, 2);

    panel = 0;
    SDL_Event pressed{};
    pressed.button.type = SDL_MOUSEBUTTONDOWN;
    pressed.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&pressed), 1) << SDL_GetError();
    // The work area now ends at 768 - 0, so the height goes from 728 to 768.
    EXPECT_EQ(platform.get_screens(), (std::vector<window_rect>{{0, 0, 1003, 768}}));
    EXPECT_EQ(readings, 3);
    // Pushed events left in the queue could reach a later test in the same process.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(sdl_app_platform, the_pointer_is_where_the_handled_message_says_it_was)
{
    sdl_app_platform platform;
    gl::window_message moved;
    moved.message = wm_mousemove;
    moved.pointer = {640, 360};
    gl::message_queue::instance()->dispatch(moved);
    EXPECT_EQ(platform.pointer_at_message(), (desktop_point{640, 360}));
}

}  // namespace
}  // namespace kelo::test
