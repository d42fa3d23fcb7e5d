#pragma once

#include "kelo/gl/ui/wixel/mouse_state.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel::test {

// Short names of the pointer states, for tables of mouse sequences.
inline constexpr std::int32_t press = mouse_state::pressed;
inline constexpr std::int32_t release = mouse_state::released;
inline constexpr std::int32_t drag = mouse_state::dragged;
inline constexpr std::int32_t double_click = mouse_state::double_click;

// A double click with the left button as the window sends it: the first
// click, then the double-click record and its release.
inline void double_click_at(wixel_interface& ui, point p)
{
    ui.mouse_input(p.x, p.y, 0, mouse_state::pressed);
    ui.mouse_input(p.x, p.y, 0, mouse_state::released);
    ui.mouse_input(p.x, p.y, 0, mouse_state::double_click);
    ui.mouse_input(p.x, p.y, 0, mouse_state::released);
}

}  // namespace kelo::wixel::test
