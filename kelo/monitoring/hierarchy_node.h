#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kelo::monitoring {

// An entry of a monitoring view's tree of hosts, threads and profilers: what
// the recorder reads of it. The view keeps its rows and states beside these.
struct hierarchy_node {
    // Kinds of entries, by their place in the tree.
    static constexpr std::int32_t kind_root = 0;  // the invisible root
    static constexpr std::int32_t kind_host = 1;
    static constexpr std::int32_t kind_thread = 2;
    static constexpr std::int32_t kind_profiler = 3;

    std::uint32_t id = 0;
    std::string name;
    // Empty for the root.
    std::weak_ptr<hierarchy_node> parent;
    std::int32_t kind = kind_root;

    // The number of ancestors: 0 for an entry without a parent.
    std::int32_t get_depth() const;
};

}  // namespace kelo::monitoring
