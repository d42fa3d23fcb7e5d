#pragma once

namespace kelo::gl {

// What the first GL context learns of the driver.
struct gl_limits {
    int max_texture_size = 0;  // width and height alike
    int max_3d_texture_depth = 0;
    int max_framebuffer_width = 0;
    int max_framebuffer_height = 0;
};

// Starts GLEW with the new context current. Only the first call in the
// process tries; true only for the call that started GLEW successfully.
// A failure is logged once and not tried again.
bool start_glew();

// True once GLEW has been started successfully.
bool is_glew_started();

// Reads and logs the limits the first time it is called in the process.
void read_gl_limits();

// The limits read by read_gl_limits(); zeros before.
gl_limits get_gl_limits();

}  // namespace kelo::gl
