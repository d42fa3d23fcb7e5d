// The time-code slider: value, time code, input, events, layout block, editor and drawing.
#include "kelo/gl/ui/wixel/slider_ltc.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/shortcut.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

using widget_look::stream_draw;
using widget_look::triangle_strip;

// One drag at a time: shared by every time-code slider.
struct ltc_drag_state {
    // Left edge of the slider and the height of the press; release() adds the handle's offset to
    // it.
    point anchor;
    // True after the first drag step, so that release() only moves the pointer when there was a
    // drag.
    bool moved = false;
};
ltc_drag_state ltc_drag_;

// Frames as a whole count; what is not a number counts as none.
std::int64_t whole_frames(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -9.0e15, 9.0e15));
}

}  // namespace

slider_ltc::slider_ltc(std::string name, std::int32_t id, double value, double min, double max)
    : item(name, id), value_at_press_(value), value_(value), min_value_(min), max_value_(max)
{
    // The negated test also catches not-a-number, which fails every comparison. The maximum is
    // checked second because it depends on the corrected minimum: limits of 10 and 5 become 10 and
    // 10. The value itself is not clamped.
    if (!(min_value_ >= 0.0))
        min_value_ = 0.0;
    if (!(max_value_ >= min_value_))
        max_value_ = min_value_;
    update_value_text();
    skin_type_ = 15;
    size_ = {120, 20};
}

slider_ltc::~slider_ltc() = default;

// Both time_ and value_text_ are derived from value_ here, so code that changes value_ has to call
// this. A drag can leave a fraction in value_; the time code counts whole frames only.
void slider_ltc::update_value_text()
{
    time_.set_total_frames(whole_frames(value_));
    value_text_ = time_.to_string();
}

// Sends the value as a double, fraction included. The final flag becomes need_remote_update, true
// for a release or a finished edit and false for a drag step.
void slider_ltc::throw_value_changed(bool final, bool first)
{
    event e(type_code, id_, value_);
    e.event_type = 12;
    e.string_id = string_id_;
    e.need_remote_update = final;
    e.b_value = first;
    throw_event(std::move(e));
}

bool slider_ltc::key_event(std::int32_t key, const std::int32_t& key_state)
{
    if (item::key_event(key, key_state))
        return true;
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state keys = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    // A second F2 while the editor is open does no harm, since open_value_editor() tests for that
    // itself. The key is still reported as not handled.
    if (key_state == 1 && key == shortcut_keys::f2_key_code && !keys.ctrl && !keys.alt && !keys.shift && editable_)
        open_value_editor();
    return false;
}

bool slider_ltc::mouse_event(mouse_state& state)
{
    if (state.button != 0)
        return false;
    wixel_interface* ui = wixel_interface::current();
    bool result = false;
    switch (state.state) {
    case mouse_state::pressed:
        // The pointer is hidden for the length of the press and shown again by release().
        if (ui)
            ui->platform().hide_cursor();
        ltc_drag_.anchor = {state.position.x - state.local_position.x, state.position.y};
        value_at_press_ = value_;
        ltc_drag_.moved = false;
        pressed_ = true;
        result = true;
        break;
    case mouse_state::double_click:
        if (editable_) {
            open_value_editor();
            // With both flags cleared, later drag events are ignored and the next release leaves
            // the pointer where it is.
            ltc_drag_.moved = false;
            pressed_ = false;
            result = true;
        }
        break;
    case mouse_state::dragged:
        if (pressed_) {
            // Only sideways movement counts. drag() returns the pointer to this position, so an
            // equal x brings nothing new and sends no event.
            if (state.position.x == state.down_position.x)
                return true;
            result = drag(state);
        }
        break;
    case mouse_state::released: result = release(); break;
    default: break;
    }
    // drag() writes value_ directly; the time code catches up here.
    update_value_text();
    return result;
}

// Turns the distance from the pressed position into frames: for 0 to 2400 on a width of 120, 3
// pixels give 60 frames, or 6 with Shift.
bool slider_ltc::drag(const mouse_state& state)
{
    const double dx = state.position.x - state.down_position.x;
    const double range = max_value_ - min_value_;
    const double step = state.shift ? 0.1 / size_.width * (range * dx) : range * dx / size_.width;
    // A width of 0 gives an infinite or undefined step, which is skipped. The upper bound goes
    // through std::max because load() can set limits the constructor's checks have not seen, and
    // std::clamp needs them in order.
    if (std::isfinite(step))
        value_ = std::clamp(value_ + step, min_value_, std::max(min_value_, max_value_));
    throw_value_changed(false, !ltc_drag_.moved);
    // The next event is measured from the pressed position again, so the pointer has to return
    // there or the same distance would be counted twice.
    if (wixel_interface* ui = wixel_interface::current())
        ui->force_cursor_position(ui->world_to_screen(state.down_position));
    ltc_drag_.moved = true;
    return true;
}

bool slider_ltc::release()
{
    wixel_interface* ui = wixel_interface::current();
    if (ltc_drag_.moved && ui) {
        point anchor = ltc_drag_.anchor;
        // Puts the pointer where the value now lies: 600 in 0 to 2400 on a width of 120 is 30
        // pixels from the left edge.
        anchor.x += slider_handle_offset(value_, min_value_, max_value_, size_.width);
        ui->force_cursor_position(ui->world_to_screen(anchor));
    }
    if (ui)
        ui->platform().show_cursor();
    // Sent after a plain click as well, with the value unchanged.
    throw_value_changed(true, false);
    value_at_press_ = value_;
    ltc_drag_.moved = false;
    pressed_ = false;
    return true;
}

// Accepts a value sent for this id and refreshes the time code. No event is thrown in return, so a
// change coming in is not sent back out, and the value is not clamped.
void slider_ltc::process_event(const event& e)
{
    if (e.id != id_ || e.event_type != 12)
        return;
    if (std::isnan(e.d_value) || std::isnan(value_) || e.d_value == value_)
        return;
    value_ = e.d_value;
    update_value_text();
}

// Writes the frame count but not the time code, which load() derives again from the value. The
// tags have to match those compared there.
void slider_ltc::save(std::ostream& stream)
{
    using layout_file::write_value;
    stream << "<slider_ltc>\n";
    stream << "<slider_ltc_item> ";
    item::save(stream);
    stream << " </slider_ltc_item> ";
    write_value(stream, "<value>", value_);
    write_value(stream, "<min_value>", min_value_);
    write_value(stream, "<max_value>", max_value_);
    write_value(stream, "<show_value>", show_value_);
    write_value(stream, "<editable>", editable_);
    stream << "</slider_ltc>\n";
}

void slider_ltc::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<slider_ltc>"))
        return;
    read_block(stream, "<slider_ltc>", [&](const std::string& token) {
        if (token == "<slider_ltc_item>") {
            item::load(stream);
            expect(stream, "</slider_ltc_item>");
        } else if (token == "<value>") {
            read_value(stream, token, value_, magnitudes);
        } else if (token == "<min_value>") {
            read_value(stream, token, min_value_, magnitudes);
        } else if (token == "<max_value>") {
            read_value(stream, token, max_value_, magnitudes);
        } else if (token == "<show_value>") {
            read_value(stream, token, show_value_);
        } else if (token == "<editable>") {
            read_value(stream, token, editable_);
        }
    });
    // Brings the time code in line with the loaded value once the whole block has been read.
    update_value_text();
}

void slider_ltc::open_value_editor()
{
    // One editor at a time: opening another would replace a pop-up that is still in use.
    if (edit_enable_ || value_editor_w_.is_open())
        return;
    edit_enable_ = true;
    slider_value_editor::settings how;
    // The time code is current here because update_value_text() sets time_ along with the value.
    how.start_text = time_.to_string();
    how.text_mode = 6;
    how.font = font_desc{"default_font", font_.size, 1.0f, false};
    how.min_width = size_.width;
    const point p = global_position();
    const std::int32_t h = size_.height;
    const auto place = [p, h](const extent& l) { return point{p.x, p.y + h / 2 - l.height / 2}; };
    // Lets the callback find out whether the slider still exists before it uses the captured
    // pointer.
    std::weak_ptr<const void> alive = lifetime();
    value_editor_w_.open(*this, how, place, [this, alive](event& e) {
        if (!alive.expired())
            on_value_editor_event(e);
    });
    // The finished edit is compared with this value to report whether it changed anything.
    value_at_press_ = value_;
}

void slider_ltc::on_value_editor_event(const event& e)
{
    if (e.event_type == 23) {
        // A finished text still waiting when the editing ends is committed as if its own event had
        // arrived. That call closes the editor too, hence the return.
        if (const auto text = value_editor_w_.finished_text()) {
            event commit;
            commit.event_type = 7;
            commit.s_value = *text;
            on_value_editor_event(commit);
            return;
        }
        value_editor_w_.close(*this);
        edit_enable_ = false;
        return;
    }
    if (e.event_type != 7)
        return;
    // Compared before the editor is closed, because the text it started with is held by the
    // editor.
    const bool unchanged = e.s_value == value_editor_w_.start_text();
    value_editor_w_.close(*this);
    // The text it opened with (Escape restores it) keeps the exact value.
    if (!unchanged) {
        // Parsing works on a copy, so time_ itself changes only through update_value_text(),
        // together with value_text_.
        kelo::time t = time_;
        parse_time_code(e.s_value, t);
        const double v = static_cast<double>(t.get_total_frames());
        // A typed time code gives a whole number of frames and is not clamped to the limits.
        if (v != value_) {
            value_ = v;
            update_value_text();
        }
    }
    // Goes out even when the text was left alone; the second argument then is false.
    throw_value_changed(true, value_ != value_at_press_);
    value_at_press_ = value_;
    edit_enable_ = false;
}

bool slider_ltc::init_buffers()
{
    // Three rectangles of four vertices each, written anew by internal_update().
    return vertices_.init(12, stream_draw);
}

void slider_ltc::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    // The buffer is too small to write to if it was not set up; on_draw() checks the same number.
    if (vertices_.get_count() < 12)
        return;
    gl::vertex_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    widget_look::write_rectangle(v, origin.x, origin.y, w, h);
    widget_look::write_rectangle(v + 4, origin.x, origin.y, w, h, 1);
    // The fill is inset by a pixel on each side: a width of 120 leaves a track of 118, and a
    // quarter of the range fills 29 of it.
    const std::int32_t n = slider_fill_length(value_, min_value_, max_value_, w - 2);
    widget_look::write_rectangle(v + 8, origin.x + 1, origin.y + 1, n, h - 2);
    vertices_.unmap_buffer();
}

void slider_ltc::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("slider_ltc::on_draw()", 0);
    wixel_interface* ui = wixel_interface::current();
    if (!ui || vertices_.get_count() < 12)
        return;
    ui->set_colors_gl(black, 4, alpha, 1.0f, false);
    vertices_.draw_arrays(triangle_strip, 0, 4);
    // From 0.35 idle to 0.55 hovered and pressed, with the fill 0.2 brighter. The black background
    // does not react.
    const float b = (hover_ ? 0.45f : 0.35f) + (pressed_ ? 0.1f : 0.0f);
    ui->set_colors_gl(white, 4, alpha, b, false);
    vertices_.draw_arrays(triangle_strip, 4, 4);
    ui->set_colors_gl(4, alpha, b + 0.2f, false);
    vertices_.draw_arrays(triangle_strip, 8, 4);
    // An empty text while editing, so the time code does not show behind the pop-up.
    const std::string text = edit_enable_ ? std::string() : value_text_;
    const std::int32_t tw = ui->metrics().text_width(text, font_);
    const std::int32_t lh = ui->metrics().line_height(font_);
    // The interface's text colour is shared, so it is restored after a colour of this slider's own
    // has been used.
    const rgba saved = ui->get_text_color();
    if (!automatic_text_color_)
        ui->set_text_color(text_color_);
    ui->draw_text(label_text_, static_cast<float>(origin.x + size_.width / 2 - tw / 2),
                  static_cast<float>(origin.y + size_.height / 2 + lh / 2), text, alpha, font_);
    ui->set_text_color(saved);
}

}  // namespace kelo::wixel
