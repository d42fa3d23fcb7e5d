#pragma once

#include "kelo/system/win32_messages.h"

#include <SDL.h>

#include <cstdint>

namespace kelo::gl::sdl {

// What an SDL mouse button becomes in the window messages, and what the
// window system calls it.
struct sdl_button {
    std::uint8_t button = 0;  // SDL's number
    std::uint32_t flag = 0;   // mk_* flag while it is held
    std::uint32_t down = 0;   // its messages
    std::uint32_t up = 0;
    std::uint32_t double_click = 0;
    // Which X button it is, in the high word of wparam; 0 for the others.
    std::uint16_t xbutton = 0;
    // The window system's number of a core button (1 to 3), the only ones
    // whose state it tells; 0 for the others.
    unsigned int core_number = 0;
};

// Every button SDL names. The core buttons come first, in the window
// system's order.
inline constexpr sdl_button sdl_buttons[] = {
    {SDL_BUTTON_LEFT, mk_lbutton, wm_lbuttondown, wm_lbuttonup, wm_lbuttondblclk, 0, 1},
    {SDL_BUTTON_MIDDLE, mk_mbutton, wm_mbuttondown, wm_mbuttonup, wm_mbuttondblclk, 0, 2},
    {SDL_BUTTON_RIGHT, mk_rbutton, wm_rbuttondown, wm_rbuttonup, wm_rbuttondblclk, 0, 3},
    {SDL_BUTTON_X1, mk_xbutton1, wm_xbuttondown, wm_xbuttonup, wm_xbuttondblclk, 1, 0},
    {SDL_BUTTON_X2, mk_xbutton2, wm_xbuttondown, wm_xbuttonup, wm_xbuttondblclk, 2, 0},
};

// The row of an SDL button; null for a number SDL gives no name.
constexpr const sdl_button* find_sdl_button(std::uint8_t button)
{
    for (const sdl_button& b : sdl_buttons)
        if (b.button == button)
            return &b;
    return nullptr;
}

// The mk_* flags of the buttons held in SDL's button mask.
constexpr std::uint32_t button_flags_of_state(std::uint32_t sdl_state)
{
    std::uint32_t flags = 0;
    for (const sdl_button& b : sdl_buttons)
        if (sdl_state & SDL_BUTTON(b.button))
            flags |= b.flag;
    return flags;
}

// The mk_* flags of the core buttons.
constexpr std::uint32_t core_button_flags()
{
    std::uint32_t flags = 0;
    for (const sdl_button& b : sdl_buttons)
        if (b.core_number != 0)
            flags |= b.flag;
    return flags;
}

}  // namespace kelo::gl::sdl
