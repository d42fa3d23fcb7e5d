// The interface's event queue, its undo actions and the fullscreen hand-over
// around system dialogs.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/kelo_assert.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace kelo::wixel {

namespace {

constexpr const char* action_type = "wixel_action";
constexpr std::int32_t maximize_requested = 37;
constexpr std::int32_t restore_requested = 46;

std::string to_tag_text(const event& e)
{
    std::ostringstream text;
    text << e;
    return text.str();
}

void print_rect(const window_control::rect& r)
{
    std::cout << "Fullscreen - Rect : " << r.right << " x " << r.bottom << std::endl;
}

}  // namespace

void wixel_interface::catch_event(const event& e)
{
    event_queue_.push_back(e);
    event_queue_.back().mouse_state = pointer_.state;
}

void wixel_interface::catch_event(const event& e, std::function<void(event&)> handler)
{
    internal_events_.push_back({e, std::move(handler), {}, false});
    internal_events_.back().e.mouse_state = pointer_.state;
}

void wixel_interface::catch_event(const event& e, std::function<void(event&)> handler,
                                  std::weak_ptr<const void> owner)
{
    internal_events_.push_back({e, std::move(handler), std::move(owner), true});
    internal_events_.back().e.mouse_state = pointer_.state;
}

void wixel_interface::deliver_internal(internal_event& record)
{
    // The item that posted it may have gone since: its handler would reach a dead item.
    if (record.owner_gone() || !record.handler)
        return;
    record.handler(record.e);
}

void wixel_interface::throw_all_events()
{
    // A frame has passed since the window left fullscreen: the change has taken effect.
    if (postponing_ && frame_counter_ != postponed_frame_)
        postponing_ = false;

    std::vector<internal_event> taken = std::move(internal_events_);
    internal_events_.clear();
    for (internal_event& record : taken) {
        deliver_internal(record);
        // What it posted goes out now, before the next taken record.
        for (std::size_t i = 0; i < internal_events_.size(); ++i) {
            internal_event posted = internal_events_[i];
            deliver_internal(posted);
        }
        internal_events_.clear();
    }

    bool restore_fullscreen = false;
    if (!postponed_events_.empty() && !postponing_) {
        event_queue_.insert(event_queue_.end(), postponed_events_.begin(), postponed_events_.end());
        postponed_events_.clear();
        restore_fullscreen = true;
    }

    std::vector<event> queued = std::move(event_queue_);
    event_queue_.clear();
    for (const event& e : queued) {
        throw_event(e);
        for (std::size_t i = 0; i < event_queue_.size(); ++i) {
            event posted = event_queue_[i];
            throw_event(std::move(posted));
        }
        event_queue_.clear();
    }

    if (restore_fullscreen && window_control_ && !window_control_->is_fullscreen()) {
        const window_control::rect& r = saved_window_rect_;
        window_control_->move_window(0, 0, r.right - r.left, r.bottom - r.top);
        print_rect(r);
        std::cout << "Fullscreen restored " << std::endl;
    }
}

void wixel_interface::throw_event(event e)
{
    if (e.id == invalid_id)
        return;
    if (e.event_type == maximize_requested || e.event_type == restore_requested) {
        const auto found = std::find_if(top_containers_.begin(), top_containers_.end(),
                                        [&e](const container* top) { return top->get_id() == e.id; });
        if (found != top_containers_.end()) {
            if (e.event_type == maximize_requested)
                maximize(*found, 0);
            else
                restore_maximized(*found, 0);
        }
    }
    if (event_callback_)
        event_callback_(e);
    record_undo(e);
}

void wixel_interface::record_undo(const event& e)
{
    if (e.cue_trigger || !e.undo_event || !e.redo_event || !is_undo_enabled())
        return;
    undo_manager* manager = undo_manager::instance();
    // While the manager replays an action it is disabled: the replay records nothing.
    if (!manager || !manager->is_enabled())
        return;
    auto action = std::make_unique<undo_action>(*this, action_type, e.event_name);
    action->set_undo_action_state(to_tag_text(*e.undo_event));
    action->set_redo_action_state(to_tag_text(*e.redo_event));
    manager->push_action(std::move(action));
}

void wixel_interface::process_event(const event& e)
{
    KELO_ASSERT(e.id != ::kelo::wixel::invalid_id);
    for (item* it : get_items(e.id, 0))
        if (it->get_string_id() == e.string_id)
            it->process_event(e);
    record_undo(e);
}

std::unique_ptr<undo_action> wixel_interface::interpret_action(const undo_action& action)
{
    auto inverse = std::make_unique<undo_action>(*this, action_type, action.get_action_description());
    inverse->set_undo_action_state(std::string(action.get_redo_action_state()));
    inverse->set_redo_action_state(std::string(action.get_undo_action_state()));
    return inverse;
}

void wixel_interface::process_undo_action(const undo_action& action)
{
    event e;
    std::istringstream text(action.get_undo_action_state());
    text >> e;
    if (item* found = get_item(e.id, 0))
        set_foreground_container(found->get_top_container());
    process_event(e);
    throw_event(e);
}

bool wixel_interface::disable_fullscreen(const event& e)
{
    if (postponing_ || !window_control_ || !window_control_->is_fullscreen())
        return false;
    postponing_ = true;
    postponed_frame_ = frame_counter_;
    saved_window_rect_ = window_control_->window_rect();
    const window_control::rect& r = saved_window_rect_;
    print_rect(r);
    // One pixel more each way, so that the window no longer covers the display exactly.
    window_control_->move_window(0, 0, r.right - r.left + 1, r.bottom - r.top + 1);
    std::cout << "Fullscreen disabled " << std::endl;
    postponed_events_.push_back(e);
    return true;
}

}  // namespace kelo::wixel
