// A toggle's looks (framed, dark framed, plain, switch, textured) and its
// tail: label, status image, icon and extra icon.
#include "kelo/gl/ui/wixel/toggle.h"

#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/state_keeper.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/skin_draw.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <cmath>
#include <span>

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;
using widget_look::triangle_strip;
// Draws a toggle in two steps that must agree. internal_update picks a look from the skin type and
// writes its rectangles into the mapped vertex buffer; on_draw later picks the same look, sets a
// colour mode for each layer and draws the same vertex ranges. A change to the slots on one side
// therefore needs the same change on the other. Textured looks skip the buffer and draw a skin
// image instead. The label and the icons come last, over whatever look was drawn.
constexpr rgba neutral_grey{0.55, 0.55, 0.55, 1.0};

enum class look { framed, dark_framed, plain, rounded, textured };

// Both the writing and the drawing step ask this function, so a new skin type needs its case only
// here. Unlisted types are textured; that includes 7 and 122, which is_shape_look counts as
// shapes, so they keep their size and label but draw a skin image.
look look_of(std::int32_t skin_type)
{
    switch (skin_type) {
    case 15:
    case 16:
    case 18:
    case 108:
    case 123:
    case 171:
        return look::framed;
    case 78:
        return look::dark_framed;
    case 46:
    case 57:
        return look::plain;
    case 181:
    case 182:
        return look::rounded;
    default:
        return look::textured;
    }
}

// The alpha in c is ignored: a caller that wants the colour's own transparency multiplies c[3]
// into the alpha argument itself.
void colour_vertices(gl::vertex_c4f_v2f* v, std::int32_t count, const rgba& c, double alpha)
{
    for (std::int32_t i = 0; i < count; ++i) {
        v[i].r = static_cast<float>(c[0]);
        v[i].g = static_cast<float>(c[1]);
        v[i].b = static_cast<float>(c[2]);
        v[i].a = static_cast<float>(alpha);
    }
}

// Alpha is left as it is, so a factor of 0.4 darkens a colour without making it more transparent.
rgba scaled(const rgba& c, double k)
{
    return {c[0] * k, c[1] * k, c[2] * k, c[3]};
}

}  // namespace

// Until this has succeeded the buffer holds fewer than vertex_count vertices, and both
// internal_update and draw_look leave out the looks that need it.
bool toggle::init_buffers()
{
    return vertices_.init(vertex_count, stream_draw);
}

void toggle::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // A subclass that returns true here has written its own vertices; it normally has to override
    // draw_row as well, or draw_look will read them as one of the standard looks.
    if (update_row_vertices(origin, alpha))
        return;
    const look kind = look_of(skin_type_);
    if (kind == look::textured || vertices_.get_count() < vertex_count)
        return;
    // A failed mapping returns before the unmap, and the buffer keeps its earlier contents.
    gl::vertex_c4f_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    switch (kind) {
    case look::framed:
        write_framed(v, origin, alpha);
        break;
    case look::dark_framed:
        write_dark_framed(v, origin, alpha);
        break;
    case look::plain:
        write_plain(v, origin, alpha);
        break;
    // Only the rounded look gets here, since the textured one has already returned.
    default:
        write_switch(v, origin, alpha);
        break;
    }
    // Needed before on_draw: OpenGL does not normally draw from a buffer that is still mapped.
    vertices_.unmap_buffer();
}

// Fills three slots of four vertices each: the frame at 0, the inside at 4 and the overlay at 8.
// draw_look relies on these offsets.
void toggle::write_framed(gl::vertex_c4f_v2f* v, const point& o, float alpha)
{
    const wixel_interface* ui = wixel_interface::current();
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    // Skin 123 has a line along the bottom instead of a frame. At 100 x 20 it starts at x + 1, y +
    // 19 and is 98 wide and 1 high.
    if (skin_type_ == 123)
        widget_look::write_rectangle(v, o.x + 1, o.y + h - 1, w - 2, 1);
    else
        widget_look::write_rectangle(v, o.x, o.y, w, h);
    switch (skin_type_) {
    case 16:
        colour_vertices(v, 4, widget_look::error_state, alpha);
        break;
    case 18:
        colour_vertices(v, 4, widget_look::warning_state, alpha);
        break;
    case 108:
        colour_vertices(v, 4, widget_look::sound_warning_state, alpha);
        break;
    default:
        // The order sets the priority: a drop highlight hides both the grey line of 123 and the
        // value's colours. Skins 16, 18 and 108 were handled above, so their frame keeps its
        // status colour even then.
        if (drop_highlight_ && ui)
            colour_vertices(v, 4, ui->get_tint_color(), ui->get_tint_color()[3] * alpha);
        else if (skin_type_ == 123)
            colour_vertices(v, 4, neutral_grey, alpha);
        else if (value_ && ui) {
            // Two vertices take one colour and two the other, so the frame blends from the first
            // to the second.
            colour_vertices(v, 2, ui->get_visual_color_1(), alpha);
            colour_vertices(v + 2, 2, ui->get_visual_color_2(), alpha);
        } else
            colour_vertices(v, 4, widget_look::darker_grey, alpha);
        break;
    }
    widget_look::write_rectangle(v + 4, o.x, o.y, w, h, 1);
    // Without automatic colours, entry 1 is for on and entry 0 for off, and the entry's own alpha
    // counts too.
    if (!automatic_color_) {
        const rgba& c = colors_[value_ ? 1 : 0];
        colour_vertices(v + 4, 4, c, c[3] * alpha);
    } else if (value_ && ui) {
        colour_vertices(v + 4, 4, scaled(ui->get_visual_color_1(), 0.4), alpha);
    } else {
        colour_vertices(v + 4, 4, widget_look::dark_grey, alpha);
    }
    // With no alpha returned, vertices 8 to 11 are not written. draw_look decides with
    // overlay_shown whether to draw them, so the two conditions have to be kept in step.
    if (const auto a = widget_look::overlay_alpha({hover_, pressed_, has_focus_, drop_highlight_}, false, alpha)) {
        widget_look::write_rectangle(v + 8, o.x, o.y, w, h, 1);
        colour_vertices(v + 8, 4, white, *a);
    }
}

// Same slots as write_framed, 0, 4 and 8, but the accent is the tint colour, or white when there
// is no interface. A drop highlight shows in the frame as the tint at 0.55 of its brightness;
// otherwise the frame is black.
void toggle::write_dark_framed(gl::vertex_c4f_v2f* v, const point& o, float alpha)
{
    const wixel_interface* ui = wixel_interface::current();
    const rgba tint = ui ? ui->get_tint_color() : white;
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    widget_look::write_rectangle(v, o.x, o.y, w, h);
    colour_vertices(v, 4, drop_highlight_ ? scaled(tint, 0.55) : black, alpha);
    widget_look::write_rectangle(v + 4, o.x, o.y, w, h, 1);
    if (!automatic_color_) {
        const rgba& c = colors_[value_ ? 1 : 0];
        colour_vertices(v + 4, 4, c, c[3] * alpha);
    } else if (value_) {
        colour_vertices(v + 4, 4, tint, tint[3] * alpha);
    } else {
        colour_vertices(v + 4, 4, white, alpha);
    }
    if (const auto a = widget_look::overlay_alpha({hover_, pressed_, has_focus_, drop_highlight_}, false, alpha)) {
        widget_look::write_rectangle(v + 8, o.x, o.y, w, h, 1);
        colour_vertices(v + 8, 4, white, *a);
    }
}

// There is no frame here, so the face takes slot 0 and the overlay slot 4, not 8 as in the framed
// looks.
void toggle::write_plain(gl::vertex_c4f_v2f* v, const point& o, float alpha)
{
    const wixel_interface* ui = wixel_interface::current();
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    widget_look::write_rectangle(v, o.x, o.y, w, h);
    if (!automatic_color_) {
        const rgba& c = colors_[value_ ? 1 : 0];
        colour_vertices(v, 4, c, c[3] * alpha);
    } else if (value_ && ui) {
        colour_vertices(v, 4, scaled(ui->get_visual_color_1(), 0.4), alpha);
    } else {
        colour_vertices(v, 4, {0.2, 0.2, 0.2, 1.0}, alpha);
    }
    if (const auto a = widget_look::overlay_alpha({hover_, pressed_, has_focus_, drop_highlight_}, true, alpha)) {
        widget_look::write_rectangle(v + 4, o.x, o.y, w, h);
        colour_vertices(v + 4, 4, white, *a);
    }
}

// Builds a bar with a round left end in three layers: outline, fill and overlay. The last argument
// of each build call is the group number that draw_look later hands to draw_group. Skin 182 gets
// the same geometry as 181 and is mirrored only when drawn.
void toggle::write_switch(gl::vertex_c4f_v2f* v, const point& o, float alpha)
{
    const wixel_interface* ui = wixel_interface::current();
    const rgba vc1 = ui ? ui->get_visual_color_1() : white;
    const std::span<gl::vertex_c4f_v2f> all(v, vertices_.get_count());
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    // The round end's radius is half the height. For a height of 20 it is 10, with its centre 10
    // right of and 10 below the origin, and the straight part runs from there over w - 10.
    const std::int32_t r = h / 2;
    const std::int32_t cx = o.x + r;
    const std::int32_t cy = o.y + r;
    rgba outline = value_ ? vc1 : widget_look::darker_grey;
    outline[3] = (value_ ? vc1[3] : 1.0) * alpha;
    widget_look::build_rounded_end(all, *this, outline, cx, cy, r, o.x + r, o.y, w - r, h, 0, 0);
    rgba fill;
    if (!automatic_color_)
        fill = colors_[value_ ? 1 : 0];
    else if (value_)
        fill = {vc1[0] * 0.4, vc1[1] * 0.4, vc1[2] * 0.4, 1.0};
    else
        fill = widget_look::dark_grey;
    // One pixel smaller than the outline, which stays visible as a rim: at height 20 the radius is
    // 9 and the straight part 18 high.
    widget_look::build_rounded_end(all, *this, fill, cx, cy, r - 1, o.x + r, o.y + 1, w - r - 1, h - 2, 35, 1);
    if (const auto a = widget_look::overlay_alpha({hover_, pressed_, has_focus_, drop_highlight_}, false, alpha)) {
        const rgba overlay{1.0, 1.0, 1.0, *a};
        widget_look::build_rounded_end(all, *this, overlay, cx, cy, r - 1, o.x + r, o.y + 1, w - r - 1, h - 2, 70,
                                       2);
    }
}

void toggle::draw_group(std::int32_t group)
{
    // A range that would run past the buffer is skipped whole, not shortened. With 120 vertices, a
    // range of 50 from vertex 70 is drawn and one of 51 is not.
    for (const draw_range& range : get_vertex_group(group))
        if (!range.is_empty() && range.first + static_cast<std::uint32_t>(range.count) <= vertices_.get_count())
            vertices_.draw_arrays(range.mode, range.first, static_cast<std::uint32_t>(range.count));
}

void toggle::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("toggle::on_draw()", 0);
    // The hook replaces the look alone; the tail is drawn in both cases, so an override must not
    // draw the label or icons itself.
    if (!draw_row(origin, alpha))
        draw_look(origin, alpha);
    draw_tail(origin, alpha);
}

void toggle::draw_look(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    namespace mode = gl::cg::colorize_mode;
    const look kind = look_of(skin_type_);
    const bool ready = vertices_.get_count() >= vertex_count;
    const rgba& own = colors_[value_ ? 1 : 0];
    // The opacity passed here is 1 because the toggle's alpha already went into the overlay's
    // strength when its vertices were written.
    const auto overlay = [&](std::uint32_t first) {
        if (!overlay_shown())
            return;
        ui->set_colors_gl(white, mode::vertex, 1.0f, 1.0f, false);
        vertices_.draw_arrays(triangle_strip, first, 4);
    };
    switch (kind) {
    case look::framed: {
        if (!ready)
            return;
        // Tests run in the same order as in write_framed, so that each colour mode meets the
        // vertex colours meant for it.
        if (skin_type_ == 16)
            ui->set_colors_gl(widget_look::error_state, mode::vertex, alpha, 1.0f, false);
        else if (skin_type_ == 18)
            ui->set_colors_gl(widget_look::warning_state, mode::vertex, alpha, 1.0f, false);
        else if (skin_type_ == 108)
            ui->set_colors_gl(widget_look::sound_warning_state, mode::vertex, alpha, 1.0f, false);
        else if (drop_highlight_)
            ui->set_colors_gl(mode::vertex_brightness, alpha, 1.0f, false);
        else if (skin_type_ == 123)
            ui->set_colors_gl(mode::vertex_brightness, alpha, 0.6f, false);
        else
            ui->set_colors_gl(black, mode::vertex, alpha, 1.0f, false);
        vertices_.draw_arrays(triangle_strip, 0, 4);
        // Skin 123 that is off and has automatic colours shows nothing but its bottom line,
        // although write_framed has filled the inside slot too. Switching it on or giving it its
        // own colours brings the inside back.
        const bool inside = !(skin_type_ == 123 && !value_ && automatic_color_);
        if (inside) {
            if (!automatic_color_)
                ui->set_colors_gl(own, mode::vertex_brightness, alpha, 1.0f, false);
            else if (value_)
                ui->set_colors_gl(mode::vertex_brightness, alpha, 1.0f, false);
            else
                ui->set_colors_gl(white, mode::vertex, alpha, 1.0f, false);
            vertices_.draw_arrays(triangle_strip, 4, 4);
        }
        overlay(8);
        break;
    }
    // Frame, inside and overlay are drawn from the slots write_dark_framed filled, back to front,
    // so the inside covers all of the frame that it overlaps.
    case look::dark_framed:
        if (!ready)
            return;
        if (drop_highlight_)
            ui->set_colors_gl(mode::vertex_brightness, alpha, 1.0f, false);
        else
            ui->set_colors_gl(black, mode::vertex, alpha, 1.0f, false);
        vertices_.draw_arrays(triangle_strip, 0, 4);
        if (!automatic_color_)
            ui->set_colors_gl(own, mode::vertex_brightness, alpha, 1.0f, false);
        else if (value_)
            ui->set_colors_gl(mode::vertex_brightness, alpha, 0.4f, false);
        else
            ui->set_colors_gl(white, mode::vertex, alpha, 0.2f, false);
        vertices_.draw_arrays(triangle_strip, 4, 4);
        overlay(8);
        break;
    case look::plain:
        if (!ready)
            return;
        // Skin 46 paints its face in both states, the off state very faintly.
        if (skin_type_ == 46) {
            if (!automatic_color_)
                ui->set_colors_gl(own, mode::vertex_brightness, alpha, 1.0f, false);
            else if (value_)
                ui->set_colors_gl(mode::vertex_brightness, alpha, 0.2f, false);
            else
                ui->set_colors_gl(white, mode::vertex, alpha, 0.05f, false);
            vertices_.draw_arrays(triangle_strip, 0, 4);
            overlay(4);
        } else {
            // Skin 57 paints its face only when on, hence the fixed entry 1 of the colours; when
            // off, what lies behind stays visible.
            if (value_) {
                if (!automatic_color_)
                    ui->set_colors_gl(colors_[1], mode::vertex_brightness, alpha, 1.0f, false);
                else
                    ui->set_colors_gl(mode::vertex_brightness, alpha, 0.4f, false);
                vertices_.draw_arrays(triangle_strip, 0, 4);
            }
            // With no frame to recolour, a drop highlight is shown through the overlay slot, so it
            // counts here beside overlay_shown.
            if (overlay_shown() || drop_highlight_) {
                ui->set_colors_gl(white, mode::vertex, 1.0f, 1.0f, false);
                vertices_.draw_arrays(triangle_strip, 4, 4);
            }
        }
        break;
    case look::rounded: {
        if (!ready)
            return;
        const bool mirrored = skin_type_ == 182;
        std::unique_ptr<gl::graphic_state_keeper> depth;
        if (mirrored) {
            depth = std::make_unique<gl::graphic_state_keeper>(widget_look::depth_state);
            glDisable(GL_DEPTH_TEST);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            // Together with the half turn about the y axis this maps x to 2 * origin.x + width -
            // x. With origin 100 and width 40, 100 goes to 140 and 140 to 100, so the toggle flips
            // in place. The turn also negates z, which is why the depth test is off.
            glTranslatef(static_cast<float>(2 * origin.x + size_.width), 0.0f, 0.0f);
            glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        }
        ui->set_colors_gl(white, mode::vertex, alpha, 1.0f, false);
        draw_group(0);
        if (!automatic_color_)
            ui->set_colors_gl(own, mode::vertex_brightness, alpha, 1.0f, false);
        else if (value_)
            ui->set_colors_gl(mode::vertex_brightness, alpha, 1.0f, false);
        else
            ui->set_colors_gl(white, mode::vertex, alpha, 1.0f, false);
        draw_group(1);
        if (overlay_shown()) {
            ui->set_colors_gl(white, mode::vertex, 1.0f, 1.0f, false);
            draw_group(2);
        }
        // The pop pairs with the push above; leaving it out would mirror whatever is drawn next.
        // The matrix mode is set again because glPopMatrix acts on the current one.
        if (mirrored) {
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
        break;
    }
    case look::textured: {
        // On wins over hover, so a hovered toggle that is on keeps image 3 and shows the hover
        // only through brightness.
        const std::int32_t state = value_ ? 3 : (hover_ ? 2 : 1);
        // Brightness is 1.2 when hovered and gains 0.2 while pressed with focus: 1.4 for both, 1.2
        // for a press alone.
        float b = hover_ ? 1.2f : 1.0f;
        if (pressed_ && has_focus_)
            b += 0.2f;
        const rgba vc1 = ui->get_visual_color_1();
        draw_skin_texture(*ui, ui->get_skin().get_texture(skin_type_, state), static_cast<float>(origin.x),
                          static_cast<float>(origin.y), static_cast<float>(size_.width),
                          static_cast<float>(size_.height), [&] {
                              if (!automatic_color_) {
                                  ui->set_colors_gl(own, mode::tint_keep_light, alpha, b, false);
                              } else if (!value_) {
                                  ui->set_colors_gl(mode::texture, alpha, b, false);
                              } else {
                                  // The mode is set first and glColor4f after it, so the visual
                                  // colour is the current one when the tint is applied.
                                  ui->set_colors_gl(mode::tint_keep_light, alpha, b, false);
                                  glColor4f(static_cast<float>(vc1[0]), static_cast<float>(vc1[1]),
                                            static_cast<float>(vc1[2]), alpha * b);
                              }
                          });
        break;
    }
    }
}

// Later parts cover earlier ones: label, status image, icon, extra icon. The label is left out
// while it is being edited, so it does not show along with the editor.
void toggle::draw_tail(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    if (!editing_ && show_label_ && !displayed_label_.empty()) {
        const toggle_label_place at = label_place();
        // The text colour belongs to the interface all widgets share, so it is put back after the
        // label is drawn.
        const rgba saved = ui->get_text_color();
        if (!automatic_text_color_)
            ui->set_text_color(text_color_);
        ui->draw_text(label_text_, static_cast<float>(origin.x + at.x), static_cast<float>(origin.y + at.y),
                      displayed_label_, alpha, font_);
        ui->set_text_color(saved);
    }
    if (skin_type_ == 16 || skin_type_ == 18 || skin_type_ == 108 || skin_type_ == 171)
        draw_status_image(origin, alpha);
    draw_icon(origin);
    draw_extra_icon(origin);
}

// Relies on draw_tail having checked that there is an interface.
void toggle::draw_status_image(const point& origin, float alpha)
{
    // What a fresh button of that skin type draws: its free-state image at
    // the tile size, at the right end.
    wixel_interface* ui = wixel_interface::current();
    const std::optional<extent> tile = ui->get_skin_tile_size(skin_type_, 1);
    const extent s = tile && tile->width >= 1 && tile->height >= 1 ? *tile : item::default_size;
    // For a width of 200 and an image 16 wide, x is origin + 179. An extra icon 20 wide moves it
    // left by another 25, to origin + 154, so the two do not overlap.
    std::int32_t x = origin.x + size_.width - s.width - 5;
    if (extra_icon_shown_)
        x -= extra_icon_size_.width + 5;
    const std::int32_t y = origin.y + size_.height / 2 - s.height / 2;
    draw_skin_texture(*ui, ui->get_skin().get_texture(skin_type_, 1), static_cast<float>(x), static_cast<float>(y),
                      static_cast<float>(s.width), static_cast<float>(s.height),
                      [&] { ui->set_colors_gl(gl::cg::colorize_mode::texture, alpha, 1.0f, false); });
}

void toggle::draw_icon(const point& origin)
{
    // The size test also protects the divisions below, which keep the texture's proportions.
    if (!has_valid_icon() || icon_->width() <= 0 || icon_->height() <= 0)
        return;
    wixel_interface* ui = wixel_interface::current();
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    std::int32_t iw = 0;
    std::int32_t ih = 0;
    point at;
    // A wide toggle fits the icon to its height. At 120 x 24 and scale 0.5, a 32 x 16 texture
    // becomes 22 x 11, placed 10 right of and 6 below the origin.
    if (w - 8 > h) {
        ih = static_cast<std::int32_t>(std::trunc((h - 2) * icon_scale_));
        iw = icon_->width() * ih / icon_->height();
        at = {origin.x + (h - ih) / 2 + 4, origin.y + (h - ih) / 2};
    } else {
        // Otherwise the width decides, and the same offset is used both ways: at 24 x 40 and scale
        // 1 a square icon is 22 x 22, one pixel in from the left and the top. The space below is
        // left for the label.
        iw = static_cast<std::int32_t>(std::trunc((w - 2) * icon_scale_));
        ih = icon_->height() * iw / icon_->width();
        at = {origin.x + (w - iw) / 2, origin.y + (w - iw) / 2};
    }
    draw_skin_texture(*ui, icon_.get(), static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(iw),
                      static_cast<float>(ih),
                      [&] { ui->set_colors_gl(gl::cg::colorize_mode::texture, 1.0f, 1.0f, true); });
}

void toggle::draw_extra_icon(const point& origin)
{
    // The extra icon appears only while the toggle is on or hovered.
    if (!extra_icon_shown_ || !(value_ || hover_))
        return;
    wixel_interface* ui = wixel_interface::current();
    gl::texture* t = ui->get_skin().get_texture(extra_icon_skin_type_, extra_icon_hovered_ ? 3 : 1);
    if (!t || !t->is_valid())
        return;
    // The icon ends 4 pixels before the right edge, as in in_extra_icon_zone. In a toggle 100
    // wide, an icon 16 wide covers 80 to 96.
    const std::int32_t iw = std::min(size_.width - 4, extra_icon_size_.width);
    const std::int32_t ih = std::min(size_.height - 4, extra_icon_size_.height);
    const int tint = extra_icon_pressed_inside_ ? gl::cg::colorize_mode::tint_keep_light : gl::cg::colorize_mode::texture;
    draw_skin_texture(*ui, t, static_cast<float>(origin.x + size_.width - iw - 4),
                      static_cast<float>(origin.y + size_.height / 2 - ih / 2), static_cast<float>(iw),
                      static_cast<float>(ih), [&] { ui->set_colors_gl(tint, 1.0f, 1.0f, false); });
}

}  // namespace kelo::wixel
