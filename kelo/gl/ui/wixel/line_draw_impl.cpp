// Drawing a line: the bar and, on a manipulable horizontal line, the grip.
#include "kelo/gl/ui/wixel/line.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

namespace colorize = gl::cg::colorize_mode;

using widget_look::stream_draw;
using widget_look::triangle_strip;
constexpr std::uint32_t points = 0;

}  // namespace

bool line::init_buffers()
{
    // Room for the four bar corners and the three grip points of geometry(); updating and drawing
    // both give up early while the array holds fewer.
    return vertices_.init(7, stream_draw);
}

// Positions are written here, not in on_draw(), which ignores its origin: a moved or resized line
// shows its new place only after the next update.
void line::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    if (vertices_.get_count() < 7)
        return;
    gl::vertex_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    const auto geometry_now = geometry(origin);
    for (std::size_t i = 0; i < geometry_now.size(); ++i)
        v[i] = geometry_now[i];
    // Must come before on_draw() uses the buffer: OpenGL refuses to draw from one that is still
    // mapped.
    vertices_.unmap_buffer();
}

void line::on_draw(const point&, float alpha)
{
    const gl::scoped_debug_group group("line::on_draw()", 0);
    if (vertices_.get_count() < 7)
        return;
    wixel_interface* ui = wixel_interface::current();
    const rgba& tint = ui ? ui->get_tint_color() : white;
    const rgba& color = automatic_color_ ? tint : colors_[0];
    // The automatic colour is the tint dimmed to 65 percent; colors_[0] is used undimmed.
    const float brightness = automatic_color_ ? 0.65f : 1.0f;
    if (ui && automatic_color_)
        ui->set_colors_gl(colorize::vertex_brightness, alpha, brightness, false);
    else if (ui)
        ui->set_colors_gl(color, colorize::vertex_brightness, alpha, brightness, false);
    else
        glColor4f(static_cast<float>(color[0] * brightness), static_cast<float>(color[1] * brightness),
                  static_cast<float>(color[2] * brightness), static_cast<float>(color[3]) * alpha);
    // Lines and grip points grow with the view.
    const float scale = ui ? ui->get_ui_scale() * ui->get_zoom() : 1.0f;
    glLineWidth(scale * line_width_);
    vertices_.draw_arrays(triangle_strip, 0, 4);
    if (!manipulable_)
        return;
    // Remembered so that smoothing is switched off again below only if it was off on entry.
    const GLboolean smooth = glIsEnabled(GL_POINT_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(2.0f * scale);
    // A vertical line's grip vertices stay zero, so drawing them would put dots at the coordinate
    // origin.
    if (!vertical_ && show_grip_)
        vertices_.draw_arrays(points, 4, 3);
    if (!smooth)
        glDisable(GL_POINT_SMOOTH);
}

}  // namespace kelo::wixel
