// The item's answers to pointer, keyboard, focus and drag input.
#include "kelo/gl/ui/wixel/item.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

void set_window_cursor(std::int32_t id)
{
    if (wixel_interface* ui = wixel_interface::current())
        ui->platform().set_cursor_shape(id);
}

bool payload_matches(const drag_data& payload, const std::vector<std::int32_t>& ids,
                     const std::vector<std::string>& names)
{
    return std::find(ids.begin(), ids.end(), payload.source_id) != ids.end() ||
           std::find(names.begin(), names.end(), payload.source_string_id) != names.end();
}

}  // namespace

bool item::treat_char(char)
{
    return false;
}

bool item::mouse_event(mouse_state&)
{
    return false;
}

void item::mouse_on(const point&)
{
    hover_ = true;
    if (cursor_ != arrow_cursor)
        set_window_cursor(cursor_);
}

void item::mouse_out()
{
    hover_ = false;
    if (cursor_ != arrow_cursor)
        set_window_cursor(arrow_cursor);
}

void item::focus_in(item* focused)
{
    has_focus_ = focused == this;
    if (parent_)
        parent_->focus_in(focused);
}

void item::focus_out(item* new_focus)
{
    has_focus_ = false;
    if (parent_)
        parent_->focus_out(new_focus);
}

bool item::accept_drop(const drag_data& payload)
{
    return accept_drop_ && payload_matches(payload, accepted_drop_ids_, accepted_drop_names_);
}

void item::drag_enter(const drag_data& payload, const point& local)
{
    drop_highlight_ = false;
    if (payload_matches(payload, accepted_drop_ids_, accepted_drop_names_)) {
        drop_position_ = local;
        drop_highlight_ = true;
    }
}

void item::drag_leave()
{
    drop_highlight_ = false;
}

void item::drop(const drag_data&, const point&)
{
    // The drop event plugs in here.
}

}  // namespace kelo::wixel
