/*
 * Reads back and compares single pixels, and sets up a plain canvas for drawing.
 */
#include "kelo/gl/tests/support/gl_pixels.h"

#include "kelo/gl/gl.h"

#include <cstdlib>

namespace kelo::test {

rgba read_pixel(int x, int y)
{
    std::uint8_t pixel[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

bool near_colour(const rgba& actual, const rgba& expected, int tolerance)
{
    // Channels are judged one by one: with a tolerance of 3, 125 matches 128 but 124 does not.
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

void prepare_canvas(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Makes one unit one pixel, so vertices can be given in window coordinates.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
}

}  // namespace kelo::test
