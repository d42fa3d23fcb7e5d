/*
 * Links profilers into a tree, finds children by name or id, and ends a statistics period in two
 * steps. First request_reset leaves reset requests and purge marks in the enabled part of the
 * tree; later settle, run by the owning thread, applies the requests and drops marked children
 * that are still idle. The map of children owns the nodes, while a short list beside it speeds up
 * lookups and must lose a child whenever the map does.
 */
#include "kelo/monitoring/profiler_node.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/string_utils.h"

#include <algorithm>

namespace kelo::monitoring {

// Links the node upwards only; the parent finds it after add_child.
profiler_node::profiler_node(std::uint32_t id, const std::string& name, bool gpu,
                             const std::shared_ptr<profiler_node>& parent)
    : profiler_(name, true, gpu),
      path_(parent ? make_profiler_path(parent->path_, name) : name),
      parent_(parent),
      parent_node_(parent.get())
{
    profiler_.set_id(id);
    init_path_hash();
}

profiler_node::profiler_node(std::uint32_t id, const std::string& name, const std::string& path, bool gpu)
    : profiler_(name, true, gpu), path_(path)
{
    profiler_.set_id(id);
    init_path_hash();
}

// Trailing separators are left out because get_child_id adds one itself: "host\" and "host" both
// continue to "host\draw". Emptiness is taken from the whole path, so the path "\" still puts a
// separator before a child's name.
void profiler_node::init_path_hash()
{
    path_empty_ = path_.empty();
    std::string_view stem = path_;
    while (!stem.empty() && (stem.back() == '\\' || stem.back() == '/'))
        stem.remove_suffix(1);
    profiler_id_hash hash;
    hash.add(stem);
    path_hash_state_ = hash.get_state();
}

std::uint32_t profiler_node::get_child_id(std::string_view name) const
{
    profiler_id_hash hash(path_hash_state_);
    if (!path_empty_)
        hash.add('\\');
    hash.add(name);
    return hash.finish();
}

std::shared_ptr<profiler_node> profiler_node::get_child(std::uint32_t id) const
{
    const auto found = children_.find(id);
    return found == children_.end() ? nullptr : found->second;
}

profiler_node* profiler_node::find_child(std::uint32_t id) const
{
    // A few ids side by side beat a walk down the map.
    if (named_children_.size() == children_.size()) {
        for (const auto& child : named_children_) {
            if (child.id == id)
                return child.node;
        }
        // Equal sizes mean the list holds every child, so a miss is final. With 17 children the
        // list stops at 16 and the map decides.
        return nullptr;
    }
    const auto found = children_.find(id);
    return found == children_.end() ? nullptr : found->second.get();
}

profiler_node* profiler_node::find_child_by_name(std::string_view name) const
{
    // The comparison below reads the first and last characters, which an empty name lacks.
    if (name.empty())
        return nullptr;
    // Length and the two ends first: names of one parent often share a prefix.
    for (const auto& child : named_children_) {
        const std::string& candidate = child.name;
        if (candidate.size() == name.size() && candidate.back() == name.back() && candidate[0] == name[0] &&
            candidate == name)
            return child.node;
    }
    return nullptr;
}

bool profiler_node::add_child(const std::shared_ptr<profiler_node>& child)
{
    // The list is filled only after a real insertion, so its plain pointers refer to nodes the map
    // owns. The id is copied here, so it must not change afterwards.
    const auto [where, inserted] = children_.try_emplace(child->get_profiler().get_id(), child);
    if (inserted && named_children_.size() < max_named_children)
        named_children_.push_back({child->get_profiler().get_name(), child->get_profiler().get_id(), child.get()});
    return inserted;
}

void profiler_node::set_purgeable(bool value)
{
    if (purgeable_ == value)
        return;
    purgeable_ = value;
    for (auto& [id, child] : children_)
        child->set_purgeable(value);
}

namespace {

bool is_idle(const profiler& timed)
{
    return !timed.is_started() && timed.read_state().cpu.count == 0;
}

}  // namespace

void profiler_node::request_reset(bool purge, std::span<const profiler_node* const> open)
{
    if (!profiler_.is_enabled())
        return;
    profiler_.request_reset();
    for (auto& [id, child] : children_) {
        if (!child->profiler_.is_enabled())
            continue;
        // Checked before the child's own reset: idle through the whole period.
        const bool in_open_scope = std::find(open.begin(), open.end(), child.get()) != open.end();
        // Assigned rather than only set: a mark that settle has not seen yet is withdrawn when the
        // child was called in the newer period.
        child->purge_mark_ = purge && child->purgeable_ && !in_open_scope && is_idle(child->profiler_);
        child->request_reset(purge, open);
    }
}

void profiler_node::settle(std::span<const profiler_node* const> open,
                           const std::function<void(const profiler_node&)>& dropped)
{
    if (!profiler_.is_enabled())
        return;
    profiler_.apply_requests();
    for (auto it = children_.begin(); it != children_.end();) {
        profiler_node& child = *it->second;
        const bool marked = child.purge_mark_;
        // Cleared before any decision, so a mark gives one chance to drop the child; if it
        // survives, the next request_reset must mark it again.
        child.purge_mark_ = false;
        if (!child.profiler_.is_enabled()) {
            ++it;
            continue;
        }
        // Tested again because the thread may have entered the child since it was marked.
        const bool in_open_scope = std::find(open.begin(), open.end(), &child) != open.end();
        if (marked && child.purgeable_ && !in_open_scope && is_idle(child.profiler_)) {
            // Erasing invalidates the iterator, so the following one is taken first.
            const auto next = std::next(it);
            remove_child(it, dropped);
            it = next;
        } else {
            child.settle(open, dropped);
            ++it;
        }
    }
}

// The order matters: the visitor needs the subtree intact, the list entry is matched by the node's
// address, and the final erase may destroy the node. Only the top node's upward link is cut; nodes
// below still point to parents within the dropped subtree.
void profiler_node::remove_child(child_map::iterator child, const std::function<void(const profiler_node&)>& dropped)
{
    profiler_node* node = child->second.get();
    node->visit_subtree(dropped);
    std::erase_if(named_children_, [node](const named_child& named) { return named.node == node; });
    // A dropped subtree is no longer in a tree: nothing may walk up from it.
    node->parent_node_ = nullptr;
    children_.erase(child);
}

void profiler_node::visit_subtree(const std::function<void(const profiler_node&)>& visitor) const
{
    visitor(*this);
    for (const auto& [id, child] : children_)
        child->visit_subtree(visitor);
}

}  // namespace kelo::monitoring
