#pragma once

#include <ostream>

namespace kelo::test {

struct rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const rgba& colour)
{
    return stream << "(" << colour.r << ", " << colour.g << ", " << colour.b << ", " << colour.a << ")";
}

// The pixel at (x, y) of the current read buffer, origin bottom left.
rgba read_pixel(int x, int y);

// True when every channel is within tolerance: software rasterisers round.
bool near_colour(const rgba& actual, const rgba& expected, int tolerance = 3);

// Makes a width x height target ready to draw on in pixels (origin bottom
// left, the viewport over all of it): cleared to opaque black, current
// colour white.
void prepare_canvas(int width, int height);

}  // namespace kelo::test
