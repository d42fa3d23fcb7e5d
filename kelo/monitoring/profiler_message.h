#pragma once

#include "kelo/monitoring/profiler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo::monitoring {

// One node of a header's tree of profiler names.
struct profiler_header_node {
    bool active = true;
    std::string name;
    std::vector<std::shared_ptr<profiler_header_node>> children;
    // A recording's header names the id its data lines carry for the node
    // ("i"): the id hashes the host's path, which the recorded tree leaves
    // out. Hosts send no ids.
    bool has_id = false;
    std::uint32_t id = 0;
};

// A decoded (or locally built) profiler message: a header (kind 1) carries
// the tree of profiler names of a host, a frame (kind 2) the statistics of
// its profilers for the last period.
struct profiler_message {
    static constexpr std::uint32_t header_kind = 1;
    static constexpr std::uint32_t frame_kind = 2;

    std::uint32_t msg_type = 0;
    std::vector<std::shared_ptr<profiler>> frame_profilers;
    profiler_header_node root;
    std::uint64_t timestamp = 0;
    std::string host;
};

}  // namespace kelo::monitoring
