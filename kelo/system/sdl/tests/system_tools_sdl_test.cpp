/*
 * Checks the cursor and modifier key operations of system_tools against SDL's own state: the
 * current cursor, its visibility, the pointer's place. The cursor tests share the one instance and
 * SDL's process-wide video, so what one test leaves held matters to the next. Two of them skip
 * without a display; the one for a driver that makes no cursors needs video stopped first, and
 * destroys the instance before and after.
 */
#include "kelo/system/cursor_ids.h"
#include "kelo/system/sdl/sdl_video.h"
#include "kelo/system/sdl/tests/support/video_state.h"
#include "kelo/system/system_tools.h"
#include "kelo/tests/support/environment_variable.h"
#include "kelo/tests/support/log_capture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using kelo::system_tools;

TEST(system_tools_sdl, modifier_keys_follow_the_keyboard_state)
{
    struct case_ {
        int held;
        bool ctrl;
        bool alt;
        bool shift;
    };
    // The key of either side counts and the lock keys do not: right Ctrl with left Shift gives
    // ctrl and shift, while Caps Lock with Num Lock gives nothing.
    const case_ cases[] = {
        {KMOD_NONE, false, false, false},
        {KMOD_LCTRL, true, false, false},
        {KMOD_RCTRL | KMOD_LSHIFT, true, false, true},
        {KMOD_RALT, false, true, false},
        {KMOD_LCTRL | KMOD_LALT | KMOD_RSHIFT | KMOD_CAPS, true, true, true},
        {KMOD_CAPS | KMOD_NUM, false, false, false},
    };
    for (const auto& c : cases) {
        SDL_SetModState(static_cast<SDL_Keymod>(c.held));
        const kelo::key_modifiers_state state = system_tools::get_modifier_keys();
        EXPECT_EQ(state.ctrl, c.ctrl) << c.held;
        EXPECT_EQ(state.alt, c.alt) << c.held;
        EXPECT_EQ(state.shift, c.shift) << c.held;
    }
    SDL_SetModState(KMOD_NONE);
}

TEST(system_tools_sdl, system_cursor_ids_are_the_windows_ones)
{
    using namespace kelo::cursor_id;
    for (int id : {32512, 32513, 32514, 32515, 32516, 32642, 32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651})
        EXPECT_TRUE(is_system_cursor(id)) << id;
    // 32647 is the gap between 32646 and 32648; the next four lie just outside the runs that start
    // at 32512 and 32642.
    for (int id : {32647, 32511, 32517, 32641, 32652, 100})
        EXPECT_FALSE(is_system_cursor(id)) << id;
}

TEST(system_tools_sdl, cursor_shapes_are_set_on_the_display)
{
    kelo::sdl::video_reference video;
    if (!video.is_usable())
        GTEST_SKIP() << "no display";
    SDL_Window* window = SDL_CreateWindow("cursor", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << kelo::test::video_state();

    kelo::test::log_capture capture;
    system_tools* tools = system_tools::instance();
    tools->set_cursor_shape(kelo::cursor_id::text_beam);
    SDL_Cursor* beam = SDL_GetCursor();
    ASSERT_NE(beam, nullptr) << kelo::test::video_state();
    tools->set_cursor_shape(kelo::cursor_id::size_w_e);
    EXPECT_NE(SDL_GetCursor(), beam) << kelo::test::video_state();
    tools->set_cursor_shape(kelo::cursor_id::text_beam);
    EXPECT_EQ(SDL_GetCursor(), beam) << "each shape is made once";
    // Both shapes have an SDL counterpart, so on a real display nothing may have been logged up to
    // here.
    for (const std::string& text : capture.take_texts())
        ADD_FAILURE() << text;

    // A cursor of the program's own: none ships, the arrow stands in, said once.
    tools->set_cursor_shape(32647);
    SDL_Cursor* stand_in = SDL_GetCursor();
    tools->set_cursor_shape(kelo::cursor_id::arrow);
    EXPECT_EQ(SDL_GetCursor(), stand_in);
    tools->set_cursor_shape(32647);
    // The second request finds the id in reported_ids and logs nothing. That set lives as long as
    // the instance, so the count is 1 only if no earlier test asked this instance for 32647.
    EXPECT_EQ(capture.count_containing("no cursor 32647"), 1);

    tools->hide_cursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    tools->show_cursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SDL_DestroyWindow(window);
}

// On a driver that makes no cursors (SDL's video runs on "offscreen" when no
// display answers), each shape asked for is said once, with SDL's word.
TEST(system_tools_sdl, a_cursor_sdl_cannot_show_is_logged_once_per_shape_with_sdls_word_and_driver)
{
    // The tools may hold video on the display from an earlier test.
    system_tools::destroy_instance();
    // Running video keeps its driver: SDL reads the variable set below only when video starts.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "video is held by another part of this process";
    kelo::test::scoped_environment_variable offscreen("SDL_VIDEODRIVER", "offscreen");
    kelo::test::log_capture capture;
    system_tools* tools = system_tools::instance();
    for (int id : {kelo::cursor_id::text_beam, kelo::cursor_id::size_w_e, kelo::cursor_id::text_beam,
                   kelo::cursor_id::size_w_e})
        tools->set_cursor_shape(id);
    const std::vector<std::string> texts = capture.take_texts();
    // Lets go of the video that draws nowhere.
    system_tools::destroy_instance();

    // Four requests, two shapes: creation fails and is tried again each time, but reported_shapes
    // lets only the first failure of each shape reach the log, in the order asked.
    ASSERT_EQ(texts.size(), 2u);
    const char* ids[] = {"32513", "32644"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_NE(texts[i].find("the cursor " + std::string(ids[i]) + " cannot be shown"), std::string::npos)
            << texts[i];
        EXPECT_NE(texts[i].find("video driver \"offscreen\": CreateSystemCursor is not currently supported"),
                  std::string::npos)
            << texts[i];
    }
}

TEST(system_tools_sdl, the_cursor_moves_to_a_point_of_the_windows_client_area)
{
    kelo::sdl::video_reference video;
    if (!video.is_usable())
        GTEST_SKIP() << "no display";
    SDL_Window* window = SDL_CreateWindow("cursor", 40, 30, 200, 100, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    ASSERT_NE(window, nullptr);
    int window_x = 0;
    int window_y = 0;
    // The window may not have landed at 40, 30, so its real position is the base: from 40, 30 the
    // point 10, 20 would be 50, 50 on the screen.
    SDL_GetWindowPosition(window, &window_x, &window_y);

    // In a window of 200 by 100 the point 199, 99 is the last pixel.
    const std::pair<int, int> points[] = {{10, 20}, {0, 0}, {199, 99}, {123, 45}};
    for (const auto& [x, y] : points) {
        system_tools::instance()->set_cursor_position(x, y, SDL_GetWindowID(window));
        int screen_x = -1;
        int screen_y = -1;
        SDL_GetGlobalMouseState(&screen_x, &screen_y);
        EXPECT_EQ(screen_x, window_x + x) << x << "," << y;
        EXPECT_EQ(screen_y, window_y + y) << x << "," << y;
    }
    SDL_DestroyWindow(window);
}

}  // namespace
