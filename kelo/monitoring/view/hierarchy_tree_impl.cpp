/*
 * Builds and changes the tree of hosts, threads and profilers behind the hierarchy list.
 * get_or_create_child grows it from incoming headers, the visibility functions mark which entries
 * to show, and the activation functions flip flags through switch_active, which also stamps the
 * entry and informs the activation target. The stamp links the two sides: a header applies its
 * flag only when it is newer than the last change. No lock is taken here, so callers that share
 * the tree must hold the data lock.
 */
#include "kelo/monitoring/view/hierarchy_tree.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/monitoring/profiler_repositories.h"
#include "kelo/string_utils.h"
#include "kelo/timing/time.h"

#include <cctype>
#include <charconv>

namespace kelo::monitoring {

namespace {

class system_activation_target : public activation_target {
public:
    std::uint64_t now_ms() override { return get_system_time_ms(); }
    void set_profiler_enabled(std::uint32_t thread_id, std::uint32_t profiler_id, bool value) override
    {
        auto* repositories = profiler_repositories::instance();
        // Without repositories, or without a current one, the request is dropped; the flag in the
        // tree has changed all the same.
        if (!repositories)
            return;
        if (auto* current = repositories->get_current())
            current->set_profiler_enabled(thread_id, profiler_id, value);
    }
};

// The kind follows from the depth: below the root come hosts, then threads, and everything deeper
// is a profiler, including profilers nested in profilers.
std::int32_t kind_below(const hierarchy_node& parent)
{
    if (parent.kind == hierarchy_node::kind_root)
        return hierarchy_node::kind_host;
    if (parent.kind == hierarchy_node::kind_host)
        return hierarchy_node::kind_thread;
    return hierarchy_node::kind_profiler;
}

template <class Test>
bool update_visible(hierarchy_node& node, Test test)
{
    node.visible = test(node);
    bool any_child = false;
    for (const auto& child : node.children) {
        // The recursive call comes first and the loop does not stop at a hit, since each child
        // needs its own `visible` set. An inactive thread with one active profiler thus ends up
        // visible, while its inactive leaf profilers do not.
        if (child && update_visible(*child, test))
            any_child = true;
    }
    if (any_child)
        node.visible = true;
    return node.visible;
}

}  // namespace

// Writes and reports without comparing, so callers check first that the flag differs. The stamp
// makes get_or_create_child ignore headers that are not newer than this change.
void switch_active(hierarchy_node& node, bool active, std::uint32_t state, activation_target& target)
{
    node.row_state = state;
    node.active = active;
    node.change_time = target.now_ms();
    // The thread id comes from the path, as the entry does not pass one itself: "HOST\4242\Frame"
    // gives 4242, a host entry usually 0.
    target.set_profiler_enabled(static_cast<std::uint32_t>(thread_id_of_path(node.path)), node.id, active);
}

activation_target& default_activation_target()
{
    static system_activation_target target;
    return target;
}

std::shared_ptr<hierarchy_node> make_root_node()
{
    auto root = std::make_shared<hierarchy_node>();
    root->kind = hierarchy_node::kind_root;
    root->row_state = hierarchy_node::row_shown;
    return root;
}

std::shared_ptr<hierarchy_node> get_or_create_child(std::uint64_t timestamp, const std::string& name, bool active,
                                                    const std::shared_ptr<hierarchy_node>& parent, host_nodes& nodes,
                                                    const std::string& path_name)
{
    // The id is made from the path, so a host whose label changes is still found as long as
    // `path_name` stays the same. The entry then keeps the name it was created with.
    const std::string path = make_profiler_path(parent->path, path_name.empty() ? name : path_name);
    const std::uint32_t id = make_profiler_id(path);
    if (const auto found = nodes.find(id); found != nodes.end()) {
        auto& node = *found->second;
        // A host entry can outlast the root it hung under, since `nodes` owns it too. It is hung
        // under the new parent here and brings its threads and profilers along.
        if (node.kind == hierarchy_node::kind_host && node.parent.lock() != parent) {
            node.parent = parent;
            parent->children.push_back(found->second);
        }
        // An entry switched off in the view at 5000 ignores a header of 4000 or 5000 that says
        // active; one of 6000 switches it on. The activation target is not told, as this change
        // came from a header.
        if (timestamp > node.change_time) {
            node.change_time = timestamp;
            if (node.active != active) {
                node.active = active;
                // Other states stay: a row due for removal must not come back through a changed
                // flag.
                if (node.row_state == hierarchy_node::row_shown || node.row_state == hierarchy_node::row_create)
                    node.row_state = hierarchy_node::row_rebuild;
            }
        }
        return found->second;
    }
    auto node = std::make_shared<hierarchy_node>();
    node->id = id;
    node->name = name;
    // The link upwards is weak and has to be locked before use; ownership runs from parent to
    // child, so the two do not keep each other alive.
    node->parent = parent;
    node->kind = kind_below(*parent);
    node->path = path;
    node->active = active;
    node->row_state = hierarchy_node::row_create;
    node->change_time = timestamp;
    parent->children.push_back(node);
    nodes.emplace(id, node);
    return node;
}

bool update_visible_active(hierarchy_node& node)
{
    return update_visible(node, [](const hierarchy_node& entry) { return entry.active; });
}

bool update_visible_plotted(hierarchy_node& node)
{
    return update_visible(node, [](const hierarchy_node& entry) { return entry.plotted; });
}

void set_visible_recursive(hierarchy_node& node, bool value)
{
    node.visible = value;
    for (const auto& child : node.children) {
        if (child)
            set_visible_recursive(*child, value);
    }
}

bool match(const std::vector<std::string>& terms, hierarchy_node& node)
{
    return update_visible(node, [&terms](const hierarchy_node& entry) {
        // `terms` must be lower-case already, as just the name is lowered: "frame" finds
        // "RenderFrame", "Frame" finds nothing.
        const std::string name = string_utils::to_lower(entry.name);
        for (const auto& term : terms) {
            if (name.find(term) != std::string::npos)
                return true;
        }
        return false;
    });
}

void collect_all(const hierarchy_node& node, node_list& out)
{
    for (const auto& child : node.children) {
        if (!child)
            continue;
        // The child goes in before its descendants, so a parent stands ahead of its subtree in
        // `out`.
        out.push_back(child);
        collect_all(*child, out);
    }
}

void recursive_clear_dirty(hierarchy_node& node, std::uint32_t state)
{
    node.row = nullptr;
    // State 0 means the row pointers are cleared and the row states stay as they are.
    if (state != 0)
        node.row_state = state;
    for (const auto& child : node.children) {
        if (child)
            recursive_clear_dirty(*child, state);
    }
}

void set_active(hierarchy_node& node, bool active, bool recursive, activation_target& target)
{
    if (node.active != active)
        switch_active(node, active, hierarchy_node::row_rebuild, target);
    // Switching on without `recursive` ends at this entry. Switching off goes on regardless, and
    // the children are always called with `recursive` set.
    if (active && !recursive)
        return;
    for (const auto& child : node.children) {
        if (child)
            set_active(*child, active, true, target);
    }
}

void set_active_upwards(hierarchy_node& node, bool active, std::uint32_t state, activation_target& target)
{
    // An ancestor already in the wanted state is passed over, but the climb continues, since one
    // further up may still differ. It ends at the entry whose parent is gone or was never set,
    // normally the root.
    if (node.active != active)
        switch_active(node, active, state, target);
    if (const auto parent = node.parent.lock())
        set_active_upwards(*parent, active, state, target);
}

int thread_id_of_path(const std::string& path)
{
    std::string_view rest = path;
    // A path without a separator is read whole, so "HOST" finds no digits and gives 0.
    if (const auto first = rest.find_first_of("/\\"); first != std::string_view::npos)
        rest.remove_prefix(first + 1);
    rest = rest.substr(0, rest.find_first_of("/\\"));
    // As atoi reads it: leading blanks, a sign, digits; 0 when there are none.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    // from_chars accepts a minus sign but not a plus, so the plus is removed by hand.
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    int value = 0;
    // Parsing stops at the first character that is no digit, so "42abc" gives 42. No digits, or a
    // number too large for int, gives 0.
    if (std::from_chars(rest.data(), rest.data() + rest.size(), value).ec != std::errc())
        return 0;
    return value;
}

}  // namespace kelo::monitoring
