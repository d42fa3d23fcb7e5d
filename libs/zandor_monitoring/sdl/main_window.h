#pragma once

#include "kelo/gl/sdl/gl_window_sdl.h"
#include "libs/zandor_monitoring/app_platform.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelo {

// The program's OpenGL window: borderless, with its context, drawing the
// toolkit's interface in a pixel-exact projection every frame.
class main_window : public gl::gl_window_sdl, public app_window {
public:
    // The borderless pop-up style the application asks for.
    static constexpr std::uint32_t popup_style = 0x86000000;

    // Creates and shows the window; init() brings up GL and the toolkit.
    main_window(const std::string& title, int x, int y, int width, int height, std::uint32_t style);

    // The GL context made current and cleared, the interface sized and
    // initialised with the skin folder, a first swap. False when the window
    // or its GL context could not be made. The icon is the application's.
    bool init(const std::string& skin_folder);

    // A viewport is never empty: a window sized 0 x 0 draws into 1 x 1.
    static int viewport_side(int side) { return side < 1 ? 1 : side; }

    // app_window
    void render() override;
    // Shown and not minimised, as the window system last told SDL.
    bool is_shown() const override;
    window_rect get_rect() const override;
    void move_to(const desktop_point& place) override;
    void resize_to(int width, int height) override;
    std::vector<desktop_size> take_size_notices() override { return std::exchange(size_notices_, {}); }
    void minimize() override;
    void set_title(const std::string& title) override { gl_window_sdl::set_title(title); }
    bool set_icon(const std::uint8_t* rgba, int width, int height) override
    {
        return gl_window_sdl::set_icon(rgba, width, height);
    }

    // The base's messages first, then a new size: the viewport follows it.
    bool window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam) override;

private:
    std::vector<desktop_size> size_notices_;
    // The window's own init(skin folder) brings GL up; callers never pick the context's form.
    using gl::gl_window_sdl::init;
};

}  // namespace kelo
