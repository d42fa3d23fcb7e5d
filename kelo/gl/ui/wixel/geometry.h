#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace kelo::wixel {

// a + b held within 32 bits: positions summed up a deep tree of items placed
// far out stay the farthest positions rather than wrapping around.
constexpr std::int32_t saturated(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A point in UI pixels: x to the right, y downwards.
struct point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const point&, const point&) = default;
    friend point operator+(point a, point b)
    {
        return {saturated(std::int64_t{a.x} + b.x), saturated(std::int64_t{a.y} + b.y)};
    }
    friend point operator-(point a, point b)
    {
        return {saturated(std::int64_t{a.x} - b.x), saturated(std::int64_t{a.y} - b.y)};
    }
};

// A UI or window coordinate from a transform's double: truncated toward
// zero and kept well inside the int range, with room for the positions and
// sizes callers add (NaN gives 0), so no input makes the conversion undefined.
std::int32_t to_coordinate(double value);

// A width and a height in UI pixels.
struct extent {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const extent&, const extent&) = default;
};

// A local position on the extent, its right and bottom edges included.
inline bool inside_closed(const point& local, const extent& size)
{
    return local.x >= 0 && local.x <= size.width && local.y >= 0 && local.y <= size.height;
}

// Red, green, blue and alpha from 0 to 1.
using rgba = std::array<double, 4>;

inline constexpr rgba white{1.0, 1.0, 1.0, 1.0};
inline constexpr rgba black{0.0, 0.0, 0.0, 1.0};

}  // namespace kelo::wixel
