// A button's looks: the three-slice skin, the framed and plain shapes, a
// skin image at its own size; then the label and the hold repeat.
#include "kelo/gl/ui/wixel/button.h"

#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/skin_draw.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;
using widget_look::triangle_strip;

}  // namespace

// Builds one triangle strip from top and bottom pairs at x, x + 10, x + w - 10 and x + w, so the
// end caps stay 10 units wide and the middle slice takes up the rest. With a tile 40 wide, c is 10
// / 40 = 0.25, and the slices read the texture from 0 to 0.25, 0.25 to 0.75 and 0.75 to 1. Without
// a texture, c and m are 0 and so is every texture coordinate.
std::array<gl::vertex_t2f_v2f, 8> three_slice_vertices(const point& o, const extent& size, bool pressed,
                                                        std::int32_t tile_width, bool has_texture)
{
    // A width of zero or less becomes 1, which keeps the division below defined.
    const float tw = static_cast<float>(tile_width > 0 ? tile_width : 1);
    const float c = has_texture ? 10.0f / tw : 0.0f;
    const float m = has_texture ? 1.0f : 0.0f;
    // A press swaps the top and bottom texture coordinates, which turns the skin upside down.
    const float t0 = pressed ? m : 0.0f;
    const float t1 = pressed ? 0.0f : m;
    const auto f = [](std::int32_t v) { return static_cast<float>(v); };
    const std::int32_t x = o.x;
    const std::int32_t y = o.y;
    const std::int32_t w = size.width;
    const std::int32_t h = size.height;
    return {{{0.0f, t0, f(x), f(y)},
             {0.0f, t1, f(x), f(y + h)},
             {c, t0, f(x + 10), f(y)},
             {c, t1, f(x + 10), f(y + h)},
             {m - c, t0, f(x + w - 10), f(y)},
             {m - c, t1, f(x + w - 10), f(y + h)},
             {m, t0, f(x + w), f(y)},
             {m, t1, f(x + w), f(y + h)}}};
}

// Gives the label's place relative to the button's origin. For a button 100 wide and a text 40
// wide, horizontal 0 gives 50 - 20 = 30, 1 gives 4 and 2 gives 100 - 40 - 4 = 56. A value outside
// 0 to 2 leaves that coordinate as point initialises it.
point button_label_offset(const extent& size, const extent& text, std::int32_t line_height, std::int32_t horizontal,
                          std::int32_t vertical)
{
    point offset;
    if (horizontal == 0)
        offset.x = size.width / 2 - text.width / 2;
    else if (horizontal == 1)
        offset.x = 4;
    else if (horizontal == 2)
        offset.x = size.width - text.width - 4;
    if (vertical == 0)
        offset.y = line_height / 2 + size.height / 2;
    else if (vertical == 1)
        offset.y = size.height - text.height - 4;
    else if (vertical == 2)
        offset.y = 4;
    return offset;
}

bool button::init_buffers()
{
    return vertices_.init(vertex_count, stream_draw);
}

// Writes the vertices that draw_look() draws later. The pressed flip of skin 1 is fixed here,
// while draw_look() reads pressed_ again for texture and colours, so an update has to follow a
// change of pressed_ for the two to agree.
void button::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // Nothing is written until the buffer holds the full count; draw_look() makes the same test
    // before it draws.
    if (vertices_.get_count() < vertex_count)
        return;
    gl::vertex_t2f_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    if (skin_type_ == 1) {
        const wixel_interface* ui = wixel_interface::current();
        const auto tile = ui ? ui->get_skin_tile_size(1, 1) : std::nullopt;
        const auto strip_vertices =
            three_slice_vertices(origin, size_, pressed_, tile ? tile->width : 0, tile.has_value());
        std::copy(strip_vertices.begin(), strip_vertices.end(), v);
    } else {
        widget_look::write_rectangle(v, origin.x, origin.y, size_.width, size_.height);
        // Skin 46 draws vertices 0 to 3 alone, so it needs no second rectangle.
        if (skin_type_ != 46)
            widget_look::write_rectangle(v + 4, origin.x, origin.y, size_.width, size_.height, 1);
    }
    // Both branches above come through here; a return added between map and unmap would leave the
    // buffer mapped.
    vertices_.unmap_buffer();
}

// The look goes first so that the label lies over it; the hold repeat throws its event after both
// have been drawn.
void button::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("button::on_draw()", 0);
    draw_look(origin, alpha);
    draw_label(origin, alpha);
    repeat_while_held();
}

// Chooses texture and colours by skin type. In each case the button's own colours win when
// automatic_color_ is off; otherwise the pressed state and then the lit state decide.
void button::draw_look(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || vertices_.get_count() < vertex_count)
        return;
    namespace mode = gl::cg::colorize_mode;
    const bool lit = hover_ || drop_highlight_;
    // Index 0 is the resting colour and index 1 the pressed one.
    const rgba& own = colors_[pressed_ ? 1 : 0];
    switch (skin_type_) {
    case 1: {
        const float b = lit ? 1.2f : 1.0f;
        // Pressed wins over lit in the choice of texture, yet the 1.2 brightness still applies to
        // a button that is both.
        gl::texture* t = ui->get_skin().get_texture(1, pressed_ ? 3 : (lit ? 2 : 1));
        if (!t || !t->is_valid())
            return;
        const fragment_mode_scope scope(*ui);
        ui->enable_fragment_program(t);
        if (!automatic_color_)
            ui->set_colors_gl(own, mode::modulate, alpha, b, false);
        else if (pressed_)
            ui->set_colors_gl(widget_look::selection_red, mode::modulate, alpha, b, false);
        else
            ui->set_colors_gl(mode::texture, alpha, b, false);
        t->enable();
        t->bind();
        // The texture matrix and the enabled texture are undone after the draw, in reverse order,
        // so that they don't reach what is drawn next.
        t->set_texture_matrix(true);
        vertices_.draw_arrays(triangle_strip, 0, 8);
        t->reset_texture_matrix();
        t->disable();
        break;
    }
    case 15:
        // The black rectangle must be drawn first: the fill from vertices 4 to 7 goes over it and
        // leaves the frame.
        ui->set_colors_gl(black, mode::vertex, alpha, 1.0f, false);
        vertices_.draw_arrays(triangle_strip, 0, 4);
        if (!automatic_color_ && pressed_)
            ui->set_colors_gl(colors_[1], mode::vertex, alpha, 1.0f, false);
        else if (!automatic_color_)
            ui->set_colors_gl(colors_[0], mode::vertex, alpha, lit ? 0.95f : 0.9f, false);
        else if (pressed_)
            ui->set_colors_gl(widget_look::selection_red, mode::vertex, alpha, 1.0f, false);
        else
            ui->set_colors_gl(ui->get_tint_color(), mode::vertex, alpha, lit ? 0.6f : 0.4f, false);
        vertices_.draw_arrays(triangle_strip, 4, 4);
        break;
    case 46:
        if (!automatic_color_)
            ui->set_colors_gl(own, mode::vertex_brightness, alpha, lit ? 1.2f : 1.0f, false);
        else if (pressed_)
            ui->set_colors_gl(mode::vertex_brightness, alpha, lit ? 0.6f : 0.4f, false);
        else
            ui->set_colors_gl(white, mode::vertex, alpha, lit ? 0.6f : 0.4f, false);
        vertices_.draw_arrays(triangle_strip, 0, 4);
        break;
    default:
        // Here the pressed state changes the colour mode but not the texture, which depends on lit
        // alone. The colour choice is passed as a callable, and the vertex buffer isn't drawn
        // from.
        draw_skin_texture(*ui, ui->get_skin().get_texture(skin_type_, lit ? 3 : 1), static_cast<float>(origin.x),
                          static_cast<float>(origin.y), static_cast<float>(size_.width),
                          static_cast<float>(size_.height), [&] {
                              if (!automatic_color_)
                                  ui->set_colors_gl(own, mode::tint_keep_light, alpha, 1.0f, false);
                              else
                                  ui->set_colors_gl(pressed_ ? mode::tint_keep_light : mode::texture, alpha, 1.0f,
                                                    false);
                          });
        break;
    }
}

void button::draw_label(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !show_label_ || displayed_label_.empty())
        return;
    const std::int32_t line_height = ui->metrics().line_height(font_);
    // Both the measured label size and the font's line height are needed, because the vertically
    // centred case uses the line height and the other cases use the text's size.
    const point offset =
        button_label_offset(size_, label_size_, line_height, text_alignment_.horizontal, text_alignment_.vertical);
    ui->draw_text(label_text_, static_cast<float>(origin.x + offset.x), static_cast<float>(origin.y + offset.y),
                  displayed_label_, alpha, font_);
}

}  // namespace kelo::wixel
