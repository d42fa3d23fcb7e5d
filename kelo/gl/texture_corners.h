#pragma once

#include <array>

namespace kelo::gl {

// A texture coordinate, 0 or 1 on each axis before scaling to texels.
struct corner_coord {
    float s = 0.0f;
    float t = 0.0f;
};

// The texture coordinates of a drawn texture's corners, in the corner order
// (x, y), (x, y + height), (x + width, y), (x + width, y + height). The flip
// flag reverses t; the flip argument exchanges s and t; with both, the 2D
// family turns the picture half a turn while the rectangle family mirrors it
// about the diagonal from (x, y + height) to (x + width, y).
std::array<corner_coord, 4> get_corner_coords(bool rectangle_family, bool flip_flag, bool flip_argument);

}  // namespace kelo::gl
