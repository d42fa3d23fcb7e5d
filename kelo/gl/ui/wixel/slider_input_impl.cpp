// The slider under the pointer: hover, press, drag, release and the wheel.
#include "kelo/gl/ui/wixel/slider.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

// One drag at a time on the UI thread: every slider shares it.
struct slider_drag_state {
    // Start of the slider along its axis and the pressed position across it. Adding
    // handle_offset() gives the place of the handle.
    point anchor;
    // Set once a drag step has happened. It tells the first step from later ones, and a drag from
    // a plain click at release.
    bool moved = false;
    // Where along the thumb a scroll bar was pressed, so that the pointer
    // comes back at that spot of the thumb when the drag ends.
    std::int32_t grip = 0;
};
slider_drag_state slider_drag_;

// Steps added up in floating point stop a hair short of an end the pointer
// reached exactly, which would leave the thumb and the content a pixel short
// of it: within a millionth of a pixel, the value is that end.
double snap_to_ends(double value, double min, double max, double pixel)
{
    // The pixel argument is the value one pixel stands for. For a range of 1 over 85 pixels the
    // tolerance is about 1.2e-8, so 0.999999999 becomes 1.
    const double near = std::abs(pixel) * 1.0e-6;
    for (const double end : {min, max})
        if (std::abs(value - end) < near)
            return end;
    return value;
}

void pin_cursor(const point& p)
{
    if (wixel_interface* ui = wixel_interface::current())
        ui->force_cursor_position(ui->world_to_screen(p));
}

}  // namespace

// Share of the parent's content that is in view, which sets the thumb's length: 300 pixels of 1200
// give 0.25. Without a container as parent it is a fixed 0.2; if no bar is shown or the content is
// empty it is 1.0.
double slider::scroll_visible_ratio() const
{
    const auto* parent = dynamic_cast<const container*>(parent_);
    if (!parent)
        return 0.2;
    const extent content = parent->get_content_size();
    if (!vertical_) {
        if (!parent->is_h_scroll_shown() || content.width == 0)
            return 1.0;
        // The cast comes before the division, since dividing two integers would give 0 for content
        // longer than the view.
        return static_cast<double>(parent->size().width) / content.width;
    }
    if (!parent->is_v_scroll_shown() || content.height == 0)
        return 1.0;
    return static_cast<double>(parent->size().height) / content.height;
}

// Drawing, hit testing and dragging all take their geometry from here, so the thumb is grabbed
// where it is seen.
scroll_geometry slider::get_scroll_geometry() const
{
    return compute_scroll_geometry(size_.width, size_.height, scroll_visible_ratio(), value_);
}

std::int32_t slider::part_at(const point& local) const
{
    if (skin_type_ != scroll_bar_skin)
        return 0;
    // A vertical bar is measured in its unrotated frame, so the axes are swapped before the test.
    const std::int32_t along = vertical_ ? local.y : local.x;
    const std::int32_t across = vertical_ ? local.x : local.y;
    return scroll_part_at(get_scroll_geometry(), size_.width, size_.height, along, across);
}

// Pixels of pointer travel that cover the whole range. For a scroll bar this is the track minus
// the thumb, 170 - 85 = 85, and it is 0 when the thumb fills the track.
double slider::drag_length() const
{
    if (skin_type_ != scroll_bar_skin)
        return size_.width;
    const scroll_geometry g = get_scroll_geometry();
    return std::max(g.travel, 0) - g.thumb_length;
}

std::int32_t slider::handle_offset() const
{
    if (skin_type_ != scroll_bar_skin)
        return slider_handle_offset(value_, min_value_, max_value_, size_.width);
    const scroll_geometry g = get_scroll_geometry();
    // The thumb may have changed length since the press, so the grip is kept within it.
    return g.thumb_start + std::clamp(slider_drag_.grip, 0, std::max(g.thumb_length - 1, 0));
}

void slider::mouse_on(const point& local)
{
    item::mouse_on(local);
    if (skin_type_ == scroll_bar_skin)
        hovered_part_ = part_at(local);
}

void slider::mouse_out()
{
    item::mouse_out();
    hovered_part_ = 0;
}

bool slider::mouse_event(mouse_state& state)
{
    bool result = false;
    if (state.button == 0) {
        switch (state.state) {
        case mouse_state::pressed: result = press(state); break;
        case mouse_state::double_click:
            if (editable_) {
                open_value_editor();
                // Clearing both flags makes later drag events do nothing and keeps the next
                // release from moving the pointer.
                slider_drag_.moved = false;
                pressed_ = false;
                result = true;
            }
            break;
        case mouse_state::released: result = release(); break;
        case mouse_state::dragged:
            if (pressed_) {
                const std::int32_t d = vertical_ ? state.position.y - state.down_position.y
                                                 : state.position.x - state.down_position.x;
                // drag() puts the pointer back on the pressed position, so an offset of zero is no
                // new movement and must not send another event.
                if (d == 0)
                    return true;
                result = drag(state);
            }
            break;
        default: break;
        }
        // press() and drag() change value_ without rebuilding the text, so it is done here for
        // both.
        update_value_text();
    }
    // Outside the button test, so the wheel works whatever the button field holds.
    if ((state.state == mouse_state::wheel_away || state.state == mouse_state::wheel_towards) &&
        accept_scroll_events_)
        return wheel(state);
    return result;
}

bool slider::press(const mouse_state& state)
{
    wixel_interface* ui = wixel_interface::current();
    // Hidden while the button is down, because the pointer is held in place during a drag;
    // release() shows it again.
    if (ui)
        ui->platform().hide_cursor();
    if (state.control && state.alt) {
        slider_drag_.moved = true;
        value_ = default_value_;
        update_value_text();
        throw_value_changed(false, true);
    }
    // Only the coordinate along the axis is taken back to the slider's edge: pressed at 130 with a
    // local 30 gives 100.
    slider_drag_.anchor = vertical_ ? point{state.position.x, state.position.y - state.local_position.y}
                             : point{state.position.x - state.local_position.x, state.position.y};
    value_at_press_ = value_;
    if (skin_type_ == scroll_bar_skin) {
        pressed_part_ = part_at(state.local_position);
        const scroll_geometry g = get_scroll_geometry();
        const std::int32_t along = vertical_ ? state.local_position.y : state.local_position.x;
        // A press on the thumb remembers the spot; elsewhere the middle of the thumb is used.
        slider_drag_.grip = pressed_part_ == 2 ? along - g.thumb_start : g.thumb_length / 2;
        const double range = max_value_ - min_value_;
        // The buttons step by 5 percent of the range and the track by 10. No event goes out for
        // the step here; release() reports it.
        switch (pressed_part_) {
        case 1: value_ -= range * 0.05; break;
        case 4: value_ -= range * 0.1; break;
        case 3: value_ += range * 0.05; break;
        case 5: value_ += range * 0.1; break;
        default: break;
        }
        // std::clamp needs its lower bound first, so the limits are sorted in case they are
        // reversed.
        value_ = std::clamp(value_, std::min(min_value_, max_value_), std::max(min_value_, max_value_));
    }
    slider_drag_.moved = false;
    pressed_ = true;
    return true;
}

bool slider::release()
{
    // After a drag the pointer still sits where it was pressed, so it is moved to the handle
    // before it is shown. This has to happen before moved is cleared.
    if (slider_drag_.moved) {
        point anchor = slider_drag_.anchor;
        (vertical_ ? anchor.y : anchor.x) += handle_offset();
        pin_cursor(anchor);
    }
    if (wixel_interface* ui = wixel_interface::current())
        ui->platform().show_cursor();
    throw_value_changed(true, !slider_drag_.moved);
    value_at_press_ = value_;
    slider_drag_.moved = false;
    pressed_ = false;
    pressed_part_ = 0;
    return true;
}

bool slider::drag(const mouse_state& state)
{
    double d = vertical_ ? state.position.y - state.down_position.y : state.position.x - state.down_position.x;
    // Shift makes the drag ten times finer, Ctrl with Shift a thousand times. Over a range of 1
    // and 200 pixels, 10 pixels give 0.05, 0.005 or 0.00005.
    if (state.control && state.shift)
        d *= 0.001;
    else if (state.shift)
        d *= 0.1;
    const double length = drag_length();
    const double step = (max_value_ - min_value_) * d / length;
    // Nothing visible to scroll or no length: no step rather than an infinite one.
    if (length != 0.0 && std::isfinite(step)) {
        value_ = snap_to_ends(value_ + step, min_value_, max_value_, (max_value_ - min_value_) / length);
        // Holding Ctrl lets the value leave its limits.
        if (!state.control)
            value_ = std::clamp(value_, std::min(min_value_, max_value_), std::max(min_value_, max_value_));
    }
    throw_value_changed(false, !slider_drag_.moved);
    // Each step is measured from the pressed position, so the pointer goes back there; otherwise
    // the same distance would be added again and the screen's edge would end the drag.
    pin_cursor(state.down_position);
    slider_drag_.moved = true;
    return true;
}

bool slider::wheel(const mouse_state& state)
{
    const double range = max_value_ - min_value_;
    const double step = range * (state.shift ? 0.01 : 0.05);
    const bool up = state.state == mouse_state::wheel_away;
    // Turning the wheel away raises a horizontal slider and lowers a vertical one: from 0.5 in 0
    // to 1 a vertical bar goes to 0.45, or to 0.49 with Shift.
    value_ += (up != vertical_) ? step : -step;
    value_ = std::clamp(value_, std::min(min_value_, max_value_), std::max(min_value_, max_value_));
    throw_value_changed(false, false);
    update_value_text();
    return true;
}

}  // namespace kelo::wixel
