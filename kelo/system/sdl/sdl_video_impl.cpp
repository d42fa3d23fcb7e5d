/*
 * Counts the holders of SDL's video under one mutex: the first acquire starts the subsystem, and
 * the release that takes the count to zero stops it. A failed start leaves the count at zero, so
 * the next acquire tries again.
 */
#include "kelo/system/sdl/sdl_video.h"

#include "kelo/log_stream.h"
#include "kelo/rate_limiter.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

namespace kelo::sdl {

namespace {

std::mutex video_mutex;
int video_references = 0;

}  // namespace

outside_text last_error()
{
    return outside_text(SDL_GetError());
}

bool acquire_video()
{
    std::lock_guard<std::mutex> lock(video_mutex);
    if (video_references == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        static rate_limiter limiter(10000);
        log_rate_limited(limiter, log_level::warning, "SDL video unavailable: " + last_error().quoted());
        return false;
    }
    ++video_references;
    return true;
}

void release_video()
{
    std::lock_guard<std::mutex> lock(video_mutex);
    // Without this an extra release would take the count to -1, and the next acquire would skip
    // the start.
    if (video_references == 0)
        return;
    if (--video_references == 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string current_video_driver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr ? driver : "none";
}

bool draws_on_a_screen(const char* driver)
{
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace kelo::sdl
