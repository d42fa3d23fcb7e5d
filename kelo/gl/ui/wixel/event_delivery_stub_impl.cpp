// Stand-in for the event delivery: hands the queued events to the
// application's callback. The event queue's own delivery replaces it.
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

void wixel_interface::throw_all_events()
{
    for (event& e : std::exchange(event_queue_, {}))
        if (event_callback_)
            event_callback_(e);
}

}  // namespace kelo::wixel
