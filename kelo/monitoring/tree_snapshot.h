#pragma once

#include "kelo/monitoring/profiler.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kelo::monitoring {

class profiler_node;

// What a job reads of one thread's tree, in one take of the tree's lock, so
// that everything it makes (the local messages, the sent texts) agrees.
struct tree_snapshot {
    struct entry {
        // Keeps the node's fixed fields (name, id, path) readable; nothing
        // else of it is read after the snapshot was taken.
        std::shared_ptr<const profiler_node> node;
        profiler_state state;
        // Its children follow it, each with its own subtree (pre-order,
        // ascending id).
        std::uint32_t child_count = 0;
        // The tree's index names this node (a colliding id may name another).
        bool indexed = false;
    };

    std::uint32_t thread_id = 0;
    // The root first.
    std::vector<entry> entries;
};

}  // namespace kelo::monitoring
