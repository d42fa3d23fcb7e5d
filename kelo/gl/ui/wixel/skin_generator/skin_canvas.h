#pragma once

#include "kelo/picture.h"

#include <cstdint>
#include <vector>

namespace kelo::wixel {

// A colour and its coverage: alpha 255 is opaque, 0 clear.
struct skin_colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    bool operator==(const skin_colour&) const = default;
};

// What a shape leaves where nothing is drawn.
inline constexpr skin_colour skin_clear{0, 0, 0, 0};

struct skin_point {
    double x = 0.0;
    double y = 0.0;
};

// An image painted with flat shapes, top row first. A shape covers the
// pixels whose centres lie inside it and replaces them with its colour,
// skin_clear included: no blending, so the same calls give the same pixels
// everywhere.
class skin_canvas {
public:
    skin_canvas(int width, int height, skin_colour background);

    int width() const { return width_; }
    int height() const { return height_; }
    // Outside the canvas: opaque black.
    skin_colour get(int x, int y) const;
    void set(int x, int y, skin_colour colour);

    void fill_rect(int x, int y, int width, int height, skin_colour colour);
    // A frame of the given thickness along the inside of the rectangle.
    void frame_rect(int x, int y, int width, int height, int thickness, skin_colour colour);
    void fill_disc(skin_point centre, double radius, skin_colour colour);
    void fill_ring(skin_point centre, double outer_radius, double inner_radius, skin_colour colour);
    void fill_triangle(skin_point a, skin_point b, skin_point c, skin_colour colour);
    // A segment with round ends.
    void draw_line(skin_point a, skin_point b, double thickness, skin_colour colour);

    // True when no pixel is even partly clear.
    bool is_opaque() const;
    // The picture save_png stores upright: its rows bottom first. An RGB
    // picture (N == 3) leaves the alpha out.
    template <unsigned N>
    picture<N> to_picture() const;

private:
    template <class Inside>
    void fill_where(Inside inside, skin_colour colour);

    int width_ = 0;
    int height_ = 0;
    std::vector<skin_colour> pixels_;
};

extern template picture<3> skin_canvas::to_picture<3>() const;
extern template picture<4> skin_canvas::to_picture<4>() const;

}  // namespace kelo::wixel
