#pragma once

#include <iosfwd>

namespace kelo {

// Which modifier keys are held.
struct key_modifiers_state {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    friend bool operator==(const key_modifiers_state&, const key_modifiers_state&) = default;
};

// Token-style block: "<kms>\n</cd> 1</ad> 0</sd> 0\n</kms>\n".
std::ostream& operator<<(std::ostream& stream, const key_modifiers_state& state);
// Reads a block; when the next word is not "<kms>" the stream and the state
// are left as they were. Unknown words inside the block are skipped.
std::istream& operator>>(std::istream& stream, key_modifiers_state& state);

}  // namespace kelo
