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

// The named keys: no modifier, no target, first press only, "Global".
namespace shortcut_keys {
inline shortcut named_key(std::int32_t key_code, const char* name)
{
    shortcut record;
    record.key_code = key_code;
    record.name = name;
    return record;
}
inline const shortcut space = named_key(32, "Space");
inline const shortcut left = named_key(37, "Left");
inline const shortcut up = named_key(38, "Up");
inline const shortcut right = named_key(39, "Right");
inline const shortcut down = named_key(40, "Down");
inline const shortcut del = named_key(46, "Delete");
inline const shortcut f1 = named_key(112, "F1");
inline constexpr std::int32_t f2_key_code = 113;
inline const shortcut f2 = named_key(f2_key_code, "F2");
inline const shortcut f3 = named_key(114, "F3");
inline const shortcut f4 = named_key(115, "F4");
inline const shortcut f5 = named_key(116, "F5");
inline const shortcut f6 = named_key(117, "F6");
inline const shortcut f7 = named_key(118, "F7");
inline const shortcut f8 = named_key(119, "F8");
inline const shortcut f9 = named_key(120, "F9");
inline const shortcut f10 = named_key(121, "F10");
inline const shortcut f11 = named_key(122, "F11");
inline const shortcut f12 = named_key(123, "F12");
}  // namespace shortcut_keys

// True when the record fires for the key with exactly these modifiers on
// that key transition (1 first press, 2 repeat, 3 release).
bool shortcut_matches(const shortcut& record, std::int32_t key, const key_modifiers_state& keys,
                      std::int32_t transition);

}  // namespace kelo::wixel
