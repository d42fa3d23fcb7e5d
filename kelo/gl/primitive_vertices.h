#pragma once

#include "kelo/gl/gl_vertex.h"

#include <cstdint>
#include <vector>

namespace kelo::gl {

// The vertex lists the drawing engine sends, kept apart from GL so that the
// geometry can be checked on its own.

// A filled rectangle between two corners, as a triangle strip.
std::vector<vertex_v2f> box_vertices(float x1, float y1, float x2, float y2);
// A filled rectangle from (x, y) to (x + width, y + height), as a triangle strip.
std::vector<vertex_v2f> rect_vertices(float x, float y, float width, float height);
// The outline of that rectangle, as a line loop.
std::vector<vertex_v2f> rect_outline_vertices(float x, float y, float width, float height);

// A circle sector as a triangle fan: the centre, then points from the lower
// to the higher angle (degrees) every (hi - lo) / steps, y pointing down.
// Empty, with a contract report, when there are no steps, the angles are
// equal or one of them is not finite: there would be no sector to draw.
std::vector<vertex_v2f> fan_vertices(std::int32_t centre_x, std::int32_t centre_y, std::int32_t radius,
                                     std::uint32_t steps, float from, float to);

}  // namespace kelo::gl
