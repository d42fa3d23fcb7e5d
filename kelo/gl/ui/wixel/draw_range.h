#pragma once

#include <cstdint>

namespace kelo::wixel {

// A run of vertices of an item's array drawn with one GL primitive mode.
struct draw_range {
    static constexpr std::uint32_t no_vertex = 0xffffffffu;

    std::uint32_t first = no_vertex;
    std::int32_t count = 0;
    std::uint32_t mode = 0;

    // Empty ranges are skipped when painting.
    bool is_empty() const { return first == no_vertex || count <= 0; }
    friend bool operator==(const draw_range&, const draw_range&) = default;
};

}  // namespace kelo::wixel
