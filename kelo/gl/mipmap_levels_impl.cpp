#include "kelo/gl/mipmap_levels.h"

#include <algorithm>

namespace kelo::gl {

namespace {

// The source texels [first, last) of destination texel i along one axis.
void footprint(std::int32_t i, std::int32_t source, std::int32_t target, std::int32_t& first, std::int32_t& last)
{
    first = i * source / target;
    last = i + 1 == target ? source : (i + 1) * source / target;
}

}  // namespace

mipmap_level next_mipmap_level(const std::uint8_t* pixels, std::int32_t width, std::int32_t height)
{
    mipmap_level level;
    level.width = std::max(width / 2, 1);
    level.height = std::max(height / 2, 1);
    level.pixels.resize(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) * 4);
    for (std::int32_t y = 0; y < level.height; ++y) {
        std::int32_t top = 0;
        std::int32_t bottom = 0;
        footprint(y, height, level.height, top, bottom);
        for (std::int32_t x = 0; x < level.width; ++x) {
            std::int32_t left = 0;
            std::int32_t right = 0;
            footprint(x, width, level.width, left, right);
            const auto count = static_cast<std::uint32_t>((bottom - top) * (right - left));
            std::uint32_t sums[4] = {0, 0, 0, 0};
            for (std::int32_t sy = top; sy < bottom; ++sy)
                for (std::int32_t sx = left; sx < right; ++sx) {
                    const std::uint8_t* p = pixels + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                                                      static_cast<std::size_t>(sx)) * 4;
                    for (int c = 0; c < 4; ++c)
                        sums[c] += p[c];
                }
            std::uint8_t* out = level.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(level.width) +
                                                        static_cast<std::size_t>(x)) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t>((sums[c] + count / 2) / count);
        }
    }
    return level;
}

}  // namespace kelo::gl
