/*
 * Looks up one of four fixed corner tables from the two flip inputs; the texture family changes
 * the answer only when both flips are set.
 */
#include "kelo/gl/texture_corners.h"

namespace kelo::gl {

std::array<corner_coord, 4> get_corner_coords(bool rectangle_family, bool flip_flag, bool flip_argument)
{
    if (!flip_flag && !flip_argument)
        return {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}};
    if (flip_flag && !flip_argument)
        return {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}};
    if (!flip_flag)
        return {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    if (rectangle_family)
        return {{{1, 1}, {0, 1}, {1, 0}, {0, 0}}};
    return {{{1, 1}, {1, 0}, {0, 1}, {0, 0}}};
}

}  // namespace kelo::gl
