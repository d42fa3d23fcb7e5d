#include "kelo/system/sdl/sdl_video.h"
#include "kelo/system/sdl/tests/support/video_state.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(sdl_video, the_subsystem_lives_while_any_reference_does)
{
    // Another part of this process (the clipboard) may hold it already.
    const bool held_elsewhere = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!kelo::sdl::acquire_video())
        GTEST_SKIP() << "no display";
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));
    {
        kelo::sdl::video_reference second;
        EXPECT_TRUE(second.is_usable());
        kelo::sdl::release_video();
        EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << "the second reference still holds it";
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, held_elsewhere);
    if (!held_elsewhere) {
        kelo::sdl::release_video();  // one release too many changes nothing
        EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    }
}

TEST(sdl_video, without_a_usable_display_a_reference_is_refused)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "held by another part of this process";
    const char* old = SDL_getenv("SDL_VIDEODRIVER");
    const std::string previous = old ? old : "";
    SDL_setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
    {
        kelo::sdl::video_reference video;
        EXPECT_FALSE(video.is_usable());
        EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    }
    SDL_setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
}

// The X display the tests run on answers every program, also one that comes
// as the last one leaves. An X server that resets when its last client goes
// (Xvfb without -noreset) drops a connection made meanwhile, and SDL then
// starts video on "offscreen", which draws nowhere: no cursor, no window seen.
TEST(sdl_video, the_display_answers_a_program_that_comes_as_the_last_one_leaves)
{
    const char* display = SDL_getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display";
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "held by another part of this process";
    for (int round = 0; round < 30; ++round) {
        // What SDL says then is of this start alone.
        SDL_ClearError();
        ASSERT_TRUE(kelo::sdl::acquire_video()) << kelo::test::video_state();
        const std::string driver = kelo::sdl::current_video_driver();
        const std::string state = kelo::test::video_state();
        kelo::sdl::release_video();
        ASSERT_EQ(driver, "x11") << "round " << round << ": the display " << display << " did not answer; " << state;
    }
}

}  // namespace
