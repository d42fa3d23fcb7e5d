// Finding items below a container: by id, string id, type, index and point.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/gl/ui/wixel/item_type.h"

namespace kelo::wixel {

namespace {

// Answers which item a caller means, through two kinds of search. Searches by id read item_ids_, a
// sorted index of id and pointer pairs, while searches by type and by point walk children_ and go
// down into nested containers. The point search is a mutual recursion: get_item_at tries the
// container's own parts, child_at goes through the children, and child_answer shifts the point
// into a child's coordinates and calls get_item_at again on a nested container. Results are plain
// pointers to the items, and a failed single search gives null.
bool type_matches(const item* it, std::int32_t type)
{
    return type == item_type::any || it->type() == type;
}

}  // namespace

std::vector<item*> container::get_items(std::int32_t id, std::int32_t type)
{
    std::vector<item*> found;
    if (id == invalid_id)
        return found;
    // The container's own match goes in first and without a type test, so a caller that needs the
    // type has to test again, as first_value and set_values do.
    if (id == id_)
        found.push_back(this);
    // Several items may share an id. The search starts at the low end of the id's run in the index
    // and stops at the first pair with another id.
    for (auto pair = item_ids_.lower_bound({id, nullptr}); pair != item_ids_.end() && pair->first == id; ++pair)
        if (type_matches(pair->second, type))
            found.push_back(pair->second);
    return found;
}

std::vector<item*> container::get_items(std::int32_t type)
{
    std::vector<item*> found;
    if (type_matches(this, type))
        found.push_back(this);
    for (item* child : children_) {
        // The recursive call tests the nested container itself as well, so only plain items reach
        // the other branch; testing containers there too would list them twice. The result has
        // each container ahead of its contents.
        if (container* inner = as_container(child)) {
            const std::vector<item*> below = inner->get_items(type);
            found.insert(found.end(), below.begin(), below.end());
        } else if (type_matches(child, type)) {
            found.push_back(child);
        }
    }
    return found;
}

// Gives a new vector of the direct children only; nothing from deeper levels is added.
std::vector<item*> container::get_items()
{
    return children_;
}

item* container::get_item(std::int32_t id, const std::string& string_id, std::int32_t type)
{
    // An invalid id is refused only together with an empty string id; with a string id the search
    // goes on among the pairs filed under the invalid id.
    if (id == invalid_id && string_id.empty())
        return nullptr;
    if (id == id_ && string_id == string_id_)
        return this;
    for (auto pair = item_ids_.lower_bound({id, nullptr}); pair != item_ids_.end() && pair->first == id; ++pair)
        if (pair->second->get_string_id() == string_id && type_matches(pair->second, type))
            return pair->second;
    return nullptr;
}

item* container::get_item(std::int32_t id, std::int32_t type)
{
    if (id == invalid_id)
        return nullptr;
    // As in the list search, the container answers to its own id whatever type was asked for.
    if (id == id_)
        return this;
    for (auto pair = item_ids_.lower_bound({id, nullptr}); pair != item_ids_.end() && pair->first == id; ++pair)
        if (type_matches(pair->second, type))
            return pair->second;
    return nullptr;
}

item* container::get_item_at_index(std::int32_t index)
{
    // With three children the indices 0 to 2 pass, while -1 and 3 give null.
    if (index < 0 || index >= static_cast<std::int32_t>(children_.size()))
        return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

item* container::get_item_at_index(std::int32_t index, std::int32_t type)
{
    item* child = get_item_at_index(index);
    // A null child from an index out of range leaves here, before verify_item_type is reached.
    if (!child || type == item_type::any || verify_item_type(child, type))
        return child;
    return nullptr;
}

item* container::get_first_item(std::int32_t type)
{
    // Builds the whole list to take its front, so asking for any type gives this container itself.
    const std::vector<item*> found = get_items(type);
    return found.empty() ? nullptr : found.front();
}

bool container::is_ancestor_of(const item* it) const
{
    // Needed before the comparisons below: a scroll bar that does not exist is a null pointer too
    // and would compare equal to a null item.
    if (!it)
        return false;
    if (it == this || it == h_scroll_bar_.get() || it == v_scroll_bar_.get())
        return true;
    if (menu_ && menu_->is_ancestor_of(it))
        return true;
    for (const item* child : children_) {
        if (child == it)
            return true;
        if (const container* inner = as_container(child); inner && inner->is_ancestor_of(it))
            return true;
    }
    return false;
}

container* container::get_scroll_container()
{
    // The walk starts at this container, and only a shown vertical scroll bar counts.
    for (item* it = this; it; it = it->get_parent())
        if (container* c = as_container(it); c && c->v_scroll_shown_)
            return c;
    return nullptr;
}

item* container::get_item_at(const point& p, const hit_query& query)
{
    if (!visible_ || !enabled_)
        return nullptr;
    // A minimized container can be hit only within the size of its bar.
    const extent bounds = minimized_ ? bar_size_ : size_;
    if (!draw_outside_ && (p.x < 0 || p.x > bounds.width || p.y < 0 || p.y > bounds.height))
        return nullptr;
    const bool may_report_self = !query.focusable_only || accept_focus_;
    if (bar_visible_ && may_report_self && p.y <= bar_size_.height)
        return this;
    if (resizable_ && may_report_self && is_in_resize_grip(p))
        return this;
    if (!query.containers_only && may_report_self) {
        if (menu_)
            if (item* hit = menu_->get_item_at(p - menu_->position(), query))
                return hit;
        // Shown scroll bars are asked before the children, so a bar wins over a child scrolled to
        // the same spot.
        for (const auto& [shown, bar] : {std::pair{h_scroll_shown_, h_scroll_bar_.get()},
                                          std::pair{v_scroll_shown_, v_scroll_bar_.get()}}) {
            if (!shown || !bar)
                continue;
            const point local = p - bar->position();
            const extent s = bar->size();
            if (local.x >= 0 && local.x <= s.width && local.y >= 0 && local.y <= s.height)
                return bar;
        }
    }
    if (item* hit = child_at(p, scroll_offsets(), query))
        return hit;
    // A null here lets the caller in child_at go on to the sibling before this one.
    if (is_inside(p))
        return query.focusable_only && !accept_focus_ ? nullptr : this;
    return nullptr;
}

item* container::child_at(const point& p, const point& offset, const hit_query& query)
{
    // Goes from the last child to the first, so where two overlap the later one is hit.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (item* hit = child_answer(*it, p, offset, query))
            return hit;
    return nullptr;
}

item* container::child_answer(item* child, const point& p, const point& offset, const hit_query& query)
{
    if (!child->visible())
        return nullptr;
    // With p at (50, 40), a child at (10, 100) and an offset of (0, 80), the local point is (40,
    // 20).
    const point local = p - child->position() + offset;
    container* inner = as_container(child);
    if (inner && query.recursive)
        return inner->get_item_at(local, query);
    if (query.containers_only)
        return nullptr;
    if (query.focusable_only && !child->accepts_focus())
        return nullptr;
    const extent s = child->size();
    // The cheap rectangle test, edges included, comes first; is_inside then has the last word.
    if (local.x >= 0 && local.x <= s.width && local.y >= 0 && local.y <= s.height && child->is_inside(local))
        return child;
    return nullptr;
}

}  // namespace kelo::wixel
