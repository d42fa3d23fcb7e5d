#pragma once

#include <cstdint>

namespace kelo::gl {

// A platform window as the rendering layer names it; 0 is no window.
using window_handle = std::uint32_t;

// Which modifier keys were down when a message was produced, so the window
// procedure sees the keyboard as it was at that message, not as it is now.
struct message_modifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

// Where the pointer was on the desktop when a message was produced. A mouse
// message's own point is in its window as the window stood then: once the
// window has moved, only this point still measures the pointer's travel.
struct message_point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const message_point&, const message_point&) = default;
};

// One window message in the Win32 numbering (kelo/system/win32_messages.h).
struct window_message {
    window_handle window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::uint64_t lparam = 0;
    message_modifiers modifiers;
    message_point pointer;
};

}  // namespace kelo::gl
