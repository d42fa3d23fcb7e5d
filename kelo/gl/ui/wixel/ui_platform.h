#pragma once

#include "kelo/system/key_modifiers_state.h"

#include <cstdint>

namespace kelo::wixel {

// What the toolkit asks of the platform: the clock, the modifier keys and
// the pointer's cursor. The interface holds one: the system's in the
// program, a fake that tests set in unit tests.
class ui_platform {
public:
    virtual ~ui_platform() = default;

    // Milliseconds of the monotonic system clock.
    virtual std::uint64_t now_ms() = 0;
    // The modifier keys held now.
    virtual key_modifiers_state modifier_keys() = 0;
    // A Win32 cursor id (kelo/system/cursor_ids.h).
    virtual void set_cursor_shape(int id) = 0;
    // Moves the pointer to a point of the active window's client area.
    virtual void set_cursor_position(int x, int y) = 0;
    virtual void hide_cursor() = 0;
    virtual void show_cursor() = 0;
};

}  // namespace kelo::wixel
