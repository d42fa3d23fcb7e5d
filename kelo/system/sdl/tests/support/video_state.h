#pragma once

#include "kelo/system/sdl/sdl_video.h"

#include <string>

namespace kelo::test {

// The video driver SDL runs on and SDL's last word, for a failure's message:
// on a driver that draws nowhere, no display answered the test.
inline std::string video_state()
{
    return "SDL's video driver \"" + sdl::current_video_driver() + "\"; SDL said: " + sdl::last_error().quoted();
}

}  // namespace kelo::test
