/*
 * Shrinks an RGBA image to the next mipmap level. For each target texel sample_at() picks two
 * source columns and two source rows with a weight, and lerp() blends the four texels channel by
 * channel in integer arithmetic.
 */
#include "kelo/gl/mipmap_levels.h"

#include <algorithm>
#include <cmath>

namespace kelo::gl {

namespace {

// Where a texel's centre falls along one axis of the image above: the
// texel before it, the one after (clamped to the edge) and the weight of
// the one after, of 256.
struct sample_point {
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::uint32_t weight = 0;
};

sample_point sample_at(std::int32_t index, std::int32_t source, std::int32_t target)
{
    // Going from 4 texels to 2, index 0 falls at 0.5: texels 0 and 1, weight 128. From 5 to 2,
    // index 0 falls at 0.75 with weight 192, and index 1 at 3.25, between texels 3 and 4 with
    // weight 64. A side of 1 gives texel 0 twice.
    const double position = (index + 0.5) * source / target - 0.5;
    const double before = std::floor(position);
    sample_point p;
    p.first = std::clamp(static_cast<std::int32_t>(before), 0, source - 1);
    p.second = std::clamp(static_cast<std::int32_t>(before) + 1, 0, source - 1);
    p.weight = static_cast<std::uint32_t>((position - before) * 256.0 + 0.5);
    return p;
}

std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    // Adding 128 rounds to nearest: 10 and 21 at weight 128 give 4096 >> 8 = 16. Inputs up to 255
    // never yield more than 255, so the result fits a byte.
    return (a * (256 - weight) + b * weight + 128) >> 8;
}

}  // namespace

// Expects tightly packed rows of 4 bytes per texel and sides of at least 1. A 1 x 1 image yields
// another 1 x 1 level, so the caller decides where the chain ends.
mipmap_level next_mipmap_level(const std::uint8_t* pixels, std::int32_t width, std::int32_t height)
{
    mipmap_level level;
    level.width = std::max(width / 2, 1);
    level.height = std::max(height / 2, 1);
    level.pixels.resize(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) * 4);
    const auto texel = [&](std::int32_t x, std::int32_t y, int channel) -> std::uint32_t {
        return pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 +
                      static_cast<std::size_t>(channel)];
    };
    for (std::int32_t y = 0; y < level.height; ++y) {
        const sample_point v = sample_at(y, height, level.height);
        for (std::int32_t x = 0; x < level.width; ++x) {
            const sample_point u = sample_at(x, width, level.width);
            std::uint8_t* out = level.pixels.data() +
                                (static_cast<std::size_t>(y) * static_cast<std::size_t>(level.width) +
                                 static_cast<std::size_t>(x)) * 4;
            for (int c = 0; c < 4; ++c) {
                // Rounding happens in each step, so the result can differ from a plain average: a
                // top row of 0 and 1 over a bottom row of zeros gives 1, then 1 again, not 0.25
                // rounded to 0.
                const std::uint32_t top = lerp(texel(u.first, v.first, c), texel(u.second, v.first, c), u.weight);
                const std::uint32_t bottom = lerp(texel(u.first, v.second, c), texel(u.second, v.second, c), u.weight);
                out[c] = static_cast<std::uint8_t>(lerp(top, bottom, v.weight));
            }
        }
    }
    return level;
}

}  // namespace kelo::gl
