#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/ui/wixel/geometry.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kelo::wixel {

class item;

// What every widget's look shares: rectangles as four vertices in one
// triangle strip, the hover and press overlay, and the rounded-end builder.
// UI coordinates: origin top left, y downwards.
namespace widget_look {

inline constexpr std::uint32_t triangle_strip = 5;  // GL_TRIANGLE_STRIP
inline constexpr std::uint32_t triangle_fan = 6;    // GL_TRIANGLE_FAN
inline constexpr std::uint32_t stream_draw = 0x88E0;  // GL_STREAM_DRAW
inline constexpr int depth_state = 3;     // graphic-state table: the depth test
inline constexpr int colour_state = 16;  // graphic-state table: the current colour
inline constexpr std::int32_t rounded_end_segments = 30;
inline constexpr std::int32_t rounded_end_vertices = rounded_end_segments + 1 + 4;

// The fixed colours of the looks.
inline constexpr rgba selection_red{0.5372, 0.2313, 0.2313, 1.0};
inline constexpr rgba even_row{0.1176, 0.1176, 0.1176, 1.0};
inline constexpr rgba odd_row{0.1764, 0.1764, 0.1764, 1.0};
inline constexpr rgba error_state{0.9, 0.0, 0.0, 1.0};
inline constexpr rgba warning_state{0.89, 0.65, 0.0, 1.0};
inline constexpr rgba sound_warning_state{0.32, 0.68, 0.45, 1.0};
inline constexpr rgba dark_grey{0.16, 0.16, 0.16, 1.0};
inline constexpr rgba darker_grey{0.1, 0.1, 0.1, 1.0};

// The rectangle (x, y, w, h) inset by d into four vertices: top-left,
// bottom-left, top-right, bottom-right. Only the positions are written.
template <class Vertex>
void write_rectangle(Vertex* out, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t d = 0)
{
    const float left = static_cast<float>(x + d);
    const float top = static_cast<float>(y + d);
    const float right = static_cast<float>(x + w - d);
    const float bottom = static_cast<float>(y + h - d);
    out[0].x = left, out[0].y = top;
    out[1].x = left, out[1].y = bottom;
    out[2].x = right, out[2].y = top;
    out[3].x = right, out[3].y = bottom;
}

// The same with one colour on all four vertices.
void write_rectangle(gl::vertex_c4f_v2f* out, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     const rgba& color);

// The state that decides the white overlay of a look.
struct overlay_state {
    bool hover = false;
    bool pressed = false;
    bool focus = false;
    bool drop_highlight = false;
};

// The overlay's alpha, already times the draw alpha: 0.25 when hovered plus
// 0.25 when pressed with the focus; 0.6 instead while a drag hovers, in the
// looks that mark drop targets. Nothing when no overlay is drawn.
std::optional<float> overlay_alpha(const overlay_state& state, bool marks_drop_target, float draw_alpha);

// Writes a half disc (from the top of the circle through its leftmost point
// to its bottom, as a triangle fan) and the rectangle that continues it, all
// in one colour, from vertex first on; registers both ranges in the owner's
// vertex group. Returns the vertices written (35), or 0 when they do not fit.
std::int32_t build_rounded_end(std::span<gl::vertex_c4f_v2f> vertices, item& owner, const rgba& color,
                               std::int32_t cx, std::int32_t cy, std::int32_t radius, std::int32_t x0,
                               std::int32_t y0, std::int32_t w0, std::int32_t h0, std::uint32_t first,
                               std::int32_t group);

}  // namespace widget_look
}  // namespace kelo::wixel
