// How a container paints itself: fade, background, clipped children, menu
// bar, scroll bars, frame, title bar with its icon, text and buttons, grip.
#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/scissor_keeper.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/state_keeper.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/program_scope.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/text_encoding.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

namespace colorize = gl::cg::colorize_mode;

// Paints a container and prepares its title text. on_draw skips a container that is hidden and
// fully faded, advances the fade, and passes on to container_draw, which paints from back to
// front: background, children, menu, scroll bars, frame, title bar and grip. The painting helpers
// use the current interface without testing it, so they rely on the check in container_draw.
// Children are clipped through the shared scissor state, which is put back afterwards.
// update_label runs apart from drawing and leaves the shortened title and its measured size for
// the title bar to use.
constexpr float fade_per_ms = 0.0033333334f;
constexpr std::uint32_t segments_per_corner = 10;

// Draws a skin texture stretched over the rectangle with its own program.
void draw_skin(wixel_interface& ui, gl::texture& texture, float x, float y, float w, float h, int colorize_mode,
               float alpha, float brightness, bool flip = false)
{
    program_scope scope(ui);
    ui.enable_fragment_program(&texture);
    ui.set_colors_gl(colorize_mode, alpha, brightness, false);
    texture.draw(x, y, w, h, false, false, flip);
}

// The scale darkens only red, green and blue. The colour's own fourth component is ignored, and
// opacity comes from the alpha argument alone.
gl::vertex_c4f_v2f scaled_vertex(const rgba& c, double scale, double alpha, float x, float y)
{
    return {static_cast<float>(c[0] * scale), static_cast<float>(c[1] * scale), static_cast<float>(c[2] * scale),
            static_cast<float>(alpha), x, y};
}

// All four edges count as inside, so a point on the border shared by two neighbouring buttons hits
// both.
bool inside(const point& p, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

}  // namespace

bool container::init_buffers()
{
    // A filled rectangle uses four of these vertices. paint_background repeats this call if the
    // buffer holds fewer than four.
    return background_vertices_.init(5, GL_STREAM_DRAW);
}

void container::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // Data rendered before the update is dropped so that it is not shown again. A container
    // without a cache has nothing to drop.
    if (cached_ && render_cache_)
        render_cache_->delete_data();
}

void container::step_fade(std::uint64_t now_ms)
{
    // Converted before subtracting, because unsigned values would wrap to a huge number if the
    // change time lay after now. A negative result is caught by the clamps below.
    const auto elapsed =
        static_cast<float>(static_cast<double>(now_ms) - static_cast<double>(visibility_changed_time_));
    // Minimizing fades the body out just as hiding does. The fade follows from elapsed time, not
    // from a step per frame: 150 ms after the change it stands at about 0.5, and after about 300
    // ms it is complete.
    const bool shown = visibility() && !minimized_;
    const float before = fade_;
    if (shown && fade_ < 1.0f)
        fade_ = std::clamp(elapsed * fade_per_ms, 0.0f, 1.0f);
    else if (!shown && fade_ > 0.0f)
        fade_ = std::clamp(1.0f - elapsed * fade_per_ms, 0.0f, 1.0f);
    // Still fading, or just faded out: a closed pop-up goes in the next frame.
    // A fade-in's last step shows its end: nothing is left to draw after it.
    const bool fading = shown ? fade_ < 1.0f : fade_ > 0.0f;
    if (fading || (!shown && fade_ != before))
        if (wixel_interface* ui = wixel_interface::current())
            ui->request_frame();
}

void container::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group(label_.empty() ? std::string("container::on_draw()") : label_, 0);
    if (!visibility() && fade_ <= 0.0f)
        return;
    if (wixel_interface* ui = wixel_interface::current())
        step_fade(ui->platform().now_ms());
    // The title buttons are placed from the bar's right edge, so the bar must reach the
    // container's width before drawing starts.
    bar_size_.width = std::max(bar_size_.width, size().width);
    container_draw(origin, alpha);
}

void container::container_draw(const point& origin, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    const extent s = size();
    if (!ui || s.width < 1 || s.height < 1)
        return;
    // The smaller value wins and the two are not multiplied: a fade of 0.8 under an alpha of 0.5
    // draws at 0.5.
    const float a = std::min(fade_, alpha);
    // A minimized container that still has visibility keeps its title at the caller's alpha,
    // although fade_ has taken its body to zero.
    const float title_alpha = visibility() ? alpha : a;
    const bool front = ui->is_front(this);
    if (!minimized_) {
        if (bar_visible_ || draw_background_)
            paint_background(origin, a, front);
        draw_children(origin, a);
        if (menu_)
            menu_->draw(origin + menu_->position(), a);
        if (h_scroll_shown_)
            h_scroll_bar_->draw(origin + h_scroll_bar_->position(), a * 0.2f);
        if (v_scroll_shown_)
            v_scroll_bar_->draw(origin + v_scroll_bar_->position(), a * 0.2f);
    }
    // Only a front container without a parent gets a frame. It receives the plain alpha because
    // draw_frame applies fade_ itself.
    if (!parent_ && front)
        draw_frame(origin, alpha);
    if (bar_visible_)
        draw_title_bar(origin, a, title_alpha, front);
    if (visible_ && !minimized_ && resizable_)
        draw_resize_grip(origin, a);
}

void container::paint_background(const point& origin, float alpha, bool front)
{
    wixel_interface& ui = *wixel_interface::current();
    ui.set_colors_gl(colorize::vertex, 1.0f, 1.0f, false);
    rgba colour{0.1, 0.1, 0.1, 1.0};
    // A fixed colour is darkened to a tenth, so 0.5 becomes 0.05. With automatic colour, the front
    // container takes a tenth of the first visual colour and others keep the dark grey set above.
    if (!automatic_color_) {
        colour = colors_[0];
        for (int i = 0; i < 3; ++i)
            colour[i] *= 0.1;
    } else if (front) {
        colour = ui.get_visual_color_1();
        for (int i = 0; i < 3; ++i)
            colour[i] *= 0.1;
    }
    // Replaces whatever opacity the chosen colour carried, so only the fade and the interface's
    // transparency count.
    colour[3] = static_cast<double>(alpha) * ui.get_transparency();
    const extent s = size();
    // The background starts halfway down the title bar, at 12 for a bar 24 high. The bar is
    // painted later and covers the seam.
    const std::int32_t half_bar = bar_visible_ ? bar_size_.height / 2 : 0;
    if (skin_type_ == 207) {
        render_rounded_background({origin.x, origin.y + half_bar}, colour);
        return;
    }
    const auto left = static_cast<float>(origin.x);
    const auto right = static_cast<float>(origin.x + s.width);
    // Down to the bottom edge: a window hides all that lies under it.
    const auto top = static_cast<float>(origin.y + half_bar);
    const auto bottom = static_cast<float>(origin.y + s.height);
    if (background_vertices_.get_count() < 4)
        background_vertices_.init(5, GL_STREAM_DRAW);
    // Mapping can fail, and then the background is left out for this frame.
    gl::vertex_c4f_v2f* v = background_vertices_.map_buffer();
    if (!v)
        return;
    // Left pair, then right pair: a triangle strip needs this zigzag order to fill the rectangle.
    v[0] = scaled_vertex(colour, 1.0, colour[3], left, top);
    v[1] = scaled_vertex(colour, 1.0, colour[3], left, bottom);
    v[2] = scaled_vertex(colour, 1.0, colour[3], right, top);
    v[3] = scaled_vertex(colour, 1.0, colour[3], right, bottom);
    background_vertices_.unmap_buffer();
    background_vertices_.draw_arrays(GL_TRIANGLE_STRIP, 0, 4);
}

void container::draw_children(const point& origin, float alpha)
{
    wixel_interface& ui = *wixel_interface::current();
    gl::scissor_keeper* scissor = gl::scissor_keeper::instance();
    // A capture holds clipping off: every child is drawn.
    if (scissor->is_inhibited()) {
        container_post_draw(origin, alpha);
        return;
    }
    const extent s = size();
    // The clip area is inset by one pixel at most, however large the edge margin is.
    const std::int32_t m = std::min(edge_margin_, 1);
    const std::int32_t bar_h = bar_size().height;
    point top_left{origin.x + m, origin.y + bar_h + m};
    point bottom_right{origin.x + s.width - m, origin.y + s.height - m};
    // Shown scroll bars take their thickness plus two pixels off the area, so children do not run
    // beneath them.
    if (v_scroll_shown_)
        bottom_right.x -= v_scroll_bar_->width() + 2;
    if (h_scroll_shown_)
        bottom_right.y -= h_scroll_bar_->height() + 2;
    top_left = ui.to_window_pixels(top_left, alternate_mode_);
    bottom_right = ui.to_window_pixels(bottom_right, alternate_mode_);
    if (ui.applied_scale(alternate_mode_) != 1.0) {
        top_left = top_left + point{1, 1};
        bottom_right = bottom_right + point{1, 1};
    }
    // GL counts rows from the bottom.
    std::int32_t x0 = top_left.x;
    std::int32_t x1 = bottom_right.x;
    // The vertical axis is turned over, so the bottom edge gives the lower bound. In a window 600
    // high, rows 50 to 150 from the top become 450 to 550.
    std::int32_t y0 = ui.height() - bottom_right.y;
    std::int32_t y1 = ui.height() - top_left.y;

    gl::scissor_rect saved;
    bool saved_enabled = false;
    scissor->get(saved, saved_enabled);
    gl::scissor_rect bound{0, 0, ui.width(), ui.height()};
    // Normally the area is also cut by the clip already in force, which keeps nested containers
    // inside their parents. With draw_outside_ only the window limits it.
    if (saved_enabled && !draw_outside_)
        bound = saved;
    x0 = std::max(x0, bound.x);
    y0 = std::max(y0, bound.y);
    x1 = std::min(x1, bound.x + bound.width);
    y1 = std::min(y1, bound.y + bound.height);
    // If nothing of the area is left, the children are not drawn at all.
    if (x1 > x0 && y1 > y0) {
        scissor->set_rect(x0, y0, x1 - x0, y1 - y0);
        scissor->set_state(true);
        container_post_draw(origin, alpha);
    }
    // Restored even when the children were skipped, since whatever is drawn next relies on the
    // caller's clip.
    scissor->set_rect(saved.x, saved.y, saved.width, saved.height);
    scissor->set_state(saved_enabled);
}

void container::container_post_draw(const point& origin, float alpha)
{
    if (children_.empty())
        return;
    const extent s = size();
    // Without active clipping, children are tested against the container's own rectangle.
    point low{0, 0};
    point high{s.width, s.height};
    gl::scissor_rect rect;
    bool enabled = false;
    gl::scissor_keeper::instance()->get(rect, enabled);
    wixel_interface* ui = wixel_interface::current();
    if (ui && enabled && !gl::scissor_keeper::instance()->is_inhibited()) {
        // Turns the scissor rectangle back to top-down rows, then into this container's
        // coordinates, so that it can be compared with child positions. In a window 600 high, a
        // rectangle at 450 with height 100 spans 50 to 150.
        const point window_top_left{rect.x, ui->height() - (rect.y + rect.height)};
        const point window_bottom_right{rect.x + rect.width, ui->height() - rect.y};
        low = ui->from_window_pixels(window_top_left, alternate_mode_) - origin;
        high = ui->from_window_pixels(window_bottom_right, alternate_mode_) - origin;
    }
    for (item* child : children_) {
        if (!child->visible())
            continue;
        const point at = child->position() + child->get_display_offset();
        const extent cs = child->size();
        // Children wholly outside the bounds are skipped to save drawing. One that just touches an
        // edge is still drawn.
        if (at.x > high.x || at.y > high.y || at.x + cs.width < low.x || at.y + cs.height < low.y)
            continue;
        child->draw(origin + at, alpha);
    }
}

void container::draw_frame(const point& origin, float alpha)
{
    wixel_interface& ui = *wixel_interface::current();
    gl::engine* engine = gl::engine::instance();
    const extent s = size();
    ui.set_colors_gl(colorize::vertex_brightness, alpha, 1.0f, false);
    const rgba& c = ui.get_visual_color_1();
    engine->set_color(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 0.5f * fade_);
    const auto x = static_cast<float>(origin.x);
    const auto y = static_cast<float>(origin.y);
    const auto w = static_cast<float>(s.width);
    const auto h = static_cast<float>(s.height);
    engine->draw_rect(x, y, 1, h);
    // The horizontal lines leave out the end pixels that the vertical ones cover. The colour is
    // translucent, so overlapping corners would come out stronger.
    engine->draw_rect(x + 1, y + h - 1, w - 2, 1);
    engine->draw_rect(x + w - 1, y, 1, h);
    engine->draw_rect(x + 1, y, w - 2, 1);
    // The colour mode set for the lines is replaced here, so later drawing does not inherit it.
    ui.set_colors_gl(colorize::tint_keep_light, alpha, 1.0f, false);
}

void container::draw_title_bar(const point& origin, float alpha, float title_alpha, bool front)
{
    wixel_interface& ui = *wixel_interface::current();
    const extent s = size();
    const auto x = static_cast<float>(origin.x);
    const auto y = static_cast<float>(origin.y);
    const auto bar_w = static_cast<float>(bar_size_.width);
    const auto bar_h = static_cast<float>(bar_size_.height);
    // The front root container gets a flat base at 40 percent of the first visual colour, with a
    // gradient from the first to the second on top. Others use the skin's bar texture, if there is
    // one.
    if (front && !parent_) {
        ui.set_colors_gl(colorize::vertex_brightness, alpha, 1.0f, false);
        const rgba& tint = ui.get_visual_color_1();
        gl::engine::instance()->set_color(static_cast<float>(tint[0] * 0.4), static_cast<float>(tint[1] * 0.4),
                                          static_cast<float>(tint[2] * 0.4), title_alpha);
        gl::engine::instance()->draw_rect(x, y, bar_w, bar_h);
        const rgba& left = ui.get_visual_color_1();
        const rgba& right = ui.get_visual_color_2();
        const auto x_end = static_cast<float>(origin.x + s.width);
        // The top vertices use each colour's own opacity and the bottom ones do not, so the
        // gradient can also change in strength from top to bottom.
        const std::vector<gl::vertex_c4f_v2f> strip{
            scaled_vertex(left, 0.8, left[3] * alpha, x, y), scaled_vertex(left, 0.8, alpha, x, y + bar_h),
            scaled_vertex(right, 0.8, right[3] * alpha, x_end, y), scaled_vertex(right, 0.8, alpha, x_end, y + bar_h)};
        gl::engine::instance()->draw_vertices(strip, GL_TRIANGLE_STRIP);
    } else if (gl::texture* bar = ui.get_skin().get_texture(7, moving_ || front ? 3 : 1)) {
        draw_skin(ui, *bar, x, y, bar_w, bar_h, colorize::modulate, title_alpha, parent_ ? 0.55f : 0.485f);
    }

    const std::int32_t text_height = label_size_.height;
    std::int32_t offset = 5;
    // The icon is a square as high as the label text. With a text height of 14 it covers 5 to 19,
    // and the title starts at 24, leaving five pixels on both sides.
    if (title_icon_ && title_icon_->is_valid()) {
        draw_skin(ui, *title_icon_, x + 5, y + static_cast<float>(bar_size_.height - text_height) / 2,
                  static_cast<float>(text_height), static_cast<float>(text_height), colorize::texture, title_alpha,
                  1.0f);
        offset = text_height + 10;
    }
    if (!displayed_label_.empty()) {
        // The font layer's y is the bottom of the line: centred in the bar.
        const std::int32_t line = ui.metrics().line_height(font_);
        ui.draw_text(label_text_, x + static_cast<float>(offset),
                     y + static_cast<float>(bar_size_.height / 2 + line / 2), displayed_label_, title_alpha, font_);
    }
    draw_title_buttons(origin, title_alpha);
}

void container::draw_title_buttons(const point& origin, float title_alpha)
{
    wixel_interface& ui = *wixel_interface::current();
    struct button {
        bool shown;
        std::int32_t skin;
        std::int32_t state;
        bool pressed;
    };
    // Listed from the right edge inwards, so the order of the entries sets the order on screen.
    const button buttons[] = {
        {closable_, close_button_skin_, 1, close_pressed_},
        {maximizable_, 11, maximized_ ? 3 : 1, maximize_pressed_},
        {minimizable_, 10, minimized_ ? 3 : 1, minimize_pressed_},
        {help_button_, 229, 1, help_pressed_},
    };
    // Hit tests use coordinates relative to the container, while drawing adds origin.
    const point pointer = wixel_interface::state_access::pointer(ui).position - global_position();
    const std::int32_t hs_w = hotspot_size_.width;
    const std::int32_t hs_h = hotspot_size_.height;
    std::int32_t k = 0;
    for (const button& b : buttons) {
        if (!b.shown)
            continue;
        // Counts shown buttons only, so a hidden one leaves no gap. With a bar of 200 and hotspots
        // of 20, the first shown button starts at 180 and the next at 160.
        ++k;
        const std::int32_t left = bar_size_.width - k * hs_w;
        // Pressing and hovering add up: a pressed button under the pointer is drawn at 0.6.
        float brightness = b.pressed ? 0.8f : 1.0f;
        if (hover_ && inside(pointer, left, 0, left + hs_w, hs_h))
            brightness -= 0.2f;
        if (gl::texture* t = ui.get_skin().get_texture(b.skin, b.state))
            draw_skin(ui, *t, static_cast<float>(origin.x + left), static_cast<float>(origin.y),
                      static_cast<float>(hs_w), static_cast<float>(hs_h), colorize::texture, title_alpha, brightness);
    }
}

void container::draw_resize_grip(const point& origin, float alpha)
{
    wixel_interface& ui = *wixel_interface::current();
    gl::texture* grip = ui.get_skin().get_texture(41, hover_ ? 2 : 1);
    if (!grip)
        return;
    const extent s = size();
    const std::int32_t hs_w = hotspot_size_.width;
    const std::int32_t hs_h = hotspot_size_.height;
    // The grip is four pixels smaller than the hotspot, and the shift by two centres it there.
    // With width 200 and a hotspot of 20 it covers 182 to 198.
    const std::int32_t right_x = origin.x + s.width - hs_w + 2;
    const std::int32_t bottom_y = origin.y + s.height - hs_h + 2;
    point at{right_x, bottom_y};
    bool vertical_flip = false;
    bool flip = false;
    // One texture serves all corners by mirroring: 8 is bottom left, 2 top left, 4 top right, and
    // other values mean bottom right.
    switch (resize_corner_) {
    case 8: at = {origin.x, bottom_y}; flip = true; break;
    case 2: at = {origin.x, origin.y}; flip = true; vertical_flip = true; break;
    case 4: at = {right_x, origin.y}; vertical_flip = true; break;
    default: break;
    }
    float brightness = resizing_ ? 0.8f : 0.6f;
    const point pointer = wixel_interface::state_access::pointer(ui).position - global_position();
    if (hover_ && inside(pointer, s.width - hs_w + 2, s.height - hs_h + 2, s.width - 2, s.height - 2))
        brightness += 0.2f;
    // The vertical flip is stored in the skin's texture, not passed to draw, so the old value must
    // go back for other users of that texture.
    const bool saved_flip = grip->get_vertical_flip();
    grip->set_vertical_flip(vertical_flip);
    {
        program_scope scope(ui);
        ui.enable_fragment_program(grip);
        if (resizing_)
            ui.set_colors_gl({0.5372, 0.2313, 0.2313, 1.0}, colorize::modulate, alpha, brightness, false);
        else
            ui.set_colors_gl(colorize::texture, alpha, brightness, false);
        grip->draw(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(hs_w - 4),
                   static_cast<float>(hs_h - 4), false, false, flip);
    }
    grip->set_vertical_flip(saved_flip);
}

void container::render_rounded_background(const point& origin, const rgba& color)
{
    gl::engine* engine = gl::engine::instance();
    const extent s = size();
    const std::int32_t w = s.width;
    const std::int32_t h = s.height;
    // The corner radius is 15 percent of the width, rounded down: a width of 200 gives 30.
    const auto r = static_cast<std::int32_t>(std::trunc(w * 0.15));
    const auto ox = static_cast<float>(origin.x);
    const auto oy = static_cast<float>(origin.y);

    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // No fragment passes this test, and the failure action writes the reference value 1. The next
    // two rectangles therefore mark the stencil without touching the picture.
    glStencilFunc(GL_NEVER, 1, 0xff);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    // Set before the clear, because glClear obeys the stencil mask and would leave masked bits
    // standing.
    glStencilMask(0xff);
    glClear(GL_STENCIL_BUFFER_BIT);
    // Two overlapping bars form a cross that leaves out a square of side r at each corner.
    engine->draw_rect(ox + static_cast<float>(r), oy, static_cast<float>(w - 2 * r), static_cast<float>(h));
    engine->draw_rect(ox, oy + static_cast<float>(r), static_cast<float>(w), static_cast<float>(h - 2 * r));

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The mark is now read-only, and drawing is let through only where it equals 1.
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, 1, 0xff);
    // The corners take the same colour as the cross.
    gl::graphic_state_keeper colour(widget_look::colour_state);
    engine->set_color(static_cast<float>(color[0]), static_cast<float>(color[1]), static_cast<float>(color[2]),
                      static_cast<float>(color[3]));
    // The cross is coloured in a single pass. Drawing its two bars directly would blend their
    // overlap twice when the colour is translucent.
    engine->draw_rect(ox, oy, static_cast<float>(w), static_cast<float>(h));
    glDisable(GL_STENCIL_TEST);
    // With the mask left at 0, later stencil clears would have no effect.
    glStencilMask(0xff);
    // Below a width of 7 the radius is 0, the cross already covers the whole rectangle and no
    // corners remain.
    if (r <= 0)
        return;
    const std::int32_t x0 = origin.x;
    const std::int32_t y0 = origin.y;
    // Each quarter fan is centred one radius in from both edges and fills the square the cross
    // left out.
    engine->draw_fan(x0 + w - r, y0 + r, r, segments_per_corner, 0.0f, 90.0f);
    engine->draw_fan(x0 + r, y0 + r, r, segments_per_corner, 90.0f, 180.0f);
    engine->draw_fan(x0 + r, y0 + h - r, r, segments_per_corner, 180.0f, 270.0f);
    engine->draw_fan(x0 + w - r, y0 + h - r, r, segments_per_corner, 270.0f, 360.0f);
}

void container::update_label()
{
    wixel_interface* ui = wixel_interface::current();
    // Without a bar there is no title, and a stale text or size must not remain.
    if (!bar_visible_) {
        displayed_label_.clear();
        label_size_ = {};
        return;
    }
    // The full label is set first, so it stands if there is no interface or font to measure with.
    displayed_label_ = label_;
    label_size_ = measure_label(label_);
    if (!ui || !ui->metrics().has_font(font_))
        return;
    text_metrics& metrics = ui->metrics();
    std::int32_t available = size_.width;
    for (bool shown : {closable_, minimizable_, help_button_})
        if (shown)
            available -= hotspot_size_.width;
    // The icon's width is the label's height, so the label has to be measured before this.
    if (title_icon_ && title_icon_->is_valid())
        available -= 5 + label_size_.height;
    available -= 10;
    const std::int32_t dots = metrics.text_width("...", font_);
    // Without room for "..." even a fitting title is blanked.
    if (dots > available) {
        if (!label_.empty()) {
            displayed_label_.clear();
            // Only the width is cleared. The height stays because the title bar sizes the icon by
            // it.
            label_size_.width = 0;
        }
        return;
    }
    if (label_size_.width <= available)
        return;
    // Characters are dropped from the end until the rest fits together with the dots. With 100
    // available and dots 12 wide, the text is cut until it measures 88 or less, or is empty.
    while (!displayed_label_.empty() && metrics.text_width(displayed_label_, font_) + dots > available)
        text_encoding::remove_last_character(displayed_label_);
    displayed_label_ += "...";
    // Measured again so that the stored width matches the shortened text.
    label_size_.width = metrics.text_width(displayed_label_, font_);
}

}  // namespace kelo::wixel
