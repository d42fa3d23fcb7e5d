#pragma once

#include "kelo/gl/ui/wixel/event.h"

#include <cstdint>
#include <string>

namespace kelo::wixel {

// A key with the modifiers that must be held (exactly these) and the id of
// the event thrown when it fires.
struct shortcut {
    std::int32_t key_code = 0;  // Win32 virtual-key code
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    std::int32_t target_id = invalid_id;  // invalid_id: the item that owns the record
    // Bit n set: fires on key transition n (1 first press, 2 repeat, 3 release).
    std::uint32_t key_state_mask = 2;
    std::string text;
    std::string name;
    std::string context = "Global";
    bool allowed_while_locked = false;  // fires under a modal pop-up too
};

}  // namespace kelo::wixel
