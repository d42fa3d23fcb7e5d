/*
 * Turns the desktop's displays into a list of screens, guessing from the aspect ratio whether a
 * wide display is really several monitors side by side. split_kind picks the division, part_count
 * turns it into a number, and fill stores that many equal parts per display.
 */
#include "kelo/gl/display_manager.h"

namespace kelo::gl {

namespace {

bool is_common_ratio(double ratio)
{
    // A ratio between the two ranges, such as 3:2, is not common.
    return (ratio >= 1.25 && ratio <= 1.3333333333333333) || (ratio >= 1.5625 && ratio <= 1.7777777777777777);
}

}  // namespace

// 3840 x 1080 has half its ratio at 16:9 and gives 1; 3072 x 768 is 4.0, a third of which is 4:3,
// and gives 2. Smaller divisions are tried first, so 5120 x 1024 at 5.0 counts as three parts
// although a quarter of it, 1.25, would fit too.
std::int32_t display_manager::split_kind(std::uint32_t width, std::uint32_t height)
{
    if (height == 0)
        return 0;
    const double ratio = static_cast<double>(width) / static_cast<double>(height);
    if (is_common_ratio(ratio))
        return 0;
    if (is_common_ratio(ratio * 0.5))
        return 1;
    if (is_common_ratio(ratio * 0.3333333333333333))
        return 2;
    if (is_common_ratio(ratio * 0.25))
        return 4;
    return 0;
}

std::uint32_t display_manager::part_count(std::int32_t split_kind)
{
    switch (split_kind) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 4:
        return 4;
    // Unknown kinds count as one part, so fill never divides by zero.
    default:
        return 1;
    }
}

display_modes& display_manager::fill(display_modes& list, const std::vector<platform::display_info>& displays)
{
    // Drops the default screen as well; without displays the list ends up empty.
    list.screens.clear();
    for (const auto& display : displays) {
        // A negative size becomes 0 instead of wrapping to a huge unsigned number.
        const auto width = static_cast<std::uint32_t>(display.width > 0 ? display.width : 0);
        const auto height = static_cast<std::uint32_t>(display.height > 0 ? display.height : 0);
        screen entry;
        entry.split_kind = split_kind(width, height);
        const std::uint32_t parts = part_count(entry.split_kind);
        screen_part part;
        // Integer division drops the remainder: 5120 in three parts gives 1706 each, leaving 2
        // pixels out.
        part.width = width / parts;
        part.height = height;
        part.x = display.x;
        part.y = display.y;
        part.monitor_width = display.monitor_width;
        part.monitor_height = display.monitor_height;
        part.monitor_left = display.monitor_left;
        part.monitor_top = display.monitor_top;
        entry.parts.assign(parts, part);
        list.screens.push_back(std::move(entry));
    }
    return list;
}

display_modes& display_manager::fill(display_modes& list)
{
    return fill(list, platform::get_displays());
}

}  // namespace kelo::gl
