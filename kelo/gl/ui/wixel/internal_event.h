#pragma once

#include "kelo/gl/ui/wixel/event.h"

#include <functional>
#include <memory>

namespace kelo::wixel {

// A queued event that goes to its item's own handler instead of the
// application's callback.
struct internal_event {
    event e;
    std::function<void(event&)> handler;
    // The posting item's lifetime: once it expires the record is dropped
    // unseen. Records without an owner are always delivered.
    std::weak_ptr<const void> owner;
    bool has_owner = false;

    bool owner_gone() const { return has_owner && owner.expired(); }
};

}  // namespace kelo::wixel
