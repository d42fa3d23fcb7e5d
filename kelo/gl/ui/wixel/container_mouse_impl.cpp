// The container as a window: moved by its bar and snapped, resized by its
// grip, closed, maximised, minimised and asked for help by its title-bar
// buttons, scrolled by the wheel; the sizing cursor over the grip; Ctrl+F4.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/key_transition.h"
#include "kelo/gl/ui/wixel/window_geometry.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/cursor_ids.h"
#include "kelo/system/virtual_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kelo::wixel {

namespace {

// Turns mouse and key input into window actions on a container. A left press records what has
// begun in moving_, resizing_ or one of the four pressed flags, together with the position or size
// at that moment; drags read that record, and the release runs a title button if one is due and
// clears all the flags. Positions and sizes during a drag are worked out from the state at the
// press, not from the previous step. The event codes below are thrown after a change has been made
// here, and process_event takes most of them back in as orders to make the same change.
constexpr std::int32_t geometry_changed = 9;
constexpr std::int32_t closed = 18;
constexpr std::int32_t minimized_event = 19;
constexpr std::int32_t restored_event = 20;
constexpr std::int32_t help_requested = 21;

enum class title_button { close, maximize, minimize, help };

std::int32_t trunc_to_int(double value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, gives 0 as well.
    // Both limits are excluded; 2147483647.9 still passes and truncates to a value that fits.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<std::int32_t>(std::trunc(value));
}

}  // namespace

bool container::in_title_bar(const point& local) const
{
    return bar_visible_ && local.x >= 0 && local.x <= bar_size_.width && local.y >= 0 &&
           local.y <= bar_size_.height;
}

// Gives the place of the button under the point, counted from 1 at the right end over the buttons
// present, or 0 for none. With a bar 200 wide, hotspots 20 wide and only close and minimize
// present, x = 170 lies between 160 and 180 and gives 2, the minimize button. The bounds are
// strict, so x = 180 belongs to neither.
std::int32_t container::title_button_at(const point& local) const
{
    if (!bar_visible_ || local.y < 0 || local.y > bar_size_.height)
        return 0;
    const bool present[] = {closable_, maximizable_, minimizable_, help_button_};
    const std::int32_t hs_w = hotspot_size_.width;
    std::int32_t k = 0;
    for (bool shown : present) {
        if (!shown)
            continue;
        ++k;
        if (bar_size_.width - k * hs_w < local.x && local.x < bar_size_.width - (k - 1) * hs_w)
            return k;
    }
    return 0;
}

void container::start_moving()
{
    moving_ = true;
    // mouse_move adds the whole drag distance to this position, so it must be taken at the press
    // and stay unchanged during the drag.
    old_position_ = position_;
}

bool container::start_resizing(const point& local)
{
    if (minimized_ || !resizable_ || !is_in_resize_grip(local))
        return false;
    resizing_ = true;
    // The base for resize_step, which adds the whole distance from the press to it.
    old_size_ = size();
    return true;
}

bool container::mouse_event(mouse_state& m)
{
    // A container that is not visible neither acts on the event nor reports it.
    if (!visibility())
        return false;
    const point local = m.local_position;
    bool consumed = false;
    if (m.state == mouse_state::wheel_away || m.state == mouse_state::wheel_towards)
        consumed = wheel_scroll(m.state);
    else if (m.button == mouse_state::left_button && m.state == mouse_state::pressed)
        consumed = press_left(local, m.alt);
    else if (m.button == mouse_state::left_button && m.state == mouse_state::released)
        consumed = release_left(m);
    else if (m.button == mouse_state::left_button && m.state == mouse_state::double_click)
        consumed = double_click_left(local, m.alt);
    else if (m.button == mouse_state::left_button && m.state == mouse_state::dragged)
        consumed = move_left(m);
    // An event is reported only if nothing above consumed it, and report_unused gives false, so
    // the event stays unconsumed for the caller.
    return consumed || report_unused(m);
}

bool container::press_left(const point& local, bool alt)
{
    bool consumed = false;
    // With Alt held a press anywhere on the container starts a move, ahead of the title buttons
    // and without the test of fixed_ made for the bar.
    if (alt) {
        start_moving();
        consumed = true;
    } else if (const std::int32_t k = title_button_at(local); k > 0) {
        bool* flags[] = {&close_pressed_, &maximize_pressed_, &minimize_pressed_, &help_pressed_};
        const bool present[] = {closable_, maximizable_, minimizable_, help_button_};
        std::int32_t seen = 0;
        // Turns the counted place back into a flag by counting the buttons present in the same
        // order as title_button_at. Without a close button, place 2 with maximize and minimize
        // present is entry 2, the minimize flag. The order of these arrays has to stay the same in
        // all the methods that count.
        for (std::size_t i = 0; i < 4; ++i)
            if (present[i] && ++seen == k)
                *flags[i] = true;
        consumed = true;
    } else if (!fixed_ && in_title_bar(local)) {
        start_moving();
        // Leaves at once, so a press on the bar never starts a resize as well.
        return true;
    }
    // start_resizing stands first because it has an effect: with consumed in front, a true value
    // would skip the call.
    return start_resizing(local) || consumed;
}

bool container::release_left(const mouse_state& m)
{
    // Taken before the flags are cleared below; it tells whether this release ends something that
    // began here.
    const bool consumed = moving_ || resizing_ || close_pressed_ || maximize_pressed_ || minimize_pressed_ ||
                          help_pressed_;
    // A button acts only on the release of a press that began on it: a drag
    // of the bar, or of anything inside, may end over one. The release that
    // ends a move or a resize is no click either.
    if (!moving_ && !resizing_) {
        const title_button kinds[] = {title_button::close, title_button::maximize, title_button::minimize,
                                      title_button::help};
        const bool present[] = {closable_, maximizable_, minimizable_, help_button_};
        const bool pressed[] = {close_pressed_, maximize_pressed_, minimize_pressed_, help_pressed_};
        const std::int32_t k = title_button_at(m.local_position);
        std::int32_t seen = 0;
        // The button under the release must be the same one whose flag the press set; pressing
        // close and letting go over minimize runs neither.
        for (std::size_t i = 0; i < 4 && k > 0; ++i)
            if (present[i] && ++seen == k && pressed[i])
                run_title_button(static_cast<std::int32_t>(kinds[i]), m);
    }
    moving_ = false;
    resizing_ = false;
    close_pressed_ = false;
    maximize_pressed_ = false;
    minimize_pressed_ = false;
    help_pressed_ = false;
    return consumed;
}

void container::run_title_button(std::int32_t kind, const mouse_state& m)
{
    switch (static_cast<title_button>(kind)) {
    case title_button::close:
        // Hidden before the event goes out, so whoever handles it finds the container already
        // hidden.
        hide();
        throw_event(closed);
        break;
    case title_button::maximize: {
        event e;
        e.type = type();
        // The size and maximized_ are left alone here; the event only asks for the change, picking
        // its kind from the present state. It carries the point of the press, not of the release.
        e.event_type = maximized_ ? event_kind::unmaximize : event_kind::maximize;
        e.id = id_;
        e.string_id = string_id_;
        e.s_value = label_;
        e.a_data = m.down_position.x;
        e.b_data = m.down_position.y;
        item::throw_event(std::move(e));
        break;
    }
    case title_button::minimize: toggle_minimized(); break;
    case title_button::help: throw_event(help_requested); break;
    }
}

void container::toggle_minimized()
{
    if (minimized_) {
        restore();
        throw_event(restored_event);
    } else {
        minimize();
        throw_event(minimized_event);
    }
}

bool container::double_click_left(const point& local, bool alt)
{
    if (alt) {
        start_moving();
        return true;
    }
    // Editing the title wins over minimizing where both are allowed.
    if (title_editable_ && in_title_bar(local)) {
        start_title_edit();
        return true;
    }
    if (minimizable_ && in_title_bar(local)) {
        toggle_minimized();
        return true;
    }
    return false;
}

bool container::move_left(const mouse_state& m)
{
    // Tested before the resize, so when one Alt press on the grip has started both, the move wins.
    if (!fixed_ && bar_visible_ && moving_) {
        mouse_move(m);
        return true;
    }
    if (!minimized_ && resizable_ && resizing_) {
        resize_step(m);
        return true;
    }
    // A drag that began on a title button is consumed though it changes nothing, which keeps it
    // from being reported as unused.
    return moving_ || resizing_ || close_pressed_ || maximize_pressed_ || minimize_pressed_ || help_pressed_;
}

bool container::report_unused(const mouse_state& m)
{
    // Nothing is reported during a resize, nor for a container without a valid id.
    if (resizing_ || id_ == invalid_id)
        return false;
    if (wixel_interface* ui = wixel_interface::current())
        ui->dispatch_mouse_data(mouse_data(m.local_position.x, m.local_position.y, size_.width, size_.height,
                                           m.button, m.state, id_, string_id_, false, false, false, false));
    return false;
}

void container::leave_maximized_flag()
{
    // The flag is cleared on the top container, even if the one moved or resized is nested within
    // it.
    if (container* top = get_top_container())
        top->maximized_ = false;
}

void container::resize_step(const mouse_state& m)
{
    // The distance from the press, not from the last step, so it has to be added to the size held
    // at the press.
    const point d = m.position - m.down_position;
    const extent base = old_size_ ? *old_size_ : size();
    extent next = resize_drag_size(base, size(), resize_corner_, d, m.shift);
    // The window stops growing at the screen's bottom edge; one already
    // past it may still shrink.
    const std::int64_t grown = std::int64_t{size().height} + std::max<std::int64_t>(room_below(), 0);
    // At height 300 with 50 left below, a wish for 400 becomes 350; with 20 too many the room
    // counts as 0, so 280 passes and 320 becomes 300. The sum is 64 bits wide because the room may
    // be the largest 32-bit value. The cast back fits, since grown is less than next.height here.
    if (next.height > grown)
        next.height = static_cast<std::int32_t>(grown);
    take_grip_size(next);
}

void container::take_grip_size(const extent& size)
{
    set_size(size.width, size.height);
    leave_maximized_flag();
    throw_event(geometry_changed);
}

std::int64_t container::room_below() const
{
    // Stands for no limit when there is no interface, no top container or no screen under the
    // window.
    constexpr std::int64_t unlimited = std::numeric_limits<std::int32_t>::max();
    wixel_interface* ui = wixel_interface::current();
    const container* top = get_top_container();
    if (!ui || !top)
        return unlimited;
    // The window's foot is where the top container's content ends, the
    // size the window is asked for: its own height may still be the
    // window's last size, not yet grown or shrunk by the steps before this
    // one, or a size a window manager holds it at; the scroll bar it shows
    // at that size goes once it fits.
    const std::int32_t height = top->get_fitted_content_height() - (top->is_h_scroll_shown() ? scroll_bar_room : 0);
    // The screens are in window pixels, the containers in the interface's.
    const point corner = ui->world_to_screen(top->position());
    const point far_corner = ui->world_to_screen(top->position() + point{top->width(), height});
    const std::optional<std::int32_t> bottom =
        screen_bottom_under({corner, {far_corner.x - corner.x, far_corner.y - corner.y}}, ui->get_screens());
    if (!bottom)
        return unlimited;
    // The screen's bottom is converted back to interface units before the subtraction. A top
    // container at y = 100 with height 500 and a screen ending at 700 leaves 100; a negative
    // result means the foot is already past the edge.
    return std::int64_t{ui->screen_to_world({corner.x, *bottom}).y} - top->position().y - height;
}

void container::mouse_move(const mouse_state& m)
{
    const point base = old_position_ ? *old_position_ : position_;
    // Snapping is applied afresh to the unsnapped target at each step, so a snap does not build up
    // and the window comes free once the mouse has gone far enough.
    const point moved = snapped(base + (m.position - m.down_position));
    set_position(moved.x, moved.y);
    leave_maximized_flag();
    geometry_dirty_ = true;
    // Dragged past an edge of the program's window, a window keeps a grip
    // of its bar inside: one out of sight (a modal box) would hold the
    // keyboard and the mouse with no sign why.
    if (!parent_)
        keep_in_window(window_change::dragged);
}

point container::snapped(const point& moved) const
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return moved;
    const std::vector<container*>& tops = ui->get_top_containers();
    // Only containers in the interface's top list snap, and a snap distance below 1 turns snapping
    // off.
    if (std::find(tops.begin(), tops.end(), this) == tops.end() || ui->get_snap_distance() < 1)
        return moved;
    std::vector<window_rect> others;
    for (const container* other : tops) {
        // Windows that are not shown must not attract the moved one, and neither must the window
        // itself.
        if (other == this || !other->visible_ || !ui->widgets_visible())
            continue;
        if (other->get_parent() && !other->visibility())
            continue;
        others.push_back({other->position(), other->size()});
    }
    auto& bars = wixel_interface::state_access::top_bar(*ui);
    const item* bottom = wixel_interface::state_access::bottom_bar(*ui);
    // A missing top or bottom bar counts as height 0, which leaves the frame its full height on
    // that side.
    const snap_frame frame{{ui->width(), ui->height()}, bars ? bars->height() : 0, bottom ? bottom->height() : 0};
    return snap_position(moved, size(), others, frame, ui->get_snap_distance());
}

void container::keep_in_window(window_change change)
{
    wixel_interface* ui = wixel_interface::current();
    const window_hold hold = hold_after(change);
    // Holding the title in reach needs a visible bar; holding the whole window does not.
    if (!ui || (hold == window_hold::title_in_reach && !bar_visible_))
        return;
    const window_rect area = ui->window_area();
    if (area.size.width < 1 || area.size.height < 1)
        return;
    const bool present[] = {closable_, maximizable_, minimizable_, help_button_};
    const auto buttons = static_cast<std::int32_t>(std::count(std::begin(present), std::end(present), true));
    // The buttons' share is taken off, since a press there does not start a move without Alt: a
    // 200 wide bar with two 20 wide buttons leaves 160 to grab.
    const extent free_bar{bar_size_.width - buttons * hotspot_size_.width, bar_size_.height};
    const point kept = hold == window_hold::whole
                           ? keep_part_in_area(position_, size(), size().width, area)
                           : keep_part_in_area(position_, free_bar, reachable_bar_width, area);
    if (kept != position_)
        set_position(kept.x, kept.y);
}

void container::mouse_on(const point& local)
{
    if (!minimized_ && resizable_ && is_in_resize_grip(local)) {
        // The bottom right and top left grips lie on one diagonal, the remaining corners on the
        // other.
        const bool nw_se = resize_corner_ == resize_corner::bottom_right || resize_corner_ == resize_corner::top_left;
        cursor_ = nw_se ? cursor_id::size_nw_se : cursor_id::size_ne_sw;
        grip_cursor_shown_ = true;
    } else if (grip_cursor_shown_) {
        cursor_ = cursor_id::arrow;
        // Has to be set here, because the last step of this method skips the arrow.
        set_window_cursor(cursor_id::arrow);
        grip_cursor_shown_ = false;
    }
    hover_ = true;
    if (cursor_ != cursor_id::arrow)
        set_window_cursor(cursor_);
}

void container::mouse_out()
{
    hover_ = false;
    // Comes before cursor_ is reset. A cursor not set by the grip stays in cursor_ and is shown
    // again at the next mouse_on.
    if (cursor_ != cursor_id::arrow)
        set_window_cursor(cursor_id::arrow);
    if (grip_cursor_shown_) {
        cursor_ = cursor_id::arrow;
        set_window_cursor(cursor_id::arrow);
        grip_cursor_shown_ = false;
    }
}

bool container::key_event(std::int32_t key, const std::int32_t& key_state)
{
    if (item::key_event(key, key_state))
        return true;
    // Only the first press counts, so a held key does not close again and again.
    if (key_state != key_transition::first_press || !closable_ || key != vk::f4)
        return false;
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state keys = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    // Ctrl must be held alone; Ctrl+Shift+F4 is left for others.
    if (!keys.ctrl || keys.alt || keys.shift)
        return false;
    hide();
    throw_event(closed);
    return true;
}

void container::process_event(const event& e)
{
    if (e.id != id_)
        return;
    switch (e.event_type) {
    case geometry_changed:
        // The event's data are doubles holding width and height. NaN or a value out of range
        // becomes 0, and fractions are cut off, so 120.9 gives 120.
        set_size(trunc_to_int(e.a_data), trunc_to_int(e.b_data));
        leave_maximized_flag();
        break;
    case closed: hide(); break;
    case minimized_event: minimize(); break;
    case restored_event: restore(); break;
    case event_kind::text_changed: set_label(e.s_value); break;
    default: break;
    }
}

}  // namespace kelo::wixel
