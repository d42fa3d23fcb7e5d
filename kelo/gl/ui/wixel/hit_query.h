#pragma once

namespace kelo::wixel {

// What a hit test (container::get_item_at) reports.
struct hit_query {
    bool containers_only = false;  // report containers only
    bool recursive = false;        // descend into child containers
    bool focusable_only = false;   // report only items that accept the focus
};

// Any item, however deep in child containers.
inline constexpr hit_query recursive_hit{false, true, false};

}  // namespace kelo::wixel
