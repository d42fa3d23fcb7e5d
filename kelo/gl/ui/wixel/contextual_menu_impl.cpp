/*
 * Builds a pop-up whose entries live in one inner widget, the column, so margins, spacing, hit
 * tests and highlights are passed on to it. The constructor has to create the column before those
 * members can run. set_caller stores the ids of the item the menu was opened for. throw_opened
 * reports them, and a release over an enabled entry hands them to that entry's select.
 */
#include "kelo/gl/ui/wixel/contextual_menu.h"

#include "kelo/gl/ui/wixel/menu_button.h"
#include "kelo/kelo_assert.h"

namespace kelo::wixel {

contextual_menu::contextual_menu(const std::string& name, std::int32_t id, item* owner) : pop_up(owner)
{
    // The container versions are called by name because this class's own set_edge_margin and
    // set_inner_spacing forward to items_w_, which is still null here.
    set_label(name);
    set_id(id);
    set_draw_outside(true);
    container::set_edge_margin(0);
    container::set_inner_spacing(0);
    items_w_ = new widget("", invalid_id, true, false, true, point{0, 0});
    items_w_->set_draw_background(true);
    items_w_->set_placement(0);
    items_w_->set_accept_focus(false);
    widget::insert_item(static_cast<item*>(items_w_));
}

contextual_menu::~contextual_menu() = default;

void contextual_menu::set_visible(bool value)
{
    container::set_visible(value);
}

void contextual_menu::set_edge_margin(std::int32_t margin)
{
    items_w_->set_edge_margin(margin);
}

void contextual_menu::set_inner_spacing(std::int32_t spacing)
{
    items_w_->set_inner_spacing(spacing);
}

void contextual_menu::insert_item(const menu_button& entry)
{
    auto* copy = new menu_button(entry);
    copy->set_placement(1);
    // Widths are settled before the insertion, so the loop meets only earlier entries. With
    // entry_width_ at 80, a 60 wide entry grows to 80, while a 100 wide one raises entry_width_ to
    // 100 and widens the others. Heights stay as they are.
    if (copy->width() < entry_width_) {
        copy->set_size(entry_width_, copy->height());
    } else if (copy->width() > entry_width_) {
        entry_width_ = copy->width();
        for (item* other : items_w_->get_children())
            other->set_size(entry_width_, other->height());
    }
    items_w_->insert_item(static_cast<item*>(copy));
}

void contextual_menu::set_caller(std::int32_t id, const std::string& string_id)
{
    caller_id_ = id;
    caller_string_id_ = string_id;
}

void contextual_menu::throw_opened()
{
    event e;
    e.type = type_code;
    e.event_type = 24;
    e.id = id_;
    e.string_id = string_id_;
    // The caller's ids go into both the caller fields and the value fields, so a listener can read
    // either pair.
    e.caller_id = caller_id_;
    e.i_value = caller_id_;
    e.caller_string_id = caller_string_id_;
    e.s_value = caller_string_id_;
    throw_event(std::move(e));
}

item* contextual_menu::entry_under(const point& local)
{
    // The hit can also be the menu itself or the column, so callers compare the result before
    // treating it as an entry.
    return get_item_at(local, recursive_hit);
}

bool contextual_menu::mouse_event(mouse_state& m)
{
    if (widget::mouse_event(m))
        return true;
    KELO_ASSERT(items_w_ != 0);
    switch (m.state) {
    // These states are consumed wherever they fall in the menu; an entry is chosen on release.
    case mouse_state::pressed:
    case mouse_state::double_click:
    case mouse_state::dragged:
        return true;
    case mouse_state::released: {
        item* under = entry_under(m.local_position);
        if (!under)
            return false;
        bool chosen = false;
        // Only a direct child of the column matches, and the type test is what makes the cast
        // valid. A release on a disabled entry or on the column returns false.
        for (item* child : items_w_->get_children())
            if (child == under && child->enabled() && child->type() == menu_button::type_code) {
                static_cast<menu_button*>(child)->select(caller_id_, caller_string_id_);
                chosen = true;
            }
        return chosen;
    }
    default:
        return false;
    }
}

void contextual_menu::mouse_on(const point& local)
{
    KELO_ASSERT(items_w_ != 0);
    item* under = entry_under(local);
    // Between entries the present highlight stays.
    if (!under || under == this || under == items_w_)
        return;
    // Updating every entry clears the old highlight in the same pass; over a disabled entry none
    // is left lit.
    for (item* child : items_w_->get_children())
        if (child->type() == menu_button::type_code)
            static_cast<menu_button*>(child)->set_highlighted(child == under && child->enabled());
}

void contextual_menu::mouse_out()
{
    for (item* child : items_w_->get_children())
        if (child->type() == menu_button::type_code)
            static_cast<menu_button*>(child)->set_highlighted(false);
}

bool contextual_menu::is_inside(const point& local) const
{
    // Only the column counts as inside. With a scroll of (0, 20) and the column at (10, 5), the
    // point (30, 50) is tested as (20, 65).
    const point shifted = local + scroll_offsets() - items_w_->position();
    return items_w_->is_inside(shifted);
}

}  // namespace kelo::wixel
