#pragma once

#include "kelo/gl/gl_context.h"

#include <atomic>

struct SDL_Window;

namespace kelo::gl {

// An OpenGL context of an SDL window. It asks for the version of the GL
// settings in the compatibility profile (with the debug flag when debug
// output is on) and falls back to the driver's default context.
class gl_context_sdl : public gl_context {
public:
    gl_context_sdl() = default;
    ~gl_context_sdl() override;

    bool init(window_handle window, bool vsync, int pixel_format, bool make_current_now) override;
    // Probes whether a window with the type's pixel format can be made and
    // returns the type as its format, or -1. The window's own format is
    // fixed when the window is created.
    int check_format(window_handle window, int context_type) override;
    // SDL shares objects only when a context is created, never afterwards.
    bool share_lists(gl_context* other) override;
    void destroy() override;
    bool make_current() override;
    bool release_current() override;
    bool swap_buffers() override;
    bool vsync() override;
    bool set_vsync(bool on) override;
    void* get_device_context() const override;
    void* get_render_context() const override;

    // Sets SDL's frame-buffer attributes of a context type for the next
    // window made; the type-0 set otherwise.
    static void set_pixel_format_attributes(int context_type);

private:
    void* create_full_context(SDL_Window* window);
    void* create_generic_context(SDL_Window* window);
    void log_format() const;
    void install_debug_output();

    window_handle window_ = 0;
    SDL_Window* device_ = nullptr;
    std::atomic<void*> render_context_{nullptr};
};

}  // namespace kelo::gl
