// The custom item: every callback the caller gave it.
#include "kelo/gl/ui/wixel/custom_item.h"

#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/cursor_ids.h"

namespace kelo::wixel {

void custom_item::on_draw(const point& origin, float alpha)
{
    // The named group lasts until the function returns, so the callback's GL calls fall inside it.
    const gl::scoped_debug_group group("custom_item::on_draw()", 0);
    if (draw_)
        draw_(origin, alpha, *this);
}

bool custom_item::mouse_event(mouse_state& state)
{
    // Without a callback the event is reported as unhandled.
    return mouse_ ? mouse_(state, *this) : false;
}

void custom_item::mouse_on(const point& local)
{
    // Set before the callback runs, so the callback already sees the new hover state.
    hover_ = true;
    if (cursor_ != cursor_id::arrow)
        if (wixel_interface* ui = wixel_interface::current())
            ui->platform().set_cursor_shape(cursor_);
    if (enter_)
        enter_(local, *this);
}

void custom_item::mouse_out()
{
    hover_ = false;
    // Only an item with a cursor of its own puts the arrow back; others never changed the shape on
    // entering.
    if (cursor_ != cursor_id::arrow)
        if (wixel_interface* ui = wixel_interface::current())
            ui->platform().set_cursor_shape(cursor_id::arrow);
    if (leave_)
        leave_();
}

}  // namespace kelo::wixel
