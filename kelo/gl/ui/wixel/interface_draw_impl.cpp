// The interface's GL half: start-up, fragment programs, colours, text, the
// view projection and the frame.
#include "kelo/font/font_manager.h"
#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/gl_vbo.h"
#include "kelo/gl/state_keeper.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/tooltip_widget.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

namespace parameter = gl::cg::wixel_parameter;

// GL graphic-state numbers of the keepers.
constexpr int blend_state = 2;
constexpr int blend_source_state = 22;
constexpr int blend_destination_state = 23;

// Programs that did not load are skipped, so callers can set parameters without checking first.
void set_if_valid(gl::cg::wixel_program_set& program, int id, float value)
{
    if (program.is_valid())
        program.set_parameter(id, value);
}

}  // namespace

void wixel_interface::preload(const std::string& skin_folder)
{
    skin_.preload(skin_folder);
    // Requests the same font as initialize() does; the result is not needed here.
    if (font_manager* fonts = font_manager::instance())
        fonts->get_font({font_manager::default_font_name, font_manager::default_font_size, 1.0f, false});
}

void wixel_interface::initialize(const std::string& skin_folder)
{
    skin_.init_textures(skin_folder);
    font_manager* fonts = font_manager::instance();
    if (fonts) {
        default_font_ = {font_manager::default_font_name, font_manager::default_font_size, 1.0f, false};
        fonts->get_font(default_font_);
    }
    // A repeated call keeps programs that are already loaded; the state of the 2D program decides
    // for both.
    if (!program_2d_.is_valid()) {
        program_rect_.load();
        program_2d_.load();
    }
    for (gl::cg::wixel_program_set* program : {&program_rect_, &program_2d_}) {
        // The programs get a global brightness of at least 1: 0.5 is sent as 1, while 1.5 goes
        // through unchanged.
        set_if_valid(*program, parameter::global_brightness, std::max(1.0f, global_brightness_));
        set_if_valid(*program, parameter::color_brightness, color_brightness_);
    }
    if (program_2d_.is_valid())
        program_2d_.set_parameter(parameter::tex_kernel, 0.0f, 0.0f, 0.0f);
    // Gives the colour calls a program to write to before the first enable; nothing is switched on
    // here, and fragment_mode_ stays as it was.
    current_program_ = &program_rect_;
    register_window_input();
    if (fonts) {
        // The manager is handed a pointer to this object, and the flag records that it was.
        fonts->set_program_switch(this);
        font_switch_registered_ = true;
    }
}

void wixel_interface::enable_fragment_program(const gl::texture* texture)
{
    if (!texture) {
        disable_fragment_program();
        return;
    }
    // Textures with unnormalized coordinates need the rectangle program, all others the 2D one.
    enable_fragment_program(texture->is_unnormalized() ? 1 : 2);
}

// Mode 1 is the rectangle program, 2 the 2D program, and 3 the same 2D program set up for distance
// fields. Changing the mode switches the old program off first, so an unknown mode or a program
// that did not load leaves mode 0 and no current program.
void wixel_interface::enable_fragment_program(int mode)
{
    if (mode != fragment_mode_)
        disable_fragment_program();
    gl::cg::wixel_program_set* program = nullptr;
    if (mode == 1)
        program = &program_rect_;
    else if (mode == 2 || mode == 3)
        program = &program_2d_;
    if (!program || !program->is_valid())
        return;
    // Both forms of set_colors_gl write the colorize parameter too, so colours have to be set
    // before mode 3 is enabled, or they would replace the distance-field setting.
    if (mode == 3) {
        program->set_parameter(parameter::colorize, static_cast<float>(gl::cg::colorize_mode::distance_field));
        program->set_parameter(parameter::sdf_filter_size, distance_field_filter_size_);
        program->set_parameter(parameter::sdf_premultiplied, distance_field_premultiplied_ ? 1.0f : 0.0f);
    }
    program->enable();
    current_program_ = program;
    fragment_mode_ = mode;
}

void wixel_interface::disable_fragment_program()
{
    if (fragment_mode_ == 1 && program_rect_.is_valid())
        program_rect_.disable();
    else if ((fragment_mode_ == 2 || fragment_mode_ == 3) && program_2d_.is_valid())
        program_2d_.disable();
    // With no current program, the set_colors_gl that takes a colour sets just the GL colour.
    fragment_mode_ = 0;
    current_program_ = nullptr;
}

void wixel_interface::set_colors_gl(int colorize, float alpha, float intensity, bool ignore_global_brightness)
{
    gl::engine::instance()->set_color(static_cast<float>(intensity * base_color_[0]),
                                      static_cast<float>(intensity * base_color_[1]),
                                      static_cast<float>(intensity * base_color_[2]),
                                      static_cast<float>(alpha * base_color_[3]));
    // Written to both programs, so the values still hold when the mode changes afterwards. The
    // form that takes a colour writes to the current program alone.
    for (gl::cg::wixel_program_set* program : {&program_rect_, &program_2d_}) {
        set_if_valid(*program, parameter::colorize, static_cast<float>(colorize));
        set_if_valid(*program, parameter::intensity, intensity);
        set_if_valid(*program, parameter::ignore_global_brightness, ignore_global_brightness ? 1.0f : 0.0f);
    }
}

void wixel_interface::set_colors_gl(const rgba& color, int colorize, float alpha, float intensity,
                                    bool ignore_global_brightness)
{
    gl::engine::instance()->set_color(
        static_cast<float>(intensity * color[0]), static_cast<float>(intensity * color[1]),
        static_cast<float>(intensity * color[2]), static_cast<float>(alpha * color[3]));
    if (!current_program_)
        return;
    set_if_valid(*current_program_, parameter::colorize, static_cast<float>(colorize));
    set_if_valid(*current_program_, parameter::intensity, intensity);
    set_if_valid(*current_program_, parameter::ignore_global_brightness, ignore_global_brightness ? 1.0f : 0.0f);
}

void wixel_interface::draw_text(font_text& prepared, float x, float y, const std::string& text, float alpha,
                                const font_desc& font)
{
    // The colour is set before either way of drawing below, as both draw with the current state.
    set_colors_gl(text_color_, gl::cg::colorize_mode::vertex_texture_alpha, alpha, 1.0f, false);
    font_manager* fonts = font_manager::instance();
    if (!fonts)
        return;
    // Unchanged text reuses the prepared glyphs at the new position; otherwise one call draws the
    // text and returns what is kept for the next frame.
    if (!prepared.empty() && prepared.get_text() == text) {
        fonts->draw_text(prepared, x, y);
        return;
    }
    // Alignment 6 leaves the position as given.
    prepared = fonts->draw_text(text, x, y, font, 6);
}

double wixel_interface::applied_scale(bool with_ui_scale) const
{
    if (with_ui_scale)
        return std::max(static_cast<double>(ui_scale_) * zoom_, 0.1);
    return zoom_;
}

// Does in numbers what set_view_projection() does with matrices: add the offsets, then scale about
// the screen centre. On an 800 pixel wide screen at scale 2 without offsets, x = 500 becomes (500
// - 400) * 2 + 400 = 600. The centre uses integer division, as the projection does.
point wixel_interface::to_window_pixels(const point& p, bool with_ui_scale) const
{
    const double s = applied_scale(with_ui_scale);
    const double ox = view_offset_.x + (with_ui_scale ? static_cast<double>(window_offset_.x) : 0.0);
    const double oy = view_offset_.y + (with_ui_scale ? static_cast<double>(window_offset_.y) : 0.0);
    const double cx = screen_width_ / 2;
    const double cy = screen_height_ / 2;
    return {to_coordinate((p.x + ox - cx) * s + cx), to_coordinate((p.y + oy - cy) * s + cy)};
}

// Undoes to_window_pixels() in reverse order: unscale about the centre, then take the offsets
// away. Fractions are cut off both ways, so a round trip can lose a pixel: on an 800 pixel wide
// screen at scale 0.5, x = 501 maps to 450, which comes back as 500.
point wixel_interface::from_window_pixels(const point& w, bool with_ui_scale) const
{
    const double s = applied_scale(with_ui_scale);
    const double ox = view_offset_.x + (with_ui_scale ? static_cast<double>(window_offset_.x) : 0.0);
    const double oy = view_offset_.y + (with_ui_scale ? static_cast<double>(window_offset_.y) : 0.0);
    const double cx = screen_width_ / 2;
    const double cy = screen_height_ / 2;
    return {to_coordinate(std::trunc((w.x - cx) / s + cx) - ox), to_coordinate(std::trunc((w.y - cy) / s + cy) - oy)};
}

// Pushes one projection and one modelview matrix, so each call needs its own engine pop_ortho(),
// as draw() does. GL applies the last transform to a vertex first, so the code reads backwards:
// offsets, centre to the origin, zoom, UI scale, and back.
void wixel_interface::set_view_projection(std::int32_t width, std::int32_t height, bool with_ui_scale)
{
    const auto half_w = static_cast<float>(width / 2);
    const auto half_h = static_cast<float>(height / 2);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top and bottom are swapped so that y grows downwards, as in UI coordinates.
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glTranslatef(half_w, half_h, 0.0f);
    if (with_ui_scale)
        glScalef(ui_scale_, ui_scale_, 1.0f);
    glScalef(zoom_, zoom_, 1.0f);
    glTranslatef(-half_w, -half_h, 0.0f);
    glTranslatef(static_cast<float>(view_offset_.x), static_cast<float>(view_offset_.y), 0.0f);
    if (with_ui_scale)
        glTranslatef(static_cast<float>(window_offset_.x), static_cast<float>(window_offset_.y), 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Delivers pending events first, then paints from back to front: top containers, pop-ups, the
// modal pop-up, the tooltip, the drag icon and last the editors shown without UI scale. Later
// layers cover earlier ones, so the order of the calls is the stacking order.
void wixel_interface::draw()
{
    ++frame_counter_;
    // Events left by the last delivery's limit, or posted outside any input
    // handler, go out now.
    throw_all_events();
    // What the events and the closed pop-ups changed under a still pointer
    // is lit in this frame already.
    refresh_hover_in_place();
    // This frame shows what was asked for; what still moves asks again as it draws.
    frame_due_ms_ = no_frame_due;
    if (drawing_suspended_)
        return;

    // Taken after the suspension check: a suspended frame touches no GL.
    gl::graphic_state_keeper colour(widget_look::colour_state);
    glDisable(GL_LIGHTING);
    // GL is told when the wish changes, and on the first frame in either case, since the context's
    // own setting is not known then.
    if (multisampling_wanted_ && (!multisampling_applied_ || first_frame_))
        glEnable(GL_MULTISAMPLE);
    else if (!multisampling_wanted_ && (multisampling_applied_ || first_frame_))
        glDisable(GL_MULTISAMPLE);
    multisampling_applied_ = multisampling_wanted_;

    gl::graphic_state_keeper depth(widget_look::depth_state);
    gl::engine* engine = gl::engine::instance();
    engine->set_depth_test(false);
    gl::graphic_state_keeper blend(blend_state);
    engine->set_blend(true);
    gl::graphic_state_keeper blend_source(blend_source_state);
    gl::graphic_state_keeper blend_destination(blend_destination_state);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (fragment_mode_ != 2)
        disable_fragment_program();
    enable_fragment_program(2);
    set_colors_gl(gl::cg::colorize_mode::modulate, 1.0f, 1.0f, false);

    // The fade darkens just the containers and pop-ups drawn next. With a brightness of 2 and a
    // fade of 0.25, they are drawn with 1.5.
    const float brightness = global_brightness_;
    if (step_dim_fade()) {
        global_brightness_ = (1.0f - dim_fade_) * brightness;
        if (current_program_)
            set_if_valid(*current_program_, parameter::global_brightness, std::max(1.0f, global_brightness_));
    }

    gl::gl_vbo::update();
    set_view_projection(screen_width_, screen_height_, true);
    const container_painter paint = [](container& c) { c.draw(c.position(), 1.0f); };
    draw_top_containers(paint);
    draw_popups(paint);

    // Put back before the modal pop-up, so that it and all later layers keep their full
    // brightness.
    global_brightness_ = brightness;
    if (current_program_)
        set_if_valid(*current_program_, parameter::global_brightness, std::max(1.0f, global_brightness_));

    draw_modal_popup(paint);
    // In alternate mode the active pop-up belongs to the scaled view and is painted here;
    // otherwise it waits for the unscaled projection further down.
    if (active_popup_ && active_popup_->is_alternate_mode())
        paint(*active_popup_);

    update_tooltip();
    if (tooltip_widget_)
        paint(*tooltip_widget_);

    if (drag_in_progress_) {
        // The skin state shows whether the target would take the drop.
        const int state = drop_allowed_ ? 3 : 1;
        if (gl::texture* icon = skin_.get_texture(drag_.drag_icon, state)) {
            // A skin texture may hold several tiles, so the tile's size goes first and the whole
            // texture's size is the fallback.
            const extent size =
                get_skin_tile_size(drag_.drag_icon, state).value_or(extent{icon->width(), icon->height()});
            // The icon may need the other program, so the mode used until now is remembered and
            // enabled again after the draw.
            const int saved_mode = fragment_mode_;
            enable_fragment_program(icon);
            set_colors_gl(gl::cg::colorize_mode::texture, 1.0f, 1.0f, false);
            // Placed left of the pointer with a gap of 4 pixels: at pointer x = 200 an icon 32
            // wide covers 164 to 196.
            icon->draw(static_cast<float>(pointer_.position.x - size.width - 4),
                       static_cast<float>(pointer_.position.y), static_cast<float>(size.width),
                       static_cast<float>(size.height));
            enable_fragment_program(saved_mode);
        }
    }

    if (active_popup_ || displaced_editor_) {
        // The scaled projection is popped before the unscaled one is pushed, so exactly one is
        // left for the final pop whether or not this block runs.
        engine->pop_ortho();
        set_view_projection(screen_width_, screen_height_, false);
        // The displaced editor is painted first, so that the active pop-up covers it where they
        // overlap. Either pointer may be null.
        for (container* shown : {displaced_editor_, active_popup_})
            if (shown && !shown->is_alternate_mode())
                paint(*shown);
    }

    disable_fragment_program();
    engine->pop_ortho();
    gl::gl_assert("kelo/gl/ui/wixel/wixel_interface_impl", __LINE__);
    // A suspended frame returns before this point, so the first frame really drawn still sets
    // multisampling.
    first_frame_ = false;
}

}  // namespace kelo::wixel
