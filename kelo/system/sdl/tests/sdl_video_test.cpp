#include "kelo/system/sdl/sdl_video.h"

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

}  // namespace
