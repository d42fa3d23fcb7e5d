// The interface's pointer input: hover, presses and the focus chain, the
// wheel, the Alt gestures that scale and pan the UI, drag and drop, menus
// and the records for the application's mouse callback.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/ui/wixel/attached_item.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/tooltip_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace kelo::wixel {

namespace {

// Input codes of the window procedure.
constexpr int action_press = 0;
constexpr int action_release = 1;
constexpr int action_double_click = 4;
constexpr int action_wheel_away = 5;
constexpr int action_wheel_towards = 6;
constexpr int action_drag_move = -1;
constexpr int action_drag_move_alt = 3;

constexpr int button_middle = 1;
constexpr int button_right = 2;

// Moves smaller than this keep the tooltip's rest timer running.
constexpr std::int32_t movement_threshold = 2;
// A right release closer than this to its press opens the contextual menu.
constexpr std::int32_t right_click_slop = 4;
constexpr float wheel_scale_step = 0.1f;
constexpr double drag_scale_per_pixel = 0.005;

constexpr hit_query hover_query{false, true, true};

bool is_wheel(std::int32_t state)
{
    return state == mouse_state::wheel_away || state == mouse_state::wheel_towards;
}

// A double click counts as held, since its second press lasts until the release.
bool is_held(std::int32_t state)
{
    return state == mouse_state::pressed || state == mouse_state::dragged || state == mouse_state::double_click;
}

// Measures each axis by itself, not the straight distance: with distance 2, a move by (1, 1) is
// too small and one by (2, 0) is enough.
bool moved_at_least(const point& a, const point& b, std::int32_t distance)
{
    return std::abs(a.x - b.x) >= distance || std::abs(a.y - b.y) >= distance;
}

}  // namespace

void wixel_interface::register_window_input()
{
    if (gl::gl_window_manager* manager = gl::gl_window_manager::instance()) {
        manager->set_window_input(this);
        window_input_registered_ = true;
    }
}

// Compares with the position still stored in pointer_, so callers must run it before they store
// the new one. Both points are in UI coordinates.
void wixel_interface::note_movement(const point& p)
{
    if (moved_at_least(p, pointer_.position, movement_threshold)) {
        last_movement_time_ = static_cast<double>(platform_->now_ms());
        tooltip_shown_ = false;
    }
}

// Takes the UI positions as arguments because pointer_ is overwritten here. Items in alternate
// mode get positions with the UI scale and window offset applied, the others get the unscaled
// ones. The local positions are then measured from the item's own origin.
void wixel_interface::fill_pointer_for(const item& it, const point& scaled_down, const point& scaled)
{
    if (it.is_alternate_mode()) {
        pointer_.down_position = scaled_down;
        pointer_.position = scaled;
    } else {
        pointer_.down_position = unscaled_down_position_;
        pointer_.position = unscaled_position_;
    }
    const point origin = it.global_position();
    pointer_.local_down_position = pointer_.down_position - origin;
    pointer_.local_position = pointer_.position - origin;
}

point wixel_interface::local_pointer(const item& it) const
{
    const point& p = it.is_alternate_mode() ? pointer_.position : unscaled_position_;
    return p - it.global_position();
}

bool wixel_interface::send_mouse_event(item& it)
{
    // The record carries this item's coordinates only while it handles it;
    // searches afterwards read the UI positions again.
    const point scaled_down = pointer_.down_position;
    const point scaled = pointer_.position;
    fill_pointer_for(it, scaled_down, scaled);
    const bool used = it.mouse_event(pointer_);
    pointer_.down_position = scaled_down;
    pointer_.position = scaled;
    return used;
}

// Offers the event to start and then to its ancestors while each one forwards. The result is the
// answer of the last enabled item asked, not a sum of all answers: a parent returning false hides
// a child's true. ran_out is written only when the walk passes the topmost item, so the caller
// must preset it to false.
bool wixel_interface::dispatch_chain(item* start, bool* ran_out)
{
    bool result = false;
    for (item* it = start; it;) {
        // The handler may delete the item or its ancestors: walk on only
        // while both are still there.
        item* parent = it->get_parent();
        const auto parent_alive = parent ? parent->lifetime() : std::weak_ptr<const void>();
        const auto alive = it->lifetime();
        // A disabled item gets no event, but it still decides through forwards_mouse_events
        // whether the walk goes on.
        if (it->enabled())
            result = send_mouse_event(*it);
        if (alive.expired() || !it->forwards_mouse_events())
            return result;
        if (parent && parent_alive.expired())
            return result;
        it = parent;
    }
    if (ran_out)
        *ran_out = true;
    return result;
}

// Differs from dispatch_chain in two ways: one item that used the wheel makes the result true for
// good, and an item that did not use it never stops the climb. Only a handler that used the wheel
// and does not forward ends the walk early.
bool wixel_interface::dispatch_wheel(item* hit)
{
    bool handled = false;
    for (item* it = hit; it;) {
        item* parent = it->get_parent();
        const auto parent_alive = parent ? parent->lifetime() : std::weak_ptr<const void>();
        const auto alive = it->lifetime();
        if (it->enabled() && send_mouse_event(*it)) {
            handled = true;
            if (alive.expired() || !it->forwards_mouse_events())
                return true;
        }
        if (alive.expired() || (parent && parent_alive.expired()))
            return handled;
        it = parent;
    }
    return handled;
}

// The popup and the open menu bar count as inside themselves, as do all their descendants. Null is
// outside.
bool wixel_interface::inside_menus(const item* it) const
{
    if (!it)
        return false;
    for (const container* menus : {active_popup_, open_menu_bar_})
        if (menus && (menus == it || menus->is_ancestor_of(it)))
            return true;
    return false;
}

// A disabled item under the pointer gives null rather than the item behind it. With menus_only,
// whatever lies outside the open menus gives null as well.
item* wixel_interface::hover_target(bool menus_only)
{
    item* hit = get_item_under_mouse(hover_query, false);
    if (hit && (!hit->enabled() || (menus_only && !inside_menus(hit))))
        return nullptr;
    return hit;
}

// hover_item_ is replaced before the handlers run, so they already see the new state. An unchanged
// target gets no mouse_out but another mouse_on, which brings it the new local position.
void wixel_interface::move_hover_to(item* target)
{
    // Also when the item stays under the pointer but was disabled: it goes dark.
    item* previous = std::exchange(hover_item_, target);
    if (previous && previous != target)
        previous->mouse_out();
    if (target)
        target->mouse_on(local_pointer(*target));
}

void wixel_interface::refresh_hover(bool menus_only)
{
    move_hover_to(hover_target(menus_only));
}

// Works in window pixels with the right and bottom edges excluded: at a width of 800, x runs from
// 0 to 799. An unset position means the pointer has left.
bool wixel_interface::pointer_inside_window() const
{
    return pointer_in_window_ && pointer_in_window_->x >= 0 && pointer_in_window_->y >= 0 &&
           pointer_in_window_->x < screen_width_ && pointer_in_window_->y < screen_height_;
}

bool wixel_interface::button_holds_pointer() const
{
    // A held button keeps what it pressed (a drag, a gesture) whatever passes under it.
    return is_held(pointer_.state) || drag_in_progress_ || zooming_;
}

// For items that change under a resting pointer. An unchanged target returns early, so the
// tooltip's rest timer is not restarted for nothing.
void wixel_interface::refresh_hover_in_place()
{
    if (!pointer_inside_window() || button_holds_pointer())
        return;
    item* target = hover_target(false);
    if (target == hover_item_)
        return;
    move_hover_to(target);
    // As after a move: the tooltip waits for the pointer's rest over what is under it now.
    last_movement_time_ = static_cast<double>(platform_->now_ms());
    tooltip_shown_ = false;
    throw_all_events();
}

void wixel_interface::dispatch_no_item(bool with_modifiers)
{
    const bool ctrl = with_modifiers && pointer_.control;
    const bool alt = with_modifiers && pointer_.alt;
    const bool shift = with_modifiers && pointer_.shift;
    dispatch_mouse_data(mouse_data(pointer_.position.x, pointer_.position.y, screen_width_, screen_height_,
                                   pointer_.button, pointer_.state, mouse_data::no_item_id, "", false, ctrl, alt,
                                   shift));
}

// Handles a move with no button action. The signal gets raw window pixels before anything is
// converted; the hover search comes last because it needs the new positions.
void wixel_interface::update_mouse(int x, int y)
{
    request_frame();
    const key_modifiers_state keys = platform_->modifier_keys();
    pointer_.control = keys.ctrl;
    pointer_.alt = keys.alt;
    pointer_.shift = keys.shift;
    previous_modifiers_ = keys;
    mouse_signal_(mouse_data(x, y, screen_width_, screen_height_, -1, mouse_state::moved, 0, "", false, keys.ctrl,
                             keys.alt, keys.shift));
    const point p = screen_to_world({x, y});
    note_movement(p);
    pointer_.position = p;
    unscaled_position_ = screen_to_unscaled({x, y});
    pointer_in_window_ = point{x, y};
    pointer_.state = mouse_state::moved;
    refresh_hover(false);
    throw_all_events();
}

// Stores the positions, turns the action into a pointer state, and then lets the first matching
// taker have the event: a running drag, the wheel, the scale and pan gesture, and at last the
// focused item or the menus. The order matters, as each of the earlier takers returns and keeps
// the event from the rest.
bool wixel_interface::mouse_input(int x, int y, int button, int action)
{
    request_frame();
    const key_modifiers_state keys = platform_->modifier_keys();
    pointer_.control = keys.ctrl;
    pointer_.alt = keys.alt;
    pointer_.shift = keys.shift;
    previous_pointer_ = pointer_;
    previous_modifiers_ = keys;
    mouse_signal_(mouse_data(x, y, screen_width_, screen_height_, button, action, 0, "", false, keys.ctrl, keys.alt,
                             keys.shift));

    const point p = screen_to_world({x, y});
    const point unscaled = screen_to_unscaled({x, y});
    note_movement(p);
    unscaled_position_ = unscaled;
    pointer_.position = p;
    // A release tells where the button was let go, not that a pointer that
    // left the window came back: it comes back with a move or a press.
    if (action != action_release || pointer_in_window_)
        pointer_in_window_ = point{x, y};

    // One button at a time: another one pressed while it is held is ignored.
    const bool wheel_action = action == action_wheel_away || action == action_wheel_towards;
    // The wheel and events with a negative button keep the button already recorded. With button 0
    // held, a wheel step yields 0 and passes the check below, while a press of button 2 yields 2
    // and is turned away.
    const std::int32_t effective = button >= 0 && !wheel_action ? button : pointer_.button;
    const bool button_held = pointer_.state != mouse_state::released && pointer_.state != mouse_state::moved &&
                             !is_wheel(pointer_.state);
    if (button_held && effective != pointer_.button)
        return false;
    pointer_.button = effective;

    switch (action) {
    case action_press:
        pointer_.state = mouse_state::pressed;
        pointer_.down_position = p;
        unscaled_down_position_ = unscaled;
        window_down_position_ = {x, y};
        break;
    case action_release: pointer_.state = mouse_state::released; break;
    case action_double_click:
        pointer_.state = mouse_state::double_click;
        pointer_.down_position = p;
        unscaled_down_position_ = unscaled;
        break;
    case action_wheel_away:
    case action_wheel_towards: pointer_.state = action; break;
    case action_drag_move:
    case action_drag_move_alt: pointer_.state = mouse_state::dragged; break;
    default: break;
    }

    // While a button was held the hover stayed as it was, so the release looks afresh at what is
    // under the pointer. If the pointer is outside the window, nothing stays lit.
    if (pointer_.state == mouse_state::released) {
        platform_->show_cursor();
        move_hover_to(pointer_inside_window() ? hover_target(false) : nullptr);
    }

    // Wheel steps bypass a running drag, so the user can scroll while dragging.
    if (drag_in_progress_ && !is_wheel(pointer_.state))
        return drag_step();
    if (is_wheel(pointer_.state))
        return wheel_step({x, y}, p);

    // Alt with the middle or right button starts the scale or pan gesture. Popups and menus are
    // closed first, and the offset and scale are saved because each later step is computed from
    // these starting values.
    if (window_selection_ && pointer_.alt && pointer_.state == mouse_state::pressed &&
        (pointer_.button == button_middle || pointer_.button == button_right)) {
        set_focus(get_item(0, item_type::any));
        if (active_popup_)
            set_popup(nullptr);
        close_menus();
        saved_window_offset_ = window_offset_;
        saved_ui_scale_ = ui_scale_;
        zooming_ = true;
        throw_all_events();
        return true;
    }
    if (zooming_)
        return zoom_gesture_step(x, y);

    // Runs before the dispatch below, so that the press reaches the item it has just focused and
    // not the one focused before.
    if (pointer_.state == mouse_state::pressed)
        press_step();

    bool handled = false;
    // A focused slider goes on getting events while a menu is open; other focused items leave them
    // to menu_step.
    if (focus_item_ && (!menu_open_ || focus_item_->type() == item_type::slider))
        handled = dispatch_chain(focus_item_, nullptr);
    else if (!menu_open_)
        dispatch_no_item(false);
    else
        menu_step(handled);
    if (pointer_.state == mouse_state::pressed)
        end_menu_bar_press();

    // Comes after the dispatch and reads focus_item_ anew, since a handler may have moved the
    // focus. A press at (100, 100) released at (103, 103) opens the menu, a release at (104, 100)
    // does not.
    if (pointer_.state == mouse_state::released && pointer_.button == button_right &&
        !moved_at_least(pointer_.position, pointer_.down_position, right_click_slop) && focus_item_)
        if (std::shared_ptr<container> menu = focus_item_->get_contextual_menu())
            show_contextual_menu(*menu);

    throw_all_events();
    return handled;
}

// A move picks the target, a release drops on the target of the last move without searching again.
// The result is false in either case.
bool wixel_interface::drag_step()
{
    if (pointer_.state == mouse_state::dragged) {
        item* target = nullptr;
        // Climbs from the item under the pointer to the nearest ancestor that accepts the payload,
        // so a container can take a drop over one of its children.
        for (item* it = get_item_under_mouse(hover_query, false); it; it = it->get_parent())
            if (it->accept_drop(drag_, local_pointer(*it))) {
                target = it;
                break;
            }
        drop_allowed_ = target != nullptr;
        // The old target hears drag_leave before the new one hears drag_enter. drag_enter is
        // repeated with each move, even over the same target.
        if (drop_target_ && drop_target_ != target)
            drop_target_->drag_leave();
        drop_target_ = target && target->enabled() ? target : nullptr;
        if (drop_target_)
            drop_target_->drag_enter(drag_, local_pointer(*drop_target_));
    } else if (pointer_.state == mouse_state::released) {
        if (item* target = drop_target_) {
            // A copy: the drop may start another drag or end this one's source.
            const drag_data payload = drag_;
            target->drop(payload, local_pointer(*target));
        }
        drop_target_ = nullptr;
        drag_in_progress_ = false;
        drop_allowed_ = false;
    }
    throw_all_events();
    return false;
}

// p is the UI point under the pointer before scaling, which the Alt branch needs as its fixed
// point. Without Alt the wheel goes to the item under the pointer, not to the focused one.
bool wixel_interface::wheel_step(const point& window, const point& p)
{
    if (pointer_.alt && wheel_zoom_enabled) {
        const float step = pointer_.state == mouse_state::wheel_towards ? wheel_scale_step : -wheel_scale_step;
        set_ui_scale(ui_scale_ + step);
        zooming_ = true;
        // Keep the UI point under the pointer where it is.
        const point again = screen_to_world(window);
        // If the point under the pointer was at x = 100 and reads 110 at the new scale, the offset
        // grows by 10. screen_to_world subtracts the offset, so the point reads 100 again.
        window_offset_ = window_offset_ + point{again.x - p.x, again.y - p.y};
        // Snaps to exactly 1 when a step lands close to it: 1.15 minus a step gives 1.05 and
        // becomes 1.0, while 1.25 gives 1.15 and stays.
        if (ui_scale_ >= 0.1f && std::fabs(ui_scale_ - 1.0f) < 0.1f) {
            ui_scale_ = 1.0f;
            zooming_ = false;
        }
        throw_all_events();
        return true;
    }
    item* hit = get_item_under_mouse(hover_query, false);
    // With a popup open, a wheel step outside it scrolls nothing and is only reported to the
    // application's callback.
    if (!hit || (active_popup_ && active_popup_ != hit && !active_popup_->is_ancestor_of(hit))) {
        dispatch_no_item(false);
        throw_all_events();
        return false;
    }
    const bool handled = dispatch_wheel(hit);
    throw_all_events();
    return handled;
}

// Letting go of Alt pauses the gesture without undoing it; the release of the button ends it with
// or without Alt.
bool wixel_interface::zoom_gesture_step(int x, int y)
{
    const bool release = pointer_.state == mouse_state::released;
    if (!pointer_.alt) {
        if (release)
            zooming_ = false;
        throw_all_events();
        return false;
    }
    // Counts from the saved scale and the press position, so rounding does not add up over the
    // moves. From 1.0, a pull of 100 pixels down gives 1.0 + 100 * 0.005 = 1.5. Results outside
    // the range of set_ui_scale are ignored and the last scale stays.
    if (pointer_.button == button_middle)
        set_ui_scale(static_cast<float>(saved_ui_scale_ + (y - window_down_position_.y) * drag_scale_per_pixel));
    else if (pointer_.button == button_right)
        window_offset_ = saved_window_offset_ + point{x - window_down_position_.x, y - window_down_position_.y};
    if (release)
        zooming_ = false;
    throw_all_events();
    return true;
}

// Decides which item gets the focus for a press. A press outside the popup closes it first.
void wixel_interface::press_step()
{
    // Alt + click takes the whole window; Ctrl + Alt reaches inside again.
    const bool whole_window = pointer_.alt && !pointer_.control;
    const hit_query query{whole_window, !pointer_.alt || pointer_.control, true};
    item* hit = get_item_under_mouse(query, true);
    if (active_popup_ && active_popup_ != hit && !active_popup_->is_ancestor_of(hit)) {
        set_popup(nullptr);
        throw_all_events();
        // Searched again because closing the popup and delivering the events can change what lies
        // under the pointer.
        hit = get_item_under_mouse(query, true);
    } else {
        throw_all_events();
    }
    set_focus(hit);
}

// Reached only while a menu is open. handled receives the answer of the items; the return value
// tells whether the pointer state was one that menus deal with.
bool wixel_interface::menu_step(bool& handled)
{
    switch (pointer_.state) {
    case mouse_state::pressed:
    case mouse_state::double_click:
        if (inside_menus(focus_item_)) {
            handled = dispatch_chain(focus_item_, nullptr);
            return true;
        }
        // Outside the menus: they are closed before the press is passed on, so the focused item
        // handles it with no menu open.
        close_menus();
        if (focus_item_)
            handled = dispatch_chain(focus_item_, nullptr);
        return true;
    // Moving with the button held lights entries inside the menus only.
    case mouse_state::dragged: refresh_hover(true); return true;
    case mouse_state::released: {
        item* hit = get_item_under_mouse(hover_query, false);
        if (hit && inside_menus(hit)) {
            bool ran_out = false;
            handled = dispatch_chain(hit, &ran_out);
            // The menus stay open when an item stopped the chain without using the release. A used
            // release, or one that climbed past the topmost item, closes them.
            if (!ran_out && !handled)
                return true;
        }
        // Closed while the bar is still open: a press on its title and a
        // release on an entry leave the focus on the bar, inside the menus.
        set_popup(nullptr);
        close_menus();
        return true;
    }
    default: return false;
    }
}

// Clears open_menu_bar_ before calling the bar, so a nested call finds nothing left to close. A
// contextual menu opens without a bar, and then only the flag is reset. The popup is left to the
// caller.
void wixel_interface::close_menus()
{
    menu_open_ = false;
    container* bar = std::exchange(open_menu_bar_, nullptr);
    if (!bar)
        return;
    bar->show();
    pop_up_closed(bar);
}

// The current focus is handed to lend_focus before the bar is stored as open. Null marks the menus
// as closed without the steps of close_menus.
void wixel_interface::set_open_menu_bar(container* bar)
{
    if (bar)
        lend_focus(bar, current_focus());
    open_menu_bar_ = bar;
    menu_open_ = bar != nullptr;
}

// The queue is emptied into a local list before any callback runs. A callback that dispatches
// another record fills the member queue and cannot disturb this loop.
void wixel_interface::dispatch_mouse_data(const mouse_data& record)
{
    mouse_queue_.push_back(record);
    std::vector<mouse_data> taken = std::move(mouse_queue_);
    mouse_queue_.clear();
    const key_modifiers_state keys = platform_->modifier_keys();
    for (mouse_data& queued : taken) {
        queued.ctrl = keys.ctrl;
        queued.shift = keys.shift;
        if (mouse_callback_)
            mouse_callback_(queued);
    }
}

// Only one drag runs at a time: a second request is refused and the first payload stays. The
// payload is copied into drag_.
bool wixel_interface::create_drag(const drag_data& payload)
{
    if (drag_in_progress_)
        return false;
    drag_ = payload;
    drag_in_progress_ = true;
    return true;
}

void wixel_interface::focus_lost()
{
    request_frame();
    // A drag is abandoned, not dropped where its release lands. The press
    // ends with its release, which the platform reports also when it went
    // to another window.
    if (drag_in_progress_)
        cancel_drag();
    platform_->show_cursor();
}

// The position is forgotten even while a button is held, so a later release outside is known to be
// outside. The hover is kept in that case until the release clears it.
void wixel_interface::pointer_left()
{
    pointer_in_window_.reset();
    // Nothing here is under the pointer now.
    if (button_holds_pointer())
        return;
    const bool tooltip_shown = tooltip_widget_ && tooltip_widget_->visible();
    if (!hover_item_ && !tooltip_shown)
        return;
    move_hover_to(nullptr);
    request_frame();
    throw_all_events();
}

// Opens the menu at the pointer, moved left or up as far as needed to keep it off the right edge
// and above the bottom bar.
void wixel_interface::show_contextual_menu(container& menu)
{
    point p = pointer_.position;
    const double zoom = std::max(1.0, static_cast<double>(zoom_));
    const std::int32_t bottom_bar = bottom_bar_ ? bottom_bar_->height() : 0;
    const double half_w = screen_width_ / 2.0;
    const double half_h = screen_height_ / 2.0;
    // The far corner of the visible area in UI coordinates. At a width of 800 and zoom 2, 400 / 2
    // + 400 = 600, less a view offset of 200, gives 400; a menu 150 wide asked for at 300 is moved
    // to 250.
    const point limit{static_cast<std::int32_t>(std::trunc((screen_width_ - half_w) / zoom + half_w)) - view_offset_.x,
                      static_cast<std::int32_t>(std::trunc((screen_height_ - bottom_bar - half_h) / zoom + half_h)) -
                          view_offset_.y};
    if (p.x + menu.width() > limit.x)
        p.x = limit.x - menu.width();
    if (p.y + menu.height() > limit.y)
        p.y = limit.y - menu.height();
    menu.set_position(p.x, p.y);
    if (auto* access = dynamic_cast<contextual_menu_access*>(&menu)) {
        // The owner is set before the menu event is thrown, so that whoever handles the event can
        // already ask which item the menu belongs to.
        access->set_owner(focus_item_ ? focus_item_->get_id() : invalid_id,
                          focus_item_ ? focus_item_->get_string_id() : std::string());
        access->throw_menu_event();
    }
    set_popup(&menu);
    menu_open_ = true;
    open_menu_bar_ = nullptr;
}

}  // namespace kelo::wixel
