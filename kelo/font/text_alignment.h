#pragma once

#include <cstdint>

namespace kelo {

// Text alignments: rows top (0 to 2), middle (3 to 5) and bottom (6 to 8),
// each left, centre and right. Bottom left (6) draws at the position given.
inline constexpr int text_align_top_left = 0;
inline constexpr int text_align_center = 4;
inline constexpr int text_align_bottom_left = 6;

// Moves the drawing position of a text of that width and line height so the
// text sits as the alignment says; halves are whole pixels, rounded down.
inline void align_text_position(int alignment, std::int32_t width, std::int32_t line_height, float& x, float& y)
{
    if (alignment == 1 || alignment == 4 || alignment == 7)
        x -= static_cast<float>(width / 2);
    else if (alignment == 2 || alignment == 5 || alignment == 8)
        x -= static_cast<float>(width);
    if (alignment >= 0 && alignment <= 2)
        y += static_cast<float>(line_height);
    else if (alignment >= 3 && alignment <= 5)
        y += static_cast<float>(line_height / 2);
}

}  // namespace kelo
