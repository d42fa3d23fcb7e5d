/*
 * Paints flat shapes into a pixel array in memory and converts the result to a picture. Discs,
 * rings, triangles and lines each supply an inside test that fill_where runs on every pixel
 * centre, while rectangles loop over their clipped area directly. All painting ends in set, which
 * ignores positions outside the canvas, so shapes may overlap the border. Later shapes overwrite
 * earlier ones, so the order of calls decides the picture.
 */
#include "kelo/gl/ui/wixel/skin_generator/skin_canvas.h"

#include <algorithm>
#include <cstring>

namespace kelo::wixel {

namespace {

// The sign tells on which side of the line from o to a the point b lies; 0 means on the line. For
// o (0,0), a (1,0), b (0,1) it is 1.
double cross(skin_point o, skin_point a, skin_point b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double squared_distance_to_segment(skin_point p, skin_point a, skin_point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    // A segment of length zero would divide by zero; t = 0 treats it as the point a.
    double t = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    // Clamping makes points beyond an end measure to that end, which rounds the line's ends. From
    // (0,0) to (4,0), the point (6,0) has t 1.5, cut to 1, and the result is 4.
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x;
    const double ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

}  // namespace

// Negative sides become 0. The pixel count uses the clamped members, which are declared before
// pixels_ and so are initialised first.
skin_canvas::skin_canvas(int width, int height, skin_colour background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background)
{
}

skin_colour skin_canvas::get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void skin_canvas::set(int x, int y, skin_colour colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = colour;
}

template <class Inside>
void skin_canvas::fill_where(Inside inside, skin_colour colour)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (inside(skin_point{x + 0.5, y + 0.5}))
                set(x, y, colour);
}

void skin_canvas::fill_rect(int x, int y, int width, int height, skin_colour colour)
{
    // Clipped to the canvas before looping: x = -2 with width 5 paints columns 0 to 2.
    for (int row = std::max(y, 0); row < std::min(y + height, height_); ++row)
        for (int column = std::max(x, 0); column < std::min(x + width, width_); ++column)
            set(column, row, colour);
}

void skin_canvas::frame_rect(int x, int y, int width, int height, int thickness, skin_colour colour)
{
    fill_rect(x, y, width, thickness, colour);
    fill_rect(x, y + height - thickness, width, thickness, colour);
    fill_rect(x, y, thickness, height, colour);
    fill_rect(x + width - thickness, y, thickness, height, colour);
}

// A disc is a ring whose hole has radius 0. Centre (2,2) and radius 1 paint four pixels, whose
// centres lie at squared distance 0.5.
void skin_canvas::fill_disc(skin_point centre, double radius, skin_colour colour)
{
    fill_ring(centre, radius, 0.0, colour);
}

void skin_canvas::fill_ring(skin_point centre, double outer_radius, double inner_radius, skin_colour colour)
{
    fill_where(
        [&](skin_point p) {
            const double dx = p.x - centre.x;
            const double dy = p.y - centre.y;
            const double d = dx * dx + dy * dy;
            // Squared values avoid a root; both rims count as inside.
            return d <= outer_radius * outer_radius && d >= inner_radius * inner_radius;
        },
        colour);
}

void skin_canvas::fill_triangle(skin_point a, skin_point b, skin_point c, skin_colour colour)
{
    // Flips the signs for corners given in the other turning direction, so either order fills the
    // same triangle. Centres exactly on an edge count as inside.
    const double orientation = cross(a, b, c) < 0.0 ? -1.0 : 1.0;
    fill_where(
        [&](skin_point p) {
            return cross(a, b, p) * orientation >= 0.0 && cross(b, c, p) * orientation >= 0.0 &&
                   cross(c, a, p) * orientation >= 0.0;
        },
        colour);
}

void skin_canvas::draw_line(skin_point a, skin_point b, double thickness, skin_colour colour)
{
    const double half = thickness / 2.0;
    fill_where([&](skin_point p) { return squared_distance_to_segment(p, a, b) <= half * half; }, colour);
}

bool skin_canvas::is_opaque() const
{
    // Also true for a canvas without pixels.
    return std::all_of(pixels_.begin(), pixels_.end(), [](skin_colour c) { return c.a == 255; });
}

template <unsigned N>
picture<N> skin_canvas::to_picture() const
{
    picture<N> image;
    if (!image.create(width_, height_))
        return image;
    const std::size_t row_bytes = static_cast<std::size_t>(width_) * N;
    for (int y = 0; y < height_; ++y) {
        // Rows are written in reverse: with height 4, canvas row 0 lands in picture row 3.
        std::uint8_t* row = image.get_pixels() + static_cast<std::size_t>(height_ - 1 - y) * row_bytes;
        for (int x = 0; x < width_; ++x) {
            const skin_colour colour = get(x, y);
            std::uint8_t* pixel = row + static_cast<std::size_t>(x) * N;
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            if constexpr (N == 4)
                pixel[3] = colour.a;
        }
    }
    return image;
}

// The template's body is visible only here, so each N that callers use must be instantiated here.
template picture<3> skin_canvas::to_picture<3>() const;
template picture<4> skin_canvas::to_picture<4>() const;

}  // namespace kelo::wixel
