// Drawing the colour picker: swatch, disc, marker, chevron, bars and palette.
#include "kelo/gl/ui/wixel/color_picker.h"

#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/state_keeper.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/string_utils.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace kelo::wixel {

namespace {

constexpr int line_smooth_state = 5;
constexpr std::uint32_t gl_lines_strip = 3;  // GL_LINE_STRIP
constexpr std::uint32_t gl_line_loop = 2;    // GL_LINE_LOOP
constexpr std::uint32_t gl_triangle_fan = 6;
constexpr std::uint32_t gl_quad_strip = 8;
// The drawing below sets flat_mode before its untextured shapes and goes back to restore_mode
// after them, so each group has to end with that second call.
constexpr int flat_mode = 4;
constexpr int restore_mode = 1;

// The colour's own fourth component is dropped; the widget's alpha takes its place.
gl::vertex_c4f_v2f picker_vertex(const rgba& c, float alpha, float x, float y)
{
    return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), alpha, x, y};
}

void set_flat(wixel_interface& ui, const rgba& c, float alpha)
{
    ui.set_colors_gl(c, flat_mode, alpha, 1.0f, false);
}

// The keeper lives until the function returns, so the smoothing and the width are set and used
// within its scope.
void draw_polyline(std::vector<gl::vertex_v2f> points, std::uint32_t mode, float width)
{
    const gl::graphic_state_keeper smooth(line_smooth_state);
    gl::engine* e = gl::engine::instance();
    e->set_line_smooth(true);
    e->set_line_width(width);
    e->draw_vertices(points, mode);
}

}  // namespace

// Draws the swatch and the disc in both views, then either the bars with the palette or, in the
// short view, the chevron that invites opening it. The positions come from picker_geometry(),
// which the hit tests use as well, so a change of layout has to be made there for both to stay in
// step.
void color_picker::draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("color_picker::draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    gl::engine* e = gl::engine::instance();
    const float x = static_cast<float>(origin.x);
    const float y = static_cast<float>(origin.y);
    const std::int32_t w = size_.width;
    const color_picker_geometry g = picker_geometry(w);

    // The fourth component is fixed at 1, so a transparent colour still shows its red, green and
    // blue here.
    set_flat(*ui, {color_[0], color_[1], color_[2], 1.0}, alpha);
    e->draw_rect(x + 10, y + 10, static_cast<float>(w - 20), 20);
    set_flat(*ui, white, alpha);
    {
        const gl::graphic_state_keeper smooth(line_smooth_state);
        e->set_line_smooth(true);
        e->set_line_width(1.0f);
        e->draw_rect_outline(x + 10, y + 10, static_cast<float>(w - 20), 20);
    }
    ui->set_colors_gl(restore_mode, alpha, 1.0f, false);
    draw_disc(origin, alpha);
    if (is_extended_) {
        draw_bars(origin, alpha);
        return;
    }
    set_flat(*ui, white, alpha);
    // The chevron's tip sits at first_row and its arms reach 6 units up and to each side, within
    // the toggle area of picker_area_at(), which spans 8.
    const float cx = x + static_cast<float>(w) * 0.5f;
    const float cy = y + static_cast<float>(g.first_row);
    draw_polyline({{cx - 6, cy - 6}, {cx, cy}, {cx + 6, cy - 6}}, gl_lines_strip, 2.0f);
    ui->set_colors_gl(restore_mode, alpha, 1.0f, false);
}

// Draws the disc as a triangle fan whose centre is the grey of the current value and whose rim
// holds the full hues, so saturation grows outwards by interpolation. The marker is then placed by
// the current hue and saturation.
void color_picker::draw_disc(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    const color_picker_geometry g = picker_geometry(size_.width);
    const float r = static_cast<float>(g.radius);
    const float cx = static_cast<float>(origin.x + 10) + r;
    const float cy = static_cast<float>(origin.y + 40) + r;
    std::vector<gl::vertex_c4f_v2f> fan;
    // One centre vertex and 91 rim vertices, for 0 to 360 degrees in steps of 4.
    fan.reserve(92);
    fan.push_back(picker_vertex(hsv_to_rgb(0, 0, hsv_.value), alpha, cx, cy));
    for (int degrees = 0; degrees <= 360; degrees += 4) {
        // The last step, 360, becomes 0 again, so the fan closes on exactly the point and colour
        // it began with.
        const int a = degrees % 360;
        const double rad = a * std::numbers::pi / 180.0;
        // Minus sine and plus cosine put hue 0 straight below the centre and hue 0.25 to its left,
        // the same convention as disc_pick(). Changing one without the other would part the marker
        // from the pointer.
        fan.push_back(picker_vertex(hsv_to_rgb(a / 360.0, 1.0, hsv_.value), alpha,
                             cx - r * static_cast<float>(std::sin(rad)), cy + r * static_cast<float>(std::cos(rad))));
    }
    ui->set_colors_gl(flat_mode, alpha, 1.0f, false);
    gl::engine::instance()->draw_vertices(fan, gl_triangle_fan);
    ui->set_colors_gl(restore_mode, alpha, 1.0f, false);

    // A grey has a hue just below 0, but its saturation of about 0 keeps the marker at the centre.
    const double turn = 2 * std::numbers::pi * hsv_.hue;
    const float mx = cx - r * static_cast<float>(hsv_.saturation * std::sin(turn));
    const float my = cy + r * static_cast<float>(hsv_.saturation * std::cos(turn));
    set_flat(*ui, {0, 0, 0, 0.8}, alpha);
    draw_polyline({{mx - 2, my - 2}, {mx + 2, my - 2}, {mx + 2, my + 2}, {mx - 2, my + 2}}, gl_line_loop, 2.0f);
    ui->set_colors_gl(restore_mode, alpha, 1.0f, false);
}

void color_picker::draw_bars(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    const color_picker_geometry g = picker_geometry(size_.width);
    const float b = g.bar_length;
    // At a width of 40 or less the bar length isn't positive, and the palette is left out together
    // with the bars.
    if (!(b > 0.0f))
        return;
    const float x = static_cast<float>(origin.x);
    const float y = static_cast<float>(origin.y);
    const double r = color_[0], gr = color_[1], bl = color_[2];
    const double h = hsv_.hue, s = hsv_.saturation, v = hsv_.value;
    struct bar {
        const char* name;
        double quantity;
        std::vector<rgba> stops;
    };
    std::vector<rgba> hues;
    // Seven stops for six hues: the last wraps to red, so the bar ends in the colour it starts
    // with.
    for (int k = 0; k <= 6; ++k)
        hues.push_back(hsv_to_rgb((k % 6) / 6.0, 1.0, 1.0));
    // Each bar runs through the colours that its quantity would give with the others held, so all
    // the gradients change with the current colour.
    const bar bars[6] = {{"R : ", r, {{0, gr, bl, 1}, {1, gr, bl, 1}}},
                         {"G : ", gr, {{r, 0, bl, 1}, {r, 1, bl, 1}}},
                         {"B : ", bl, {{r, gr, 0, 1}, {r, gr, 1, 1}}},
                         {"H : ", h, hues},
                         {"S : ", s, {hsv_to_rgb(h, 0, v), hsv_to_rgb(h, 1, v)}},
                         {"V : ", v, {hsv_to_rgb(h, s, 0), hsv_to_rgb(h, s, 1)}}};
    for (int i = 0; i < 6; ++i) {
        // The first three bars form the left column and the rest the right one. At width 140 the
        // bar length is 50, so the columns run from 10 to 60 and from 80 to 130.
        const float bx = i < 3 ? x + 10.0f : x + 30.0f + b;
        const float row = static_cast<float>(g.first_row + 30 * (i % 3));
        const float by = y + row;
        const std::vector<rgba>& stops = bars[i].stops;
        std::vector<gl::vertex_c4f_v2f> quads;
        const auto n = static_cast<float>(stops.size() - 1);
        for (std::size_t k = 0; k < stops.size(); ++k) {
            // Two stops give n = 1 and so the two ends of the bar; the seven hue stops give n = 6
            // and even sixths. A bar with a single stop would divide by zero.
            const float px = bx + b * static_cast<float>(k) / n;
            quads.push_back(picker_vertex(stops[k], alpha, px, by));
            quads.push_back(picker_vertex(stops[k], alpha, px, by + 10));
        }
        ui->set_colors_gl(flat_mode, alpha, 1.0f, false);
        gl::engine::instance()->draw_vertices(quads, gl_quad_strip);
        set_flat(*ui, white, alpha);
        const float caret = bx + static_cast<float>(bars[i].quantity) * b;
        // The caret hangs from the bar's lower edge down to 13 units, which is why
        // picker_area_at() accepts presses that far below the row's top.
        draw_polyline({{caret - 3, by + 13}, {caret, by + 10}, {caret + 3, by + 13}}, gl_lines_strip, 2.0f);
        ui->set_colors_gl(restore_mode, alpha, 1.0f, false);
        const std::string text = std::string(bars[i].name) + string_utils::to_string(bars[i].quantity, 3);
        const float tx = i < 3 ? bx : static_cast<float>(origin.x + static_cast<std::int32_t>(30.0f + b));
        ui->draw_text(label_text_, tx, static_cast<float>(static_cast<std::int32_t>(by - 1)), text, alpha, font_);
    }
    for (std::int32_t k = 0; k < 12; ++k) {
        const std::int32_t row = k / 6;
        const std::int32_t col = k % 6;
        const float sx = x + 10.0f + static_cast<float>(col) * (g.swatch + 10.0f);
        // At width 140 a swatch is 70 / 6, about 11.67, and first_row is 190, so the palette rows
        // start at 285 and about 306.67. release() works out the same places.
        const float sy = y + static_cast<float>(g.first_row + 60 + 10 * row) + static_cast<float>(3 + row) * g.swatch;
        const rgba c = get_palette_color(k);
        set_flat(*ui, c, alpha);
        gl::engine::instance()->draw_rect(sx, sy, g.swatch, g.swatch);
    }
    ui->set_colors_gl(restore_mode, alpha, 1.0f, false);
}

}  // namespace kelo::wixel
