#pragma once

#include "kelo/system/key_modifiers_state.h"

#include <cstdint>
#include <string>

// Texts of virtual-key codes on a US layout, whatever the system's layout,
// Caps Lock or Num Lock.
namespace kelo::key_utils {

// A key with the modifiers that go with it; a keyboard shortcut record
// begins with these fields.
struct key_combination {
    std::int32_t key = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

// The key's display name ("Enter", "NUM 0", "F2"); empty for codes without one.
std::string get_key_name(std::int32_t key);

// "Ctrl+", "Shift+", "Alt+" (always in this order, each when held), then the
// key's name: "Ctrl+Shift+S".
std::string to_string(const key_combination& combination);

// The text the key types; only shift of the modifiers counts. Empty for keys
// that type nothing.
std::string translate(std::int32_t key, const key_modifiers_state& modifiers);

}  // namespace kelo::key_utils
