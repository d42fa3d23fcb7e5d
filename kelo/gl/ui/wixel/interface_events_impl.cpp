// The interface's event queue, its undo actions and the fullscreen hand-over
// around system dialogs.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <sstream>

namespace kelo::wixel {

namespace {

constexpr const char* action_type = "wixel_action";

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

// Delivers the queue's records taken as a whole, each followed by what it
// posted to the same queue, while the budget lasts; what is left stays
// queued in the order it would have gone out.
template <typename record, typename deliver_one>
void deliver_queue(std::vector<record>& queue, std::size_t& budget, const deliver_one& deliver)
{
    std::vector<record> taken = std::move(queue);
    queue.clear();
    for (std::size_t next = 0; next < taken.size(); ++next) {
        if (budget == 0) {
            queue.insert(queue.end(), std::make_move_iterator(taken.begin() + static_cast<std::ptrdiff_t>(next)),
                         std::make_move_iterator(taken.end()));
            return;
        }
        --budget;
        deliver(taken[next]);
        std::size_t posted = 0;
        for (; posted < queue.size() && budget > 0; ++posted, --budget) {
            // A copy: the delivery may post again and move the vector.
            record again = queue[posted];
            deliver(again);
        }
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(posted));
    }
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

void wixel_interface::deliver_internal_events(std::size_t& budget)
{
    deliver_queue(internal_events_, budget, [this](internal_event& record) { deliver_internal(record); });
}

void wixel_interface::move_postponed_events(bool& restore_fullscreen)
{
    if (postponed_events_.empty() || postponing_)
        return;
    event_queue_.insert(event_queue_.end(), postponed_events_.begin(), postponed_events_.end());
    postponed_events_.clear();
    restore_fullscreen = true;
}

void wixel_interface::deliver_application_events(std::size_t& budget)
{
    deliver_queue(event_queue_, budget, [this](event& e) { throw_event(std::move(e)); });
}

void wixel_interface::throw_all_events()
{
    // A frame has passed since the window left fullscreen: the change has taken effect.
    if (postponing_ && frame_counter_ != postponed_frame_)
        postponing_ = false;

    std::size_t budget = delivery_limit;
    bool restore_fullscreen = false;
    // An application callback may post for an item's own handler (a pop-up
    // it opens takes the focus from an editing label): another round.
    do {
        deliver_internal_events(budget);
        move_postponed_events(restore_fullscreen);
        deliver_application_events(budget);
    } while (budget > 0 && (!internal_events_.empty() || !event_queue_.empty()));

    if (budget < delivery_limit)
        request_frame();
    if (budget == 0 && (!internal_events_.empty() || !event_queue_.empty()) && !delivery_limit_reported_) {
        delivery_limit_reported_ = true;
        ERROR << "wixel_interface::throw_all_events : more than " << delivery_limit
              << " events in one delivery (a handler that always posts?); the rest waits for the next one";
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
    if (e.event_type == event_kind::maximize || e.event_type == event_kind::unmaximize) {
        const auto found = std::find_if(top_containers_.begin(), top_containers_.end(),
                                        [&e](const container* top) { return top->get_id() == e.id; });
        if (found != top_containers_.end()) {
            if (e.event_type == event_kind::maximize)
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
