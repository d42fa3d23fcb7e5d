#pragma once

#include <cstdint>
#include <vector>

namespace kelo::gl {

// One RGBA image of a mipmap chain, rows in upload order.
struct mipmap_level {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// The next level below an RGBA image: half its size on each axis (rounded
// down, at least 1), each texel the rounded mean of the texels whose centres
// fall in its footprint (a 2 x 2 box when the side is even; with an odd
// side the last texel of a row joins the last box).
mipmap_level next_mipmap_level(const std::uint8_t* pixels, std::int32_t width, std::int32_t height);

}  // namespace kelo::gl
