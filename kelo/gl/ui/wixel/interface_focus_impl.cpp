// Top containers, the keyboard focus, pop-ups, window placement and the
// search for items across everything the interface holds.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/config_singleton.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/kelo_assert.h"
#include "kelo/rate_limiter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelo::wixel {

namespace {

constexpr std::int32_t resized_event = 9;
constexpr std::int32_t closed_by_replacement = 23;

bool contains(const std::vector<container*>& list, const container* c)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}

void report_long_search(std::int32_t id, std::int32_t type, const item* found)
{
    const config_singleton* config = config_singleton::instance();
    if (!config || !config->get_toggle(toggle_dev_mode_debug))
        return;
    static rate_limiter limiter(1000);
    std::string text = "WIXEL - looking for an item the long way, ID : " + std::to_string(id) +
                       " | type : " + std::to_string(type);
    if (found)
        text += " | name : " + found->get_name();
    log_rate_limited(limiter, log_level::warning, text);
}

}  // namespace

void wixel_interface::insert_container(container* top)
{
    if (!top)
        return;
    request_frame();
    if (contains(top_containers_, top)) {
        top->show();
        return;
    }
    top->set_position(top->position().x, item::default_size.height);
    top_containers_.push_back(top);
}

void wixel_interface::remove_container(container* top, bool destroy)
{
    const auto found = std::find(top_containers_.begin(), top_containers_.end(), top);
    if (found == top_containers_.end())
        return;
    top_containers_.erase(found);
    request_frame();
    if (destroy)
        delete top;
}

void wixel_interface::set_foreground_container(container* top)
{
    KELO_ASSERT(top != 0, "wixel_interface::set_foreground_container : invalid top container");
    if (!top || (!top_containers_.empty() && top_containers_.back() == top))
        return;
    const auto found = std::find(top_containers_.begin(), top_containers_.end(), top);
    if (found == top_containers_.end())
        return;
    std::rotate(found, found + 1, top_containers_.end());
    request_frame();
    top->set_visible(true);
    set_focus(top);
}

void wixel_interface::set_foreground_container(std::int32_t id)
{
    const auto found = std::find_if(top_containers_.begin(), top_containers_.end(),
                                    [id](const container* top) { return top->get_id() == id; });
    if (found != top_containers_.end())
        set_foreground_container(*found);
}

void wixel_interface::set_focus(item* target)
{
    if (focus_lock_ && !target)
        return;
    move_focus(target, focus_move::set);
}

void wixel_interface::take_focus(container* box)
{
    // Pop-ups take the focus even under the lock of a modal one below them;
    // what they give back is settled by the caller.
    move_focus(box, focus_move::given);
}

void wixel_interface::move_focus(item* target, focus_move how)
{
    // An item whose destructor has begun takes nothing: the focus is left
    // nowhere until the pop-up it was in gives it back.
    if (target && target->lifetime().expired()) {
        target = nullptr;
        how = focus_move::left_nowhere;
    }
    if (target == focus_item_)
        return;
    request_frame();
    if (how == focus_move::set)
        lend_on_entry(target);
    item* previous = focus_item_;
    // An item whose destructor has begun is told nothing more.
    if (previous && !previous->lifetime().expired())
        previous->focus_out(target);
    focus_item_ = target;
    if (target)
        target->focus_in(target);
    if (how != focus_move::left_nowhere)
        settle_loans();
}

void wixel_interface::popup(container* box, bool centre)
{
    if (!box)
        return;
    request_frame();
    // Open menus close first and hand back what they kept: the box keeps it in turn.
    set_popup(nullptr);
    close_menus();
    const focus_loan before = current_focus();
    // The interface owns its pop-ups: one entry each, or it would delete one twice.
    if (!contains(popups_, box))
        popups_.push_back(box);
    lend_focus(box, before);
    take_focus(box);
    focus_lock_ = box->is_modal();
    if (centre)
        set_item_centered(box);
    box->keep_in_window(window_change::opened);
}

void wixel_interface::set_popup(container* box)
{
    container* previous = active_popup_;
    if (previous || box)
        request_frame();
    if (previous && previous != box && keeps_its_edit(*previous)) {
        // Nothing closes: the field keeps its edit and its place.
        stand_aside(*previous);
        previous = nullptr;
    }
    if (box && !previous)
        lend_focus(box, current_focus());
    for (focus_loan& loan : focus_loans_)
        if (box && previous && loan.popup == previous)
            loan.popup = box;
    if (previous) {
        previous->hide();
        previous->throw_event(closed_by_replacement);
    }
    if (box && box == displaced_editor_)
        displaced_editor_ = nullptr;
    active_popup_ = box;
    if (box) {
        take_focus(box);
        box->show();
    } else if (previous) {
        pop_up_closed(previous);
    }
}

bool wixel_interface::keeps_its_edit(const container& displaced) const
{
    const auto* editor = dynamic_cast<const pop_up*>(&displaced);
    const auto* field = dynamic_cast<const label*>(focus_item_);
    return editor && editor->is_field_editor() && field && field->is_editing() && lies_within(field, editor);
}

void wixel_interface::stand_aside(container& editor)
{
    if (displaced_editor_ && displaced_editor_ != &editor) {
        // One stands aside at a time: an earlier one closes as displaced.
        container* earlier = std::exchange(displaced_editor_, nullptr);
        earlier->hide();
        earlier->throw_event(closed_by_replacement);
        pop_up_closed(earlier);
    }
    displaced_editor_ = &editor;
    if (active_popup_ == &editor)
        active_popup_ = nullptr;
}

// The life of a focus loan. A loan is what a pop-up (a menu, a pressed or
// open menu bar, a box, a displaced field editor) gives the keyboard back
// to when it closes.
// - Made as the focus enters the pop-up from outside it (popup, set_popup,
//   set_open_menu_bar, lend_on_entry): the focus as it stood, or, when it
//   stood in a menu, what that menu kept in its place. A box brought
//   forward again takes a new loan only from outside itself.
// - Passed on: a menu that replaces the active one takes over its loan; a
//   pop-up that closes hands what it kept to the loans that pointed inside
//   it (pop_up_closed); an item made again hands its loans to its heir
//   (hand_focus_over).
// - Ended as the pop-up closes or dies: the focus goes back to the target
//   unless a click took it elsewhere meanwhile. A target that no longer
//   lies on the chain of loans from the focus (settle_loans, after each
//   move of the focus) is told with a second focus_out that the focus will
//   not come back, so a field ends the edit it kept. The one move that
//   settles nothing: an item deleted with the focus out of its parent, or
//   under a parent whose own destructor has begun, leaves the focus nowhere
//   until the pop-up it was in gives it back. An item whose lifetime token
//   has expired (its destruction has begun) is never called.
bool wixel_interface::lies_within(const item* it, const item* outer)
{
    for (; it; it = it->get_parent())
        if (it == outer)
            return true;
    return false;
}

const container* wixel_interface::menu_bar_of(const item* it)
{
    for (; it; it = it->get_parent())
        if (it->type() == item_type::menu)
            return dynamic_cast<const container*>(it);
    return nullptr;
}

const container* wixel_interface::holder_of(const item* at) const
{
    // Nothing is asked of an item whose destructor runs.
    if (!at || at->lifetime().expired())
        return nullptr;
    for (const container* menus : {static_cast<const container*>(active_popup_),
                                   static_cast<const container*>(open_menu_bar_),
                                   static_cast<const container*>(displaced_editor_)})
        if (menus && !menus->lifetime().expired() && (menus == at || menus->is_ancestor_of(at)))
            return menus;
    if (const container* bar = menu_bar_of(at))
        return bar;
    for (auto box = popups_.rbegin(); box != popups_.rend(); ++box)
        if ((*box)->visible() && lies_within(at, *box))
            return *box;
    return nullptr;
}

const wixel_interface::focus_loan* wixel_interface::loan_of(const container* holder) const
{
    const auto found = std::find_if(focus_loans_.begin(), focus_loans_.end(),
                                    [holder](const focus_loan& loan) { return holder && loan.popup == holder; });
    return found == focus_loans_.end() ? nullptr : &*found;
}

std::vector<wixel_interface::focus_loan> wixel_interface::loans_from(const item* at) const
{
    std::vector<focus_loan> chain;
    while (chain.size() < focus_loans_.size()) {
        const focus_loan* loan = loan_of(holder_of(at));
        if (!loan || !loan->target || loan->alive.expired())
            break;
        // Each pop-up once: a loop of loans gives nothing back twice.
        if (std::any_of(chain.begin(), chain.end(), [loan](const focus_loan& met) { return met.popup == loan->popup; }))
            break;
        chain.push_back(*loan);
        at = loan->target;
    }
    return chain;
}

bool wixel_interface::lends_focus(const item* from, const item* to) const
{
    const std::vector<focus_loan> chain = loans_from(to);
    return std::any_of(chain.begin(), chain.end(), [from](const focus_loan& loan) { return loan.target == from; });
}

wixel_interface::focus_loan wixel_interface::current_focus() const
{
    // Menus hold the focus only while they are open: what they keep is
    // kept in their place. A box opened from a box, or over a displaced
    // field editor, keeps the item in it.
    const container* holder = holder_of(focus_item_);
    if (holder && !contains(popups_, holder) && holder != displaced_editor_)
        if (const focus_loan* loan = loan_of(holder))
            return *loan;
    return {nullptr, focus_item_, focus_item_ ? focus_item_->lifetime() : std::weak_ptr<const void>()};
}

void wixel_interface::lend_focus(const container* to, focus_loan loan)
{
    loan.popup = to;
    const auto found = std::find_if(focus_loans_.begin(), focus_loans_.end(),
                                    [to](const focus_loan& l) { return l.popup == to; });
    if (found == focus_loans_.end())
        focus_loans_.push_back(std::move(loan));
    else if (loan.alive.expired() || !lies_within(loan.target, to))
        *found = std::move(loan);
}

void wixel_interface::lend_on_entry(const item* target)
{
    const container* holder = holder_of(target);
    if (!holder || holder_of(focus_item_) == holder)
        return;
    // Coming back from a pop-up opened over it, it keeps what it kept.
    const std::vector<focus_loan> chain = loans_from(focus_item_);
    if (std::any_of(chain.begin(), chain.end(),
                    [holder](const focus_loan& loan) { return lies_within(loan.target, holder); }))
        return;
    lend_focus(holder, current_focus());
}

void wixel_interface::pop_up_closed(const item* closing)
{
    const auto found = std::find_if(focus_loans_.begin(), focus_loans_.end(),
                                    [closing](const focus_loan& l) { return l.popup == closing; });
    if (found == focus_loans_.end())
        return;
    const focus_loan loan = std::move(*found);
    focus_loans_.erase(found);
    request_frame();
    for (focus_loan& other : focus_loans_) {
        if (!other.alive.expired() && lies_within(other.target, closing)) {
            other.target = loan.target;
            other.alive = loan.alive;
        }
    }
    const bool menus =
        std::find(popups_.begin(), popups_.end(), closing) == popups_.end() && closing != displaced_editor_;
    const bool inside = !focus_item_ || lies_within(focus_item_, closing) || (menus && menu_bar_of(focus_item_));
    item* const target = loan.alive.expired() ? nullptr : loan.target;
    if (inside && !(focus_lock_ && !target))
        move_focus(target, focus_move::given);
    settle_loans();
}

void wixel_interface::settle_loans()
{
    std::vector<focus_loan> gone = std::exchange(waiting_for_focus_, loans_from(focus_item_));
    std::erase_if(gone, [this](const focus_loan& was) {
        return was.alive.expired() || was.target == focus_item_ ||
               std::any_of(waiting_for_focus_.begin(), waiting_for_focus_.end(),
                           [&was](const focus_loan& is) { return is.target == was.target; });
    });
    // The focus will not come back to these: what they paused for it ends.
    for (const focus_loan& was : gone)
        if (!was.alive.expired())
            was.target->focus_out(focus_item_);
}

void wixel_interface::end_menu_bar_press()
{
    const container* bar = menu_bar_of(focus_item_);
    if (bar && bar != open_menu_bar_)
        pop_up_closed(bar);
}

void wixel_interface::container_hidden(const container& top)
{
    if (contains(popups_, &top))
        pop_up_closed(&top);
}

void wixel_interface::hand_focus_over(const item& going, item& heir)
{
    const auto pass_on = [&going, &heir](focus_loan& loan) {
        if (!loan.alive.expired() && lies_within(loan.target, &going)) {
            loan.target = &heir;
            loan.alive = heir.lifetime();
        }
    };
    for (focus_loan& loan : focus_loans_)
        pass_on(loan);
    for (focus_loan& loan : waiting_for_focus_)
        pass_on(loan);
    if (lies_within(focus_item_, &going))
        set_focus(&heir);
}

void wixel_interface::set_item_centered(container* box)
{
    if (!box)
        return;
    const point centre = screen_to_world(centring_target());
    box->set_position(centre.x - box->width() / 2, centre.y - box->height() / 2);
}

point wixel_interface::centring_target() const
{
    if (screens_.empty()) {
        // Not told the screens: a window as wide as two screens side by side
        // is taken for them, and its box opens on the left one.
        const double ratio = static_cast<double>(screen_width_) / screen_height_;
        const bool two_screens = std::abs(ratio - 32.0 / 9.0) < 0.1 || std::abs(ratio - 16.0 / 5.0) < 0.1 ||
                                 std::abs(ratio - 8.0 / 3.0) < 0.1;
        return {two_screens ? screen_width_ / 4 : screen_width_ / 2, screen_height_ / 2};
    }
    // Told them: the centre of the window's largest part on one screen, so a
    // wide window on one screen is one window, and one spanning two opens
    // its box whole on one of them.
    std::int64_t best_area = 0;
    point target{screen_width_ / 2, screen_height_ / 2};
    for (const screen_rect& r : screens_) {
        const std::int32_t left = std::max(0, r[0]);
        const std::int32_t top = std::max(0, r[1]);
        const std::int32_t right = std::min<std::int64_t>(screen_width_, static_cast<std::int64_t>(r[0]) + r[2]);
        const std::int32_t bottom = std::min<std::int64_t>(screen_height_, static_cast<std::int64_t>(r[1]) + r[3]);
        const std::int64_t area = static_cast<std::int64_t>(std::max(0, right - left)) * std::max(0, bottom - top);
        if (area > best_area) {
            best_area = area;
            target = {left + (right - left) / 2, top + (bottom - top) / 2};
        }
    }
    return target;
}

std::optional<wixel_interface::screen_rect> wixel_interface::choose_screen(const container& top,
                                                                           std::int32_t choice) const
{
    if (screens_.empty())
        return std::nullopt;
    const auto area = [](const screen_rect& r) { return static_cast<std::int64_t>(r[2]) * r[3]; };
    if (choice == 0)
        return *std::max_element(screens_.begin(), screens_.end(),
                                 [&area](const screen_rect& a, const screen_rect& b) { return area(a) < area(b); });
    const point centre = world_to_screen(top.position() + point{top.width() / 2, top.height() / 2});
    std::size_t nearest = 0;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        const screen_rect& r = screens_[i];
        const std::int64_t dx = static_cast<std::int64_t>(r[0]) + r[2] / 2 - centre.x;
        const std::int64_t dy = static_cast<std::int64_t>(r[1]) + r[3] / 2 - centre.y;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = i;
        }
    }
    const std::int64_t index = static_cast<std::int64_t>(nearest) + choice;
    if (index < 0 || index >= static_cast<std::int64_t>(screens_.size()))
        return std::nullopt;
    return screens_[static_cast<std::size_t>(index)];
}

void wixel_interface::maximize(container* top, std::int32_t screen_choice)
{
    if (!top || !top->is_maximizable())
        return;
    const std::optional<screen_rect> screen = choose_screen(*top, screen_choice);
    if (!screen)
        return;
    const point corner = screen_to_world({(*screen)[0], (*screen)[1]});
    const point far_corner = screen_to_world({(*screen)[0] + (*screen)[2], (*screen)[1] + (*screen)[3]});
    top->enter_maximized(corner, {far_corner.x - corner.x, far_corner.y - corner.y});
    event resized;
    resized.event_type = resized_event;
    resized.id = top->get_id();
    resized.string_id = top->get_string_id();
    resized.a_data = top->width();
    resized.b_data = top->height();
    throw_event(std::move(resized));
}

void wixel_interface::restore_maximized(container* top, std::int32_t screen_choice)
{
    if (!top || !top->is_maximizable() || !choose_screen(*top, screen_choice))
        return;
    top->leave_maximized();
    event resized;
    resized.event_type = resized_event;
    resized.id = top->get_id();
    resized.string_id = top->get_string_id();
    resized.a_data = top->width();
    resized.b_data = top->height();
    throw_event(std::move(resized));
}

void wixel_interface::keep_in_window(window_change change)
{
    for (container* top : top_containers_)
        top->keep_in_window(change);
    for (container* box : popups_)
        box->keep_in_window(change);
}

item* wixel_interface::get_item(std::int32_t id, std::int32_t type)
{
    return find_item(id, std::nullopt, type);
}

item* wixel_interface::get_item(std::int32_t id, const std::string& string_id, std::int32_t type)
{
    return find_item(id, string_id, type);
}

item* wixel_interface::find_item(std::int32_t id, const std::optional<std::string>& string_id, std::int32_t type)
{
    if (id == invalid_id)
        return nullptr;
    const auto search = [&](container* c) -> item* {
        return string_id ? c->get_item(id, *string_id, item_type::any) : c->get_item(id, item_type::any);
    };
    const auto checked = [type](item* found) -> item* {
        return found && (type == item_type::any || verify_item_type(found, type)) ? found : nullptr;
    };
    if (const auto cached = lookup_cache_.find(id); cached != lookup_cache_.end())
        for (container* top : top_containers_)
            if (top->get_id() == cached->second)
                if (item* found = search(top))
                    return checked(found);
    for (auto top = top_containers_.rbegin(); top != top_containers_.rend(); ++top)
        if ((*top)->get_id() == id && (!string_id || (*top)->get_string_id() == *string_id))
            return checked(*top);
    for (container* box : popups_)
        if (item* found = search(box))
            return checked(found);
    if (active_popup_)
        if (item* found = search(active_popup_))
            return checked(found);
    item* found = nullptr;
    for (auto top = top_containers_.rbegin(); top != top_containers_.rend() && !found; ++top) {
        found = search(*top);
        if (found && found->get_id() != invalid_id && (*top)->get_id() != invalid_id)
            lookup_cache_[id] = (*top)->get_id();
    }
    report_long_search(id, type, found);
    return checked(found);
}

std::int32_t wixel_interface::get_top_container_id(std::int32_t item_id)
{
    if (item_id == invalid_id)
        return invalid_id;
    for (container* top : top_containers_)
        if (top->get_item(item_id, item_type::any))
            return top->get_id();
    return invalid_id;
}

rgba wixel_interface::get_row_color(const item* row) const
{
    auto* parent = row ? dynamic_cast<container*>(row->get_parent()) : nullptr;
    if (!parent)
        return dark_row_grey;
    std::int32_t count = 0;
    for (const item* child : parent->get_items()) {
        if (!child->visible() || child->type() == item_type::line)
            continue;
        if (child == row)
            return count % 2 == 1 ? light_row_grey : dark_row_grey;
        ++count;
    }
    return dark_row_grey;
}

}  // namespace kelo::wixel
