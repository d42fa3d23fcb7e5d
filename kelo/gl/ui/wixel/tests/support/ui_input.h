#pragma once

#include "kelo/gl/ui/wixel/mouse_state.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel::test {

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
