// The container's own events and its closing when the focus leaves it.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

constexpr std::int32_t closed_event = 23;

}  // namespace

void container::throw_event(std::int32_t kind)
{
    event e;
    e.id = id_;
    e.string_id = string_id_;
    e.type = type();
    e.event_type = kind;
    e.s_value = label_;
    // The stored size, also while minimised.
    e.a_data = size_.width;
    e.b_data = size_.height;
    item::throw_event(std::move(e));
}

void container::focus_out(item* new_focus)
{
    if (hide_on_focus_loss_ && visible_ && new_focus != this && !is_ancestor_of(new_focus)) {
        // A drop-down opened from inside this container keeps it open.
        wixel_interface* ui = wixel_interface::current();
        container* popup = ui ? ui->get_active_popup() : nullptr;
        const bool inside_popup = popup && (popup == new_focus || popup->is_ancestor_of(new_focus));
        item* owner = popup ? popup->get_parent() : nullptr;
        const bool popup_is_ours = owner && (owner == this || is_ancestor_of(owner));
        if (!(inside_popup && popup_is_ours)) {
            set_visible(false);
            throw_event(closed_event);
        }
    }
    item::focus_out(new_focus);
}

}  // namespace kelo::wixel
