// Top containers, the keyboard focus, pop-ups, window placement and the
// search for items across everything the interface holds.
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include "kelo/config_singleton.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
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

void wixel_interface::take_focus(container* box)
{
    // Pop-ups take the focus even under the lock of a modal one below them.
    if (focus_item_ == box)
        return;
    item* previous = focus_item_;
    if (previous)
        previous->focus_out(box);
    focus_item_ = box;
    box->focus_in(box);
}

void wixel_interface::popup(container* box, bool centre)
{
    if (!box)
        return;
    request_frame();
    // Open menus close first and hand back what they kept: the box keeps it in turn.
    set_popup(nullptr);
    close_menus();
    const kept_focus before = current_focus();
    // The interface owns its pop-ups: one entry each, or it would delete one twice.
    if (!contains(popups_, box))
        popups_.push_back(box);
    lend_focus(box, before);
    take_focus(box);
    focus_lock_ = box->is_modal();
    if (centre)
        set_item_centered(box);
}

void wixel_interface::set_popup(container* box)
{
    container* previous = active_popup_;
    if (previous || box)
        request_frame();
    if (box && !previous)
        lend_focus(box, current_focus());
    for (kept_focus& kept : lent_focus_)
        if (box && previous && kept.popup == previous)
            kept.popup = box;
    if (previous) {
        previous->hide();
        previous->throw_event(closed_by_replacement);
    }
    active_popup_ = box;
    if (box) {
        take_focus(box);
        box->show();
    } else if (previous) {
        pop_up_closed(previous);
    }
}

bool wixel_interface::lies_within(const item* it, const item* outer)
{
    for (; it; it = it->get_parent())
        if (it == outer)
            return true;
    return false;
}

bool wixel_interface::in_menu_bar(const item* it)
{
    for (; it; it = it->get_parent())
        if (it->type() == item_type::menu)
            return true;
    return false;
}

bool wixel_interface::lends_focus(const item* to) const
{
    if (!to)
        return false;
    if (in_menu_bar(to) || inside_menus(to))
        return true;
    return std::any_of(popups_.begin(), popups_.end(),
                       [to](const container* box) { return box->visible() && lies_within(to, box); });
}

wixel_interface::kept_focus wixel_interface::current_focus() const
{
    if (inside_menus(focus_item_))
        for (const kept_focus& kept : lent_focus_)
            if (kept.popup == active_popup_ || kept.popup == open_menu_bar_)
                return kept;
    // A menu bar keeps no focus: its menus hand back what the press on it took it from.
    if (in_menu_bar(focus_item_))
        return focus_before_press_;
    return {nullptr, focus_item_, focus_item_ ? focus_item_->lifetime() : std::weak_ptr<const void>()};
}

void wixel_interface::lend_focus(const container* to, kept_focus kept)
{
    kept.popup = to;
    const auto found = std::find_if(lent_focus_.begin(), lent_focus_.end(),
                                    [to](const kept_focus& k) { return k.popup == to; });
    if (found == lent_focus_.end())
        lent_focus_.push_back(std::move(kept));
    else if (kept.alive.expired() || !lies_within(kept.target, to))
        *found = std::move(kept);
}

void wixel_interface::pop_up_closed(const item* closing)
{
    const auto found = std::find_if(lent_focus_.begin(), lent_focus_.end(),
                                    [closing](const kept_focus& k) { return k.popup == closing; });
    if (found == lent_focus_.end())
        return;
    const kept_focus kept = std::move(*found);
    lent_focus_.erase(found);
    request_frame();
    bool passed_on = false;
    for (kept_focus& other : lent_focus_) {
        if (!other.alive.expired() && lies_within(other.target, closing)) {
            other.target = kept.target;
            other.alive = kept.alive;
            passed_on = true;
        }
    }
    const bool menus = std::find(popups_.begin(), popups_.end(), closing) == popups_.end();
    const bool inside = !focus_item_ || lies_within(focus_item_, closing) || (menus && in_menu_bar(focus_item_));
    item* const target = kept.alive.expired() ? nullptr : kept.target;
    if (inside)
        set_focus(target);
    else if (target && !passed_on && target != focus_item_)
        // It does not come back: what it paused for the pop-up ends.
        target->focus_out(focus_item_);
}

void wixel_interface::container_hidden(const container& top)
{
    if (contains(popups_, &top))
        pop_up_closed(&top);
}

void wixel_interface::hand_focus_over(const item& going, item& heir)
{
    const auto pass_on = [&going, &heir](kept_focus& kept) {
        if (!kept.alive.expired() && lies_within(kept.target, &going)) {
            kept.target = &heir;
            kept.alive = heir.lifetime();
        }
    };
    pass_on(focus_before_press_);
    for (kept_focus& kept : lent_focus_)
        pass_on(kept);
    if (lies_within(focus_item_, &going))
        set_focus(&heir);
}

void wixel_interface::set_item_centered(container* box)
{
    if (!box)
        return;
    const double ratio = static_cast<double>(screen_width_) / screen_height_;
    const bool two_screens = std::abs(ratio - 32.0 / 9.0) < 0.1 || std::abs(ratio - 16.0 / 5.0) < 0.1 ||
                             std::abs(ratio - 8.0 / 3.0) < 0.1;
    const point target{two_screens ? screen_width_ / 4 : screen_width_ / 2, screen_height_ / 2};
    const point centre = screen_to_world(target);
    box->set_position(centre.x - box->width() / 2, centre.y - box->height() / 2);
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

void wixel_interface::bring_into_view()
{
    const point bottom_right = screen_to_world({screen_width_, screen_height_});
    for (container* top : top_containers_) {
        point p = top->position();
        const std::int32_t w = top->width();
        const std::int32_t h = top->height();
        if (p.x < 0)
            p.x = 0;
        else if (p.x + w > bottom_right.x)
            p.x = bottom_right.x - w;
        if (p.y <= 0)
            p.y = 0;
        else if (p.y + h > bottom_right.y)
            p.y = bottom_right.y - h;
        top->set_position(p.x, p.y);
    }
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
