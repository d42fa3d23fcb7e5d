#pragma once

#include "kelo/gl/ui/wixel/event.h"

#include <functional>

namespace kelo::wixel {

// A queued event that goes to its item's own handler instead of the
// application's callback.
struct internal_event {
    event e;
    std::function<void(event&)> handler;
};

}  // namespace kelo::wixel
