#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kelo {

// What a caller asks of a font. The family is a font file's name without
// ".ttf" ("DejaVuSans") or a file name with its extension.
struct font_desc {
    std::string family;
    std::int32_t size = 0;  // pixels
    float scale = 1.0f;
    bool distance_field = false;

    bool operator==(const font_desc& other) const = default;
};

struct font_desc_hash {
    std::size_t operator()(const font_desc& desc) const
    {
        std::size_t hash = std::hash<std::string>()(desc.family);
        auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
        mix(std::hash<std::int32_t>()(desc.size));
        mix(std::hash<float>()(desc.scale));
        mix(std::hash<bool>()(desc.distance_field));
        return hash;
    }
};

}  // namespace kelo
