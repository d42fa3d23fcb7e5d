#pragma once

#include "kelo/gl/ui/wixel/geometry.h"

#include <cstdint>

namespace kelo::wixel {

// The pointer record an item's mouse_event receives; the interface keeps one
// and fills it before each call.
struct mouse_state {
    // States.
    static constexpr std::int32_t pressed = 0;
    static constexpr std::int32_t released = 1;
    static constexpr std::int32_t moved = 2;
    static constexpr std::int32_t dragged = 3;  // moved with a button held
    static constexpr std::int32_t double_click = 4;
    static constexpr std::int32_t wheel_away = 5;
    static constexpr std::int32_t wheel_towards = 6;
    // Buttons.
    static constexpr std::int32_t left_button = 0;
    static constexpr std::int32_t middle_button = 1;

    point down_position;        // UI position of the last press or double click
    point local_down_position;  // down position minus the receiver's global position
    point position;             // current pointer position in UI coordinates
    point local_position;       // position minus the receiver's global position
    std::int32_t state = released;
    std::int32_t button = 0;  // 0 left, 1 middle, 2 right
    bool control = false;
    bool alt = false;
    bool shift = false;
};

}  // namespace kelo::wixel
