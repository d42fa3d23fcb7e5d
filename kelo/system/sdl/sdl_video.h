#pragma once

#include "kelo/outside_text.h"

#include <string>

namespace kelo::sdl {

// SDL's last error. It is outside text: it may name what the environment
// gave (the driver in SDL_VIDEODRIVER) or what the system answered.
outside_text last_error();

// SDL's video subsystem, shared by everything in the process that needs it
// (cursors, clipboard, windows). Thread-safe; every acquire that returned
// true is paired with one release, and the subsystem stops with the last.
// False when no display can be used.
bool acquire_video();
void release_video();

// The name of the video driver SDL's video runs on; "none" when it does not run.
std::string current_video_driver();

// Whether a video driver draws on a screen. When no display answers (none
// named, or its server refused or dropped the connection), SDL starts video
// on "offscreen" all the same; that one, and "dummy" (only run when named in
// SDL_VIDEODRIVER), draw nowhere. False for none.
bool draws_on_a_screen(const char* driver);

// One reference held for the life of the object.
class video_reference {
public:
    video_reference() : acquired_(acquire_video()) {}
    ~video_reference()
    {
        if (acquired_)
            release_video();
    }
    video_reference(const video_reference&) = delete;
    video_reference& operator=(const video_reference&) = delete;

    bool is_usable() const { return acquired_; }

private:
    bool acquired_ = false;
};

}  // namespace kelo::sdl
