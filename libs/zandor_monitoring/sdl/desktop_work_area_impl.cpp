#include "libs/zandor_monitoring/sdl/desktop_work_area.h"

#include <algorithm>
#include <cstddef>

namespace kelo {

namespace {

constexpr std::size_t values_per_area = 4;
// X's coordinates and sizes are 16-bit: a larger value (or a negative one,
// as a CARDINAL past 2^31 reads) places no area on a screen.
constexpr long largest_value = 0xFFFF;

}  // namespace

std::optional<window_rect> desktop_work_area(std::span<const long> work_areas, long current_desktop)
{
    if (current_desktop < 0 || static_cast<unsigned long>(current_desktop) >= work_areas.size() / values_per_area)
        return std::nullopt;
    const std::span<const long> area =
        work_areas.subspan(static_cast<std::size_t>(current_desktop) * values_per_area, values_per_area);
    if (!std::all_of(area.begin(), area.end(), [](long value) { return value >= 0 && value <= largest_value; }) ||
        area[2] == 0 || area[3] == 0)
        return std::nullopt;
    return window_rect{static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                       static_cast<int>(area[3])};
}

}  // namespace kelo
