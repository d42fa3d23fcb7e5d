// The children of a container and the id registries of it and its ancestors.
#include "kelo/gl/ui/wixel/container.h"

#include "kelo/kelo_assert.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

// Adds and removes a container's children and keeps an id registry in step with the tree.
// Insertions pass can_adopt, then attach_child sets the parent, registers the item and places it
// in the list. Removals take the child out of the list first, and detach_child then unregisters it
// and clears its parent. Registry changes climb the parent chain, so an ancestor can look up an
// item at depth without searching.
bool report_null(const item* child)
{
    return kelo_assert(child != nullptr, "item != 0", KELO_DETAIL_STR(__FILE__), __LINE__, nullptr);
}

}  // namespace

// Walks upward from this container, so it is true when the argument is this container or one of
// its ancestors. Null gives false.
bool container::holds_or_is(const item* it) const
{
    for (const item* link = this; link; link = link->get_parent())
        if (link == it)
            return true;
    return false;
}

bool container::can_adopt(const item* child) const
{
    if (!report_null(child))
        return false;
    // An item that holds this container would end up holding itself.
    return KELO_ASSERT(!holds_or_is(child), "container::insert_item : an item cannot be inserted into itself or "
                                            "into one of its descendants");
}

// ---- tree ------------------------------------------------------------------

void container::adopt_child(item* child)
{
    child->set_parent(this);
    add_item_id(child);
}

void container::attach_child(std::int32_t index, item* child)
{
    // Adopted first: taking it from a former parent must not find it here.
    adopt_child(child);
    const auto count = static_cast<std::int32_t>(children_.size());
    // An index outside the current list, such as -1 or one equal to the count, appends.
    if (index >= 0 && index < count)
        children_.insert(children_.begin() + index, child);
    else
        children_.push_back(child);
}

void container::detach_child(item* child, bool destroy)
{
    // Needs the item alive, because its ids are read to find the registry entries. Without
    // destroy, the item outlives the call and the caller must keep track of it.
    remove_item_id(child);
    assign_parent(*child, nullptr);
    if (destroy)
        delete child;
}

void container::insert_item(std::int32_t index, item* child)
{
    if (!can_adopt(child))
        return;
    attach_child(index, child);
    compute_size();
}

void container::insert_item(item* child)
{
    if (!can_adopt(child))
        return;
    attach_child(-1, child);
    compute_size();
}

void container::insert_items(std::vector<item*> children)
{
    // Null or refused items are skipped and the rest still go in, with one layout at the end.
    for (item* child : children)
        if (child && can_adopt(child))
            attach_child(-1, child);
    compute_size();
}

void container::remove_item(item* child, bool destroy)
{
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found != children_.end()) {
        children_.erase(found);
        detach_child(child, destroy);
    }
    compute_size();
}

void container::remove_items(const std::vector<std::int32_t>& indices, bool destroy)
{
    std::vector<item*> chosen;
    // Positions become pointers before anything is erased. With indices 1 and 2, erasing 1 first
    // would make 2 mean the item that was at 3.
    for (const std::int32_t index : indices)
        if (index >= 0 && index < static_cast<std::int32_t>(children_.size()))
            chosen.push_back(children_[static_cast<std::size_t>(index)]);
    remove_items(chosen, destroy);
}

void container::remove_items(const std::vector<item*>& children, bool destroy)
{
    update_locked_ = true;
    for (item* child : children) {
        const auto found = std::find(children_.begin(), children_.end(), child);
        if (found == children_.end())
            continue;
        children_.erase(found);
        detach_child(child, destroy);
    }
    update_locked_ = false;
    compute_size();
}

void container::remove_item_at(std::int32_t index, bool destroy)
{
    if (index < 0 || index >= static_cast<std::int32_t>(children_.size()))
        return;
    item* child = children_[static_cast<std::size_t>(index)];
    children_.erase(children_.begin() + index);
    detach_child(child, destroy);
    compute_size();
}

void container::remove_item_at(std::int32_t index, std::int32_t count)
{
    const auto size = static_cast<std::int64_t>(children_.size());
    // Summed in 64 bits so a huge count cannot overflow. With 5 children, index 3 and count 10,
    // end is min(13, 5) = 5, and items 3 and 4 are deleted.
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(index) + count, size);
    if (index < 0 || index >= end)
        return;
    const std::vector<item*> doomed(children_.begin() + index, children_.begin() + end);
    children_.erase(children_.begin() + index, children_.begin() + end);
    for (item* child : doomed)
        detach_child(child, true);
    compute_size();
}

void container::clear(bool relayout)
{
    const std::vector<item*> doomed = std::move(children_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
    // children are deleted.
    children_.clear();
    for (item* child : doomed)
        detach_child(child, true);
    if (relayout)
        compute_size();
}

// ---- registry --------------------------------------------------------------

bool container::is_registrable(std::int32_t id, const std::string& string_id)
{
    // A string id alone is enough, in which case the item is entered under invalid_id.
    return id != invalid_id || !string_id.empty();
}

void container::add_item_id_recursive(item* it)
{
    if (is_registrable(it->get_id(), it->get_string_id()))
        item_ids_.insert({it->get_id(), it});
    // A container's registry holds its whole subtree already: taking it
    // costs what is registered, not a walk of the subtree, so a deep tree
    // is not walked again at every level it is inserted into.
    if (auto* inner = dynamic_cast<container*>(it))
        item_ids_.insert(inner->item_ids_.begin(), inner->item_ids_.end());
}

void container::add_item_id(item* it)
{
    for (container* c = this; c; c = dynamic_cast<container*>(c->parent_))
        c->add_item_id_recursive(it);
}

void container::remove_item_id(item* it)
{
    // Outer registries are cleared before this one. The removed item's own registry is only read,
    // so a detached container still knows its subtree.
    if (auto* owner = dynamic_cast<container*>(parent_))
        owner->remove_item_id(it);
    remove_item_id_recursive(it);
}

void container::remove_item_id_recursive(item* it)
{
    if (auto* inner = dynamic_cast<container*>(it))
        for (const auto& pair : inner->item_ids_)
            item_ids_.erase(pair);
    if (is_registrable(it->get_id(), it->get_string_id()))
        item_ids_.erase({it->get_id(), it});
}

// Call it after the ids have changed, passing the old ones, since the stale entry can only be
// found by its former id.
void container::reregister_in_ancestors(item& changed, std::int32_t old_id, const std::string& old_string_id)
{
    const bool was_registered = is_registrable(old_id, old_string_id);
    const bool is_registered = is_registrable(changed.get_id(), changed.get_string_id());
    // Only along real child links: scroll bars and menu bars name their
    // container as parent but are not registered there.
    item* link = &changed;
    while (auto* owner = dynamic_cast<container*>(link->get_parent())) {
        const auto& siblings = owner->children_;
        if (std::find(siblings.begin(), siblings.end(), link) == siblings.end())
            break;
        if (was_registered)
            owner->item_ids_.erase({old_id, &changed});
        if (is_registered)
            owner->item_ids_.insert({changed.get_id(), &changed});
        link = owner;
    }
}

}  // namespace kelo::wixel
