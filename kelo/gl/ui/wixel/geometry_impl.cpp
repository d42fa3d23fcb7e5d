/*
 * Converts transform results from double to int, with extreme input held at a limit.
 */
#include "kelo/gl/ui/wixel/geometry.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

constexpr double coordinate_limit = 1 << 30;

}  // namespace

std::int32_t to_coordinate(double value)
{
    // Clamping would let NaN through, so it is caught first.
    if (std::isnan(value))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -coordinate_limit, coordinate_limit));
}

}  // namespace kelo::wixel
