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

// The next level below an RGBA image, half its size on each axis (rounded
// down, at least 1), made as a GPU's generation pass makes it: each texel a
// bilinear sample of the image at the texel's centre, clamped to the edge,
// with 8-bit weights, lerped along the rows and then between the rows, each
// lerp rounded (Mesa's software renderer, bit for bit). With even sides that
// is the 2 x 2 box; with an odd side the samples fall between texels.
mipmap_level next_mipmap_level(const std::uint8_t* pixels, std::int32_t width, std::int32_t height);

}  // namespace kelo::gl
