#pragma once

#include <cstdint>

namespace kelo::wixel {

// The program's window as the fullscreen hand-over sees it (leaving
// fullscreen around a system dialog and coming back). Without one the
// window never counts as fullscreen.
class window_control {
public:
    struct rect {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
    };

    virtual ~window_control() = default;
    // The real state of the window now.
    virtual bool is_fullscreen() = 0;
    virtual rect window_rect() = 0;
    virtual void move_window(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
};

}  // namespace kelo::wixel
