// Construction, destruction, flags and setters of a container.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/value_access.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

// Keeps a container's stored state in step with the layout and with the interface that shows it.
// Setters such as set_edge_margin end in compute_size, which lays this container out, shifts its
// children by the scrolled amount and then has the parent do the same. minimize, restore and a
// change of visibility go straight to the parent, since they alter the room taken there and not
// the inner layout. The bars and the menu are members beside children_, so they are linked and
// unlinked separately.
container::container(const std::string& name, std::int32_t id, bool visible, bool bar_visible, bool fixed,
                     const point& position)
    : item(name, id, container_kind()),
      bar_visible_(bar_visible),
      fixed_(fixed),
      closable_(!fixed),
      minimizable_(!fixed)
{
    position_ = position;
    automatic_color_ = false;
    bar_size_.height = default_size.height;
    // Runs last because it can hand this object to the interface: without a parent, a visible
    // container is brought to the front and a hidden one is reported as hidden.
    container::set_visible(visible);
}

container::~container()
{
    container::clear(false);
    // The menu is shared and may outlive this container, so its link back is cut before the
    // members go.
    for (item* bar : {h_scroll_bar_.get(), v_scroll_bar_.get(), static_cast<item*>(menu_.get())})
        if (bar)
            assign_parent(*bar, nullptr);
    label_editor_w_.reset();
    item_ids_.clear();
}

std::int32_t container::type() const
{
    KELO_ASSERT(0, "Call to unimplemented function");
    return 0;
}

extent container::size() const
{
    // The parent's layout reads this, so a minimized container takes just its bar's room there.
    // With size_ 200 x 150 and bar_size_ 200 x 20 it reports 200 x 20, and size_ stays ready for
    // restore().
    return minimized_ ? bar_size_ : size_;
}

void container::compute_size()
{
    // The layout changes children, and a child's own compute_size calls back to its parent; the
    // lock ends that circle. It also covers the parent's pass below, which must come last because
    // it reads the size found here.
    if (update_locked_)
        return;
    update_locked_ = true;
    compute_viewport();
    compute_scroll_offsets();
    update_label();
    if (parent_)
        parent_->compute_size();
    update_locked_ = false;
}

void container::set_visible(bool value)
{
    if (value != visible_) {
        if (wixel_interface* ui = wixel_interface::current())
            visibility_changed_time_ = ui->platform().now_ms();
        visible_ = value;
        if (parent_)
            parent_->compute_size();
    }
    // Runs even when the value did not change: showing a visible container without a parent again
    // still brings it to the front and restores it.
    if (!visible_) {
        fade_ = 0.0f;
        if (wixel_interface* ui = wixel_interface::current(); ui && !parent_)
            ui->container_hidden(*this);
        return;
    }
    if (!parent_) {
        if (wixel_interface* ui = wixel_interface::current())
            ui->bring_to_front(this);
        restore();
    }
}

void container::set_string_id(const std::string& string_id, bool recursive, bool overwrite)
{
    // A container that keeps its own id also ends the descent, so nothing below it is changed
    // either.
    if (!overwrite && !string_id_.empty())
        return;
    item::set_string_id(string_id);
    if (!recursive)
        return;
    for (item* child : std::vector<item*>(children_)) {
        if (auto* inner = dynamic_cast<container*>(child))
            inner->set_string_id(string_id, recursive, overwrite);
        else if (overwrite || child->get_string_id().empty())
            child->set_string_id(string_id);
    }
}

void container::set_alternate_mode(bool value, bool second)
{
    alternate_mode_ = value;
    for (item* child : children_) {
        if (auto* inner = dynamic_cast<container*>(child))
            inner->set_alternate_mode(value, second);
        else
            child->set_alternate_mode_flag(value);
    }
}

void container::show()
{
    set_visible(true);
}

void container::hide()
{
    set_visible(false);
}

void container::minimize()
{
    if (minimized_)
        return;
    minimized_ = true;
    if (parent_)
        parent_->compute_size();
}

void container::restore()
{
    if (!minimized_)
        return;
    minimized_ = false;
    if (parent_)
        parent_->compute_size();
}

extent container::bar_size() const
{
    return bar_visible_ ? bar_size_ : extent{};
}

void container::set_bar_height(std::int32_t height)
{
    bar_size_.height = height;
}

void container::set_hotspot_size(std::int32_t size)
{
    hotspot_size_ = {size, size};
}

void container::set_enabled_children(bool value)
{
    for (item* child : children_)
        child->set_enabled(value);
}

void container::set_children_visible(bool value)
{
    // Works on a copy, since a child's set_visible leads back into this container's layout while
    // the loop runs.
    for (item* child : std::vector<item*>(children_))
        child->set_visible(value);
}

void container::set_edge_margin(std::int32_t margin)
{
    edge_margin_ = margin;
    compute_size();
}

void container::set_inner_spacing(std::int32_t spacing)
{
    inner_spacing_ = spacing;
    compute_size();
}

void container::set_menu(std::shared_ptr<container> menu)
{
    if (menu == menu_)
        return;
    // A refused menu leaves the present one in place. Accepting an ancestor would close a circle
    // of parents.
    if (menu && !KELO_ASSERT(!holds_or_is(menu.get()), "container::set_menu : a menu bar cannot be the container "
                                                         "itself or one of its ancestors"))
        return;
    KELO_ASSERT(is_shared_through_pair(menu),
                "container::set_menu : a shared menu bar is made with make_shared_item");
    // The old menu may have been given to another parent meanwhile; that link is left alone.
    if (menu_ && menu_->get_parent() == this)
        assign_parent(*menu_, nullptr);
    menu_ = std::move(menu);
    if (menu_)
        menu_->set_parent(this);
    compute_size();
}

void container::set_closable(bool value, std::int32_t skin)
{
    closable_ = value;
    close_button_skin_ = skin;
}

void container::set_minimizable(bool value)
{
    minimizable_ = value;
    if (!value)
        restore();
}

// The point counts from the container's own top left corner and both borders belong to the grip:
// with a width of 200 and a hotspot of 16, the right side covers x from 184 to 200.
bool container::is_in_resize_grip(const point& p) const
{
    if (!resizable_)
        return false;
    const std::int32_t w = size().width;
    const std::int32_t h = size().height;
    const std::int32_t hw = hotspot_size_.width;
    const std::int32_t hh = hotspot_size_.height;
    const bool left = p.x >= 0 && p.x <= hw;
    const bool right = p.x >= w - hw && p.x <= w;
    const bool top = p.y >= 0 && p.y <= hh;
    const bool bottom = p.y >= h - hh && p.y <= h;
    // The corners are numbered like the anchored placements in compute_positions: 2 is top left, 4
    // top right, 8 bottom left and 10 bottom right.
    switch (resize_corner_) {
    case 10: return right && bottom;
    case 8: return left && bottom;
    case 2: return left && top;
    case 4: return right && top;
    default: return false;
    }
}

double container::get_h_scroll_ratio() const
{
    if (!h_scroll_shown_ || content_size_.width == 0)
        return 0.0;
    // The share of the content that does not fit: content 400 wide in a container of 300 gives
    // 0.25.
    return static_cast<double>(content_size_.width - width()) / content_size_.width;
}

void container::set_scroll_bars(std::unique_ptr<item> horizontal, std::unique_ptr<item> vertical)
{
    h_scroll_bar_ = std::move(horizontal);
    v_scroll_bar_ = std::move(vertical);
    for (item* bar : {h_scroll_bar_.get(), v_scroll_bar_.get()})
        if (bar)
            assign_parent(*bar, this);
}

void container::show_scroll_bars(bool horizontal, bool vertical)
{
    // A flag is set only with a bar behind it, as compute_viewport uses the bar without a further
    // check. The next layout decides both flags anew from the scroll modes.
    h_scroll_shown_ = horizontal && h_scroll_bar_;
    v_scroll_shown_ = vertical && v_scroll_bar_;
}

point container::scroll_offsets() const
{
    const auto offset = [](bool shown, const item* bar, std::int32_t content, std::int32_t visible) {
        // A missing bar casts to null as well and counts as not scrolled.
        const auto* value = dynamic_cast<const double_value_access*>(bar);
        if (!shown || !value)
            return 0;
        // The bar's value is a share of the hidden content, whatever it was given;
        // the result is negated, so it stays above the lowest int.
        const double share = std::isfinite(value->get_value()) ? std::clamp(value->get_value(), 0.0, 1.0) : 0.0;
        // Content of 500 in a visible 300 with a share of 0.5 gives a shift of 100 pixels.
        const double shift = (static_cast<double>(content) - static_cast<double>(visible)) * share;
        return static_cast<std::int32_t>(std::clamp(shift, -static_cast<double>(no_limit), static_cast<double>(no_limit)));
    };
    return {offset(h_scroll_shown_, h_scroll_bar_.get(), content_size_.width, size().width),
            offset(v_scroll_shown_, v_scroll_bar_.get(), content_size_.height, size().height)};
}

}  // namespace kelo::wixel
