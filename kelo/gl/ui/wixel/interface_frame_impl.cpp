// The frame's steps that need no GL: layers, pop-ups, dimming, tooltip.
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/tooltip_widget.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

// Open, or closed but still fading out.
bool still_shown(const container& popup)
{
    return popup.visible() || popup.get_fade() > 0.0f;
}

constexpr std::uint64_t tooltip_rest_ms = 500;
constexpr std::int32_t tooltip_pointer_gap = 20;

}  // namespace

// While any pop-up is listed, the last one is in front and no top container is. In both lists the
// back entry counts as topmost.
bool wixel_interface::is_front(const container* c) const
{
    if (!c)
        return false;
    if (!popups_.empty())
        return popups_.back() == c;
    return !top_containers_.empty() && top_containers_.back() == c;
}

void wixel_interface::draw_top_containers(const container_painter& paint)
{
    // One pass per layer, so a container on layer 2 covers one on layer 0 wherever they stand in
    // the list. Within a layer the list order decides: the last is painted on top.
    for (std::int32_t layer = 0; layer <= 2; ++layer) {
        // A copy: drawing may not change the list, but a callback could.
        for (container* top : std::vector<container*>(top_containers_))
            if (top->get_layer() == layer)
                paint(*top);
    }
    // A displaced field editor stands over its window, under the boxes.
    if (displaced_editor_ && displaced_editor_->is_alternate_mode())
        paint(*displaced_editor_);
}

// Paints the boxes from the bottom up and deletes those that have closed and faded out. Under the
// focus lock the last box is left to draw_modal_popup.
void wixel_interface::draw_popups(const container_painter& paint)
{
    for (std::size_t i = 0; i < popups_.size();) {
        // The size is read again on each turn: of three boxes, a closed middle one is erased at i
        // = 1, two remain, and i = 1 is now the last, which the lock keeps out of this loop.
        if (focus_lock_ && i + 1 == popups_.size())
            break;
        container* popup = popups_[i];
        if (still_shown(*popup)) {
            paint(*popup);
            ++i;
            continue;
        }
        // Taken off the list before the delete, so nothing reached from the destructor finds a
        // dying box there. The index stays, because the next box has moved into this place.
        popups_.erase(popups_.begin() + static_cast<std::ptrdiff_t>(i));
        delete popup;
        request_frame();
    }
}

void wixel_interface::draw_modal_popup(const container_painter& paint)
{
    if (!focus_lock_ || popups_.empty())
        return;
    container* last = popups_.back();
    if (still_shown(*last)) {
        paint(*last);
        return;
    }
    popups_.pop_back();
    delete last;
    // The lock and the focus move: the dimming fades in the frames to come.
    request_frame();
    if (popups_.empty()) {
        focus_lock_ = false;
        return;
    }
    // The box now on top decides the lock anew: a modal one keeps it, any other lifts it.
    container* below = popups_.back();
    focus_lock_ = below->is_modal();
    // Gone with the box; a box the interface saw close has handed it back already.
    if (!focus_item_)
        set_focus(below);
}

// Moves the dimming one step per call: up to about 0.7 in seven steps under the lock, back to zero
// without it. Each step requests another frame; once the level is reached, none is requested.
bool wixel_interface::step_dim_fade()
{
    if (focus_lock_) {
        if (dim_fade_ < 0.7f) {
            dim_fade_ += 0.1f;
            request_frame();
        }
        return true;
    }
    if (dim_fade_ <= 0.0f)
        return false;
    dim_fade_ = std::max(0.0f, dim_fade_ - 0.1f);
    request_frame();
    return true;
}

void wixel_interface::update_tooltip()
{
    const std::uint64_t now = platform_->now_ms();
    if (!tooltip_widget_) {
        tooltip_widget_ = new tooltip_widget();
        tooltip_widget_->hide();
        last_movement_time_ = static_cast<double>(now);
    }
    const bool alt_held = alt_ || platform_->modifier_keys().alt;
    // With the last movement at 1000, a call at 1500 still hides the tooltip and one at 1501 goes
    // on, hence the extra millisecond in the frame requested below. Alt skips the wait.
    if (!alt_held && static_cast<double>(now) - last_movement_time_ <= static_cast<double>(tooltip_rest_ms)) {
        tooltip_widget_->hide();
        // The frame that shows it once the pointer has rested long enough.
        if (!tooltip_shown_)
            request_frame_at(static_cast<std::uint64_t>(std::max(last_movement_time_, 0.0)) + tooltip_rest_ms + 1);
        return;
    }
    // The item under the pointer is looked up once; while the flag stays set, later calls only
    // decide whether the widget is visible.
    if (!tooltip_shown_) {
        tooltip_shown_ = true;
        item* under = get_item_under_mouse({false, true, true}, false);
        tooltip_owner_ = under;
        const std::string text = under ? under->tooltip() : std::string();
        std::shared_ptr<gl::texture> icon = under ? under->tooltip_icon() : nullptr;
        const bool has_icon = icon && icon->is_valid();
        tooltip_text& label = tooltip_widget_->label();
        label.set_text(text);
        label.set_visible(!text.empty());
        tooltip_picture& picture = tooltip_widget_->icon();
        picture.set_texture(has_icon ? icon : nullptr);
        picture.set_visible(has_icon);
        if (!text.empty() || has_icon) {
            tooltip_widget_->compute_size();
            const extent size = tooltip_widget_->size();
            std::int32_t x = pointer_.position.x;
            std::int32_t y = pointer_.position.y + tooltip_pointer_gap;
            if (x + size.width > screen_width_)
                x = screen_width_ - size.width;
            if (y + size.height > screen_height_)
                y = screen_height_ - size.height;
            tooltip_widget_->set_placement(0);
            tooltip_widget_->set_position(x, y);
            tooltip_widget_->show();
        }
    }
    if (pointer_.state == mouse_state::moved && pointer_in_window_)
        tooltip_widget_->set_visible(tooltip_widget_->label().visible() || tooltip_widget_->icon().visible());
    else
        tooltip_widget_->hide();
}

}  // namespace kelo::wixel
