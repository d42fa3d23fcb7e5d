#pragma once

#include "kelo/monitoring/hierarchy_node.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelo::monitoring {

// The entries of one host (the host entry, its threads and its profilers) by id.
using host_nodes = std::map<std::uint32_t, std::shared_ptr<hierarchy_node>>;
using node_list = std::vector<std::shared_ptr<hierarchy_node>>;

// Where a change of an entry's active flag goes besides the tree: the time
// it is stamped with and the repository that enables the profiler on this
// host. Tests replace both.
class activation_target {
public:
    virtual ~activation_target() = default;
    virtual std::uint64_t now_ms() = 0;
    virtual void set_profiler_enabled(std::uint32_t thread_id, std::uint32_t profiler_id, bool value) = 0;
};

// The system clock and the current profiler repository.
activation_target& default_activation_target();

// The invisible root: empty path, row shown.
std::shared_ptr<hierarchy_node> make_root_node();

// The entry `name` under `parent`, made on first use with the id the hosts
// give the same path. An entry found again keeps its row state; a header
// newer than its last change stamps it and, when its active flag differs,
// sets the flag and asks for the row to be rebuilt: an older header never
// undoes a change made later from the view. A host entry's `path_name` is
// its host name (the label may say more); other entries pass their name.
std::shared_ptr<hierarchy_node> get_or_create_child(std::uint64_t timestamp, const std::string& name, bool active,
                                                    const std::shared_ptr<hierarchy_node>& parent, host_nodes& nodes,
                                                    const std::string& path_name = {});

// Visibility filters. Each returns the entry's new `visible`: its own
// test, or true when any child is visible (every child is updated).
bool update_visible_active(hierarchy_node& node);
bool update_visible_plotted(hierarchy_node& node);
void set_visible_recursive(hierarchy_node& node, bool value);
// An entry matches when its lower-cased name contains any term; no term
// matches nothing.
bool match(const std::vector<std::string>& terms, hierarchy_node& node);

// Every descendant, each followed by its own subtree; not the entry itself.
void collect_all(const hierarchy_node& node, node_list& out);
// Forgets the rows of the entry and its subtree (the caller has removed
// them); a non-zero state becomes their row state.
void recursive_clear_dirty(hierarchy_node& node, std::uint32_t state);

// One change of an entry's active flag made from the view: its row state
// becomes `state`, it is stamped and its host is told.
void switch_active(hierarchy_node& node, bool active, std::uint32_t state, activation_target& target);
// Deactivation always reaches the whole subtree; activation only with
// `recursive`. Entries already in the wanted state keep their row state and
// stamp, but the walk goes on through them.
void set_active(hierarchy_node& node, bool active, bool recursive, activation_target& target);
// The entry and its ancestors up to the root; changed ones take `state`.
void set_active_upwards(hierarchy_node& node, bool active, std::uint32_t state, activation_target& target);

// The second component of a path ("HOST\\4242\\Frame" gives 4242; "/"
// separates too); 0 when it is no number, as for a host path.
int thread_id_of_path(const std::string& path);

}  // namespace kelo::monitoring
