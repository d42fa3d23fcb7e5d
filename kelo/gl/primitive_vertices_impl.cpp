/*
 * Computes corner and arc points as plain vertex lists, with no GL call and no shared state. The
 * order of the points suits one drawing mode each, so a list must be drawn with the mode it was
 * built for.
 */
#include "kelo/gl/primitive_vertices.h"

#include "kelo/kelo_assert.h"

#include <algorithm>
#include <cmath>

namespace kelo::gl {

namespace {
constexpr double degrees_to_radians = 0.017453292519943295;
}  // namespace

std::vector<vertex_v2f> box_vertices(float x1, float y1, float x2, float y2)
{
    // The zigzag order makes both triangles share the diagonal from (x1, y2) to (x2, y1).
    return {{x1, y1}, {x1, y2}, {x2, y1}, {x2, y2}};
}

std::vector<vertex_v2f> rect_vertices(float x, float y, float width, float height)
{
    return {{x, y}, {x, y + height}, {x + width, y}, {x + width, y + height}};
}

std::vector<vertex_v2f> rect_outline_vertices(float x, float y, float width, float height)
{
    // Walks round the corners in turn; the strip's order would draw diagonals.
    return {{x, y + height}, {x, y}, {x + width, y}, {x + width, y + height}};
}

std::vector<vertex_v2f> fan_vertices(std::int32_t centre_x, std::int32_t centre_y, std::int32_t radius,
                                     std::uint32_t steps, float from, float to)
{
    if (!KELO_ASSERT(steps > 0 && from != to && std::isfinite(from) && std::isfinite(to),
                     "draw_fan : a sector needs at least one step between two different angles"))
        return {};

    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    const float step = (hi - lo) / static_cast<float>(steps);
    std::vector<vertex_v2f> vertices;
    vertices.reserve(steps + 2);
    vertices.push_back({static_cast<float>(centre_x), static_cast<float>(centre_y)});
    // The angle accumulates in float as it always did; the count bound ends
    // the loop where a step too small to change the angle would not.
    float angle = lo;
    // From 0 to 90 in 2 steps the angles are 0, 45 and 90: three points after the centre.
    for (std::uint32_t i = 0; i <= steps && angle <= hi; ++i, angle += step) {
        const double radians = angle * degrees_to_radians;
        // Subtracting the sine puts 90 degrees above the centre, as y points down.
        vertices.push_back({static_cast<float>(centre_x + radius * std::cos(radians)),
                            static_cast<float>(centre_y - radius * std::sin(radians))});
    }
    return vertices;
}

}  // namespace kelo::gl
