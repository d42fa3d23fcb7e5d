#pragma once

namespace kelo {

// Which modifier keys are held: one byte each, in this order.
struct key_modifiers_state {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

}  // namespace kelo
