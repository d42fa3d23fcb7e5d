// Drawing a slider: the bar, the framed bar and the scroll bar.
#include "kelo/gl/ui/wixel/slider.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;
// Matches GL_LINES: the vertices are taken in pairs, one separate segment per pair.
constexpr std::uint32_t lines = 1;
using widget_look::triangle_strip;
// Room for the larger of the two layouts: write_bar() fills vertices 0 to 11, write_scroll_bar() 0
// to 19. A layout that grows past 24 needs this raised, since both write through a bare pointer.
constexpr std::int32_t slider_vertex_count = 24;
constexpr rgba track_grey{0.1764, 0.1764, 0.1764, 1.0};
constexpr rgba hover_grey{0.55, 0.55, 0.55, 1.0};
constexpr rgba line_grey{0.4, 0.4, 0.4, 1.0};
constexpr rgba fill_grey{0.32, 0.32, 0.32, 1.0};
constexpr int colour_mode = 4;

}  // namespace

bool slider::init_buffers()
{
    return vertices_.init(slider_vertex_count, stream_draw);
}

// Rewrites the vertices for the current value and position, so on_draw() only has to issue draw
// calls over what was left here.
void slider::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // A buffer with too few vertices must not be mapped and written; on_draw() makes the same test
    // and then draws nothing.
    if (vertices_.get_count() < static_cast<std::uint32_t>(slider_vertex_count))
        return;
    // Tested before mapping, so that a skin without geometry here leaves the buffer untouched.
    if (skin_type_ != bar_skin && skin_type_ != scroll_bar_skin && skin_type_ != framed_skin)
        return;
    gl::vertex_t2f_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    if (skin_type_ == scroll_bar_skin)
        write_scroll_bar(v, origin);
    else
        write_bar(v, origin);
    vertices_.unmap_buffer();
}

// Lays out three rectangles of four vertices: the background at 0, the same area with an extra
// argument of 1 at 4, and the filled part at 8. draw_look() relies on these offsets.
void slider::write_bar(gl::vertex_t2f_v2f* v, const point& origin)
{
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    // The fill lies one pixel inside the bar on each side, hence w - 2. With a width of 102 and a
    // value halfway, the track is 100 and n is 50, so the fill runs from origin.x + 1 to origin.x
    // + 51.
    const std::int32_t n = slider_fill_length(value_, min_value_, max_value_, w - 2);
    widget_look::write_rectangle(v, origin.x, origin.y, w, h);
    widget_look::write_rectangle(v + 4, origin.x, origin.y, w, h, 1);
    widget_look::write_rectangle(v + 8, origin.x + 1, origin.y + 1, n, h - 2);
    // Only the bar skin is drawn through vertex groups 0, 1 and 2, which start at vertices 0, 4
    // and 8. The framed skin is drawn from the same offsets directly.
    if (skin_type_ == bar_skin)
        for (std::int32_t g = 0; g < 3; ++g)
            add_vertex_range(g, {static_cast<std::uint32_t>(4 * g), 4, triangle_strip});
}

// Works in the unrotated frame, where w is the length even for a vertical bar. Order in the
// buffer: track 0 to 3, first button 4 to 7, separator 8 and 9, thumb 10 to 13, separator 14 and
// 15, last button 16 to 19.
void slider::write_scroll_bar(gl::vertex_t2f_v2f* v, const point& origin)
{
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    const scroll_geometry g = get_scroll_geometry();
    const float x = static_cast<float>(origin.x);
    const float y = static_cast<float>(origin.y);
    widget_look::write_rectangle(v, origin.x, origin.y, w, h);
    widget_look::write_rectangle(v + 4, origin.x, origin.y, g.button, h);
    v[8].x = x + g.button, v[8].y = y;
    v[9].x = x + g.button, v[9].y = y + h;
    widget_look::write_rectangle(v + 10, origin.x + g.thumb_start, origin.y, g.thumb_length, h);
    v[14].x = x + w - g.button, v[14].y = y;
    v[15].x = x + w - g.button, v[15].y = y + h;
    widget_look::write_rectangle(v + 16, origin.x + w - g.button, origin.y, g.button, h);
    add_vertex_range(0, {0, 4, triangle_strip});
    add_vertex_range(1, {4, 4, triangle_strip});
    // The separators are not neighbours in the buffer, so group 2 gets two ranges and one
    // draw_group(2) draws both in the same colour.
    add_vertex_range(2, {8, 2, lines});
    add_vertex_range(2, {14, 2, lines});
    add_vertex_range(3, {10, 4, triangle_strip});
    add_vertex_range(4, {16, 4, triangle_strip});
}

void slider::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("slider::on_draw()", 0);
    if (vertices_.get_count() < static_cast<std::uint32_t>(slider_vertex_count))
        return;
    if (!vertical_) {
        draw_look(origin, alpha);
        return;
    }
    // Drawn in its unrotated frame, turned a quarter round its top-left corner.
    const float x = static_cast<float>(origin.x);
    const float y = static_cast<float>(origin.y);
    glPushMatrix();
    // Turning by 90 degrees sends a point (a, b) of the slider to (-b, a); the shift by the height
    // brings it back to the right of origin.x. For a 200 by 10 bar the far corner (200, 10) lands
    // at (0, 200), so the result covers 10 by 200, as size() reports.
    glTranslatef(x + static_cast<float>(size_.height), y, 0.0f);
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(-x, -y, 0.0f);
    // An early return inside draw_look() comes back here, so the matrix is still popped.
    draw_look(origin, alpha);
    glPopMatrix();
}

void slider::draw_look(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    const auto draw_group = [this](std::int32_t g) {
        for (const draw_range& r : get_vertex_group(g))
            if (!r.is_empty())
                vertices_.draw_arrays(r.mode, r.first, static_cast<std::uint32_t>(r.count));
    };
    if (skin_type_ == bar_skin) {
        // Brightness is 1.0 idle, 1.1 hovered and 1.2 when also pressed. The black background
        // keeps 1.0 and does not react.
        const float b = (hover_ ? 1.1f : 1.0f) + (pressed_ ? 0.1f : 0.0f);
        ui->set_colors_gl(black, colour_mode, alpha, 1.0f, false);
        draw_group(0);
        ui->set_colors_gl(widget_look::even_row, colour_mode, alpha, b, false);
        draw_group(1);
        ui->set_colors_gl(fill_grey, colour_mode, alpha, b, false);
        draw_group(2);
        draw_value_text(origin, alpha);
    } else if (skin_type_ == framed_skin) {
        // Runs from 0.35 idle to 0.55 hovered and pressed; the fill below is drawn 0.2 brighter
        // than the frame in each state.
        const float b = (hover_ ? 0.45f : 0.35f) + (pressed_ ? 0.1f : 0.0f);
        ui->set_colors_gl(black, colour_mode, alpha, 1.0f, false);
        // Fixed offsets rather than draw_group(), because write_bar() adds no vertex groups for
        // this skin.
        vertices_.draw_arrays(triangle_strip, 0, 4);
        ui->set_colors_gl(white, colour_mode, alpha, b, false);
        vertices_.draw_arrays(triangle_strip, 4, 4);
        ui->set_colors_gl(colour_mode, alpha, b + 0.2f, false);
        vertices_.draw_arrays(triangle_strip, 8, 4);
        draw_value_text(origin, alpha);
    } else if (skin_type_ == scroll_bar_skin) {
        // An alpha of 0.25 already gives 1.0 here, so the scroll bar fades much later than the
        // other skins.
        const float a = 4.0f * alpha;
        // Part numbers are those of scroll_part_at(): 1 and 3 are the buttons, 2 the thumb. A
        // press wins over hovering. The thumb also needs pressed_, which a double click can clear
        // while pressed_part_ stays set.
        const auto part_colour = [this](std::int32_t part, const rgba& idle) {
            if (pressed_part_ == part && (part != 2 || pressed_))
                return widget_look::selection_red;
            return hovered_part_ == part ? hover_grey : idle;
        };
        ui->set_colors_gl(track_grey, colour_mode, a, 1.0f, false);
        draw_group(0);
        ui->set_colors_gl(part_colour(1, track_grey), colour_mode, a, 1.0f, false);
        draw_group(1);
        ui->set_colors_gl(line_grey, colour_mode, a, 1.0f, false);
        draw_group(2);
        ui->set_colors_gl(part_colour(2, line_grey), colour_mode, a, 1.0f, false);
        draw_group(3);
        ui->set_colors_gl(part_colour(3, track_grey), colour_mode, a, 1.0f, false);
        draw_group(4);
    }
}

void slider::draw_value_text(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    // While the value editor is open its pop-up shows the number, so the slider leaves its own
    // out.
    if (!ui || !show_value_ || edit_enable_)
        return;
    const std::int32_t w = size_.width;
    const std::int32_t tw = ui->metrics().text_width(value_text_, font_);
    const std::int32_t lh = ui->metrics().line_height(font_);
    std::int32_t dx = 4;
    // With a width of 100 and a text 40 wide, alignment 0 starts at 30 and 2 at 60; other values,
    // and the framed skin, keep the margin of 4.
    if (skin_type_ == bar_skin) {
        if (text_alignment_.horizontal == 0)
            dx = (w - tw) / 2;
        else if (text_alignment_.horizontal == 2)
            dx = w - tw;
    }
    // The text colour belongs to the shared interface, so it is put back after drawing or later
    // widgets would inherit this one.
    const rgba saved = ui->get_text_color();
    if (!automatic_text_color_)
        ui->set_text_color(text_color_);
    ui->draw_text(label_text_, static_cast<float>(origin.x + dx),
                  static_cast<float>(origin.y + size_.height / 2 + lh / 2), value_text_, alpha, font_);
    ui->set_text_color(saved);
}

}  // namespace kelo::wixel
