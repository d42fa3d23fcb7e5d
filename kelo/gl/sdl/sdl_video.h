#pragma once

namespace kelo::gl::sdl {

// Starts SDL's video subsystem for this process, with the hints the window
// layer relies on. Later calls only report whether it runs; a failure is
// logged and tried again at the next call.
bool init_video();

// True when SDL video runs.
bool is_video_running();

}  // namespace kelo::gl::sdl
