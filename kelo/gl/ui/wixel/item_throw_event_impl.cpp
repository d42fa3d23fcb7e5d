// Handing an item's events on. Until the interface has its event queue, an
// event goes straight to the item's own handler.
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

void item::throw_event(event e)
{
    wixel_interface* ui = wixel_interface::current();
    if (e.event_name.empty())
        e.event_name = label_;
    if (e.string_id.empty())
        e.string_id = string_id_;
    if (ui)
        e.key_modifiers_state = ui->platform().modifier_keys();
    if (callback_)
        callback_(e);
}

}  // namespace kelo::wixel
