/*
 * Finds an entry's depth by walking its weak parent links up to the root.
 */
#include "kelo/monitoring/hierarchy_node.h"

namespace kelo::monitoring {

std::int32_t hierarchy_node::get_depth() const
{
    std::int32_t depth = 0;
    for (auto ancestor = parent.lock(); ancestor; ancestor = ancestor->parent.lock())
        ++depth;
    return depth;
}

}  // namespace kelo::monitoring
