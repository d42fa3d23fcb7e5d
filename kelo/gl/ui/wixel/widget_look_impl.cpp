/*
 * Supplies the vertex data and overlay strength that widget looks share. The shapes are written
 * into vertices the caller provides, and the rounded end also registers its ranges with the item
 * that will draw them. Nothing is kept between calls.
 */
#include "kelo/gl/ui/wixel/widget_look.h"

#include "kelo/gl/ui/wixel/item.h"
#include "kelo/kelo_assert.h"

#include <cmath>
#include <numbers>

namespace kelo::wixel::widget_look {

namespace {

void colour_vertex(gl::vertex_c4f_v2f& v, const rgba& color)
{
    v.r = static_cast<float>(color[0]);
    v.g = static_cast<float>(color[1]);
    v.b = static_cast<float>(color[2]);
    v.a = static_cast<float>(color[3]);
}

}  // namespace

void write_rectangle(gl::vertex_c4f_v2f* out, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     const rgba& color)
{
    write_rectangle<gl::vertex_c4f_v2f>(out, x, y, w, h);
    for (int i = 0; i < 4; ++i)
        colour_vertex(out[i], color);
}

// A marked drop target ignores hover and press: at draw alpha 0.5 it gives 0.3, while hovered and
// pressed with focus gives 0.25. Emptiness is decided before the draw alpha is applied, so a
// hovered look at draw alpha 0 returns 0 and not nothing.
std::optional<float> overlay_alpha(const overlay_state& state, bool marks_drop_target, float draw_alpha)
{
    if (marks_drop_target && state.drop_highlight)
        return 0.6f * draw_alpha;
    float alpha = 0.0f;
    if (state.hover)
        alpha += 0.25f;
    if (state.pressed && state.focus)
        alpha += 0.25f;
    if (alpha <= 0.0f)
        return std::nullopt;
    return alpha * draw_alpha;
}

std::int32_t build_rounded_end(std::span<gl::vertex_c4f_v2f> vertices, item& owner, const rgba& color,
                               std::int32_t cx, std::int32_t cy, std::int32_t radius, std::int32_t x0,
                               std::int32_t y0, std::int32_t w0, std::int32_t h0, std::uint32_t first,
                               std::int32_t group)
{
    // Checked before anything is written or registered, so a failure leaves both the vertices and
    // the owner unchanged. Starting at 10, the span must hold at least 45.
    if (!KELO_ASSERT(first + rounded_end_vertices <= vertices.size(), "build_rounded_end : too few vertices"))
        return 0;
    constexpr std::int32_t n = rounded_end_segments;
    for (std::int32_t i = 0; i <= n; ++i) {
        // Runs from 90 to 270 degrees: i = 0 is the top, 15 the leftmost point, 30 the bottom. The
        // sine is subtracted below because y grows downwards.
        const double angle = static_cast<double>(n / 2 + i) / n * std::numbers::pi;
        gl::vertex_c4f_v2f& v = vertices[first + static_cast<std::uint32_t>(i)];
        colour_vertex(v, color);
        v.x = static_cast<float>(cx + radius * std::cos(angle));
        v.y = static_cast<float>(cy - radius * std::sin(angle));
    }
    // The fan turns about its first vertex, the top point; a half disc is convex, so no centre
    // vertex is needed.
    owner.add_vertex_range(group, {first, n + 1, triangle_fan});
    const std::uint32_t rect = first + static_cast<std::uint32_t>(n + 1);
    write_rectangle(&vertices[rect], x0, y0, w0, h0, color);
    owner.add_vertex_range(group, {rect, 4, triangle_strip});
    return rounded_end_vertices;
}

}  // namespace kelo::wixel::widget_look
