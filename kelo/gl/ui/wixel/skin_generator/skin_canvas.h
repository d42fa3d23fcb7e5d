#pragma once

#include "kelo/picture.h"

#include <cstdint>
#include <vector>

namespace kelo::wixel {

struct skin_rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const skin_rgb&) const = default;
};

struct skin_point {
    double x = 0.0;
    double y = 0.0;
};

// An RGB image painted with flat shapes, top row first. A shape covers the
// pixels whose centres lie inside it: no blending, so the same calls give
// the same pixels everywhere.
class skin_canvas {
public:
    skin_canvas(int width, int height, skin_rgb background);

    int width() const { return width_; }
    int height() const { return height_; }
    // Outside the canvas: black.
    skin_rgb get(int x, int y) const;
    void set(int x, int y, skin_rgb colour);

    void fill_rect(int x, int y, int width, int height, skin_rgb colour);
    // A frame of the given thickness along the inside of the rectangle.
    void frame_rect(int x, int y, int width, int height, int thickness, skin_rgb colour);
    void fill_disc(skin_point centre, double radius, skin_rgb colour);
    void fill_ring(skin_point centre, double outer_radius, double inner_radius, skin_rgb colour);
    void fill_triangle(skin_point a, skin_point b, skin_point c, skin_rgb colour);
    // A segment with round ends.
    void draw_line(skin_point a, skin_point b, double thickness, skin_rgb colour);

    // The picture save_png stores upright: its rows bottom first.
    picture_rgb to_picture() const;

private:
    template <class Inside>
    void fill_where(Inside inside, skin_rgb colour);

    int width_ = 0;
    int height_ = 0;
    std::vector<skin_rgb> pixels_;
};

}  // namespace kelo::wixel
