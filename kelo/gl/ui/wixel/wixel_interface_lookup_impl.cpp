// The interface's lookups over its bars, pop-ups and top containers.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

// A null source, such as an unset bar, fails the cast and adds nothing, so callers need no check.
void append_items(std::vector<item*>& found, item* source, std::int32_t id, std::int32_t type)
{
    if (auto* c = dynamic_cast<container*>(source)) {
        const std::vector<item*> more = c->get_items(id, type);
        found.insert(found.end(), more.begin(), more.end());
    }
}

// The item under a point given in the container's parent coordinates.
item* ask(container* c, const point& pointer, const hit_query& query)
{
    // A pointer at (50, 40) over a container at (30, 10) is asked about as (20, 30).
    return c->get_item_at(pointer - c->position(), query);
}

bool hides_point(const container* c, const point& pointer)
{
    return c->visible() && c->is_inside(pointer - c->position());
}

}  // namespace

std::vector<item*> wixel_interface::get_items(std::int32_t id, std::int32_t type)
{
    std::vector<item*> found;
    if (id == invalid_id)
        return found;
    for (item* bar : {top_bar_, second_bar_, bottom_bar_})
        append_items(found, bar, id, type);
    for (container* popup : popups_)
        append_items(found, popup, id, type);
    append_items(found, active_popup_, id, type);
    for (container* top : top_containers_)
        append_items(found, top, id, type);
    // The type is checked again on the merged list, so an item that a container let through with
    // another type is dropped.
    if (type != item_type::any)
        std::erase_if(found, [type](const item* it) { return !verify_item_type(it, type); });
    return found;
}

// Asks from front to back and returns the first hit. With raise set, a hit in a pop-up or top
// container also moves that one forward, so the call can change the order that later lookups see.
item* wixel_interface::get_item_under_mouse(const hit_query& query, bool raise)
{
    const point scaled = pointer_.position;
    if (active_popup_) {
        const point& pointer = active_popup_->is_alternate_mode() ? scaled : unscaled_position_;
        if (item* hit = ask(active_popup_, pointer, query))
            return hit;
    }
    for (auto it = popups_.rbegin(); it != popups_.rend(); ++it) {
        container* popup = *it;
        // Under the focus lock only the last pop-up in the list is asked, yet the others can still
        // hide the point below.
        const bool asked = !focus_lock_ || it == popups_.rbegin();
        if (asked) {
            if (item* hit = ask(popup, scaled, query)) {
                // The last element is frontmost. With pop-ups A, B, C and a hit in B, it.base()
                // points at C, and the rotation gives A, C, B.
                if (raise)
                    std::rotate(it.base() - 1, it.base(), popups_.end());
                return hit;
            }
        }
        if (hides_point(popup, scaled))
            return nullptr;
    }
    if (!focus_lock_) {
        for (item* bar : {top_bar_, bottom_bar_})
            if (auto* c = dynamic_cast<container*>(bar))
                if (item* hit = ask(c, unscaled_position_, query))
                    return hit;
    }
    if (focus_lock_)
        return nullptr;
    if (displaced_editor_) {
        const point& pointer = displaced_editor_->is_alternate_mode() ? scaled : unscaled_position_;
        if (item* hit = ask(displaced_editor_, pointer, query))
            return hit;
    }
    // Layer 2 is searched before 1 and 0, so a container outside that range is never hit. Within a
    // layer, the last in the list comes first.
    for (std::int32_t layer = 2; layer >= 0; --layer) {
        for (auto it = top_containers_.rbegin(); it != top_containers_.rend(); ++it) {
            container* top = *it;
            if (top->get_layer() != layer)
                continue;
            if (item* hit = ask(top, scaled, query)) {
                if (raise)
                    bring_to_front(top);
                return hit;
            }
            // A visible container covers what lies behind it even where it has no matching item.
            if (hides_point(top, scaled))
                return nullptr;
        }
    }
    return nullptr;
}

}  // namespace kelo::wixel
