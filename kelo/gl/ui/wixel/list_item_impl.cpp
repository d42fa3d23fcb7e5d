/*
 * Gives a list entry its colours, events, drawing and stored form, and leaves the choice of
 * selected rows to the list. Mouse presses are inspected for the extra icon and then passed on,
 * and the list answers by setting the value that picks the background. Drawing has two steps that
 * share one vertex buffer: update_row_vertices fills it, and draw_row draws from it. Both return
 * false for a look they do not handle. Events read the row index when they are thrown, so the list
 * has to keep it current.
 */
#include "kelo/gl/ui/wixel/list_item.h"

#include "kelo/gl/cg/wixel_program.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/ui/wixel/event_kind.h"
#include "kelo/gl/ui/wixel/skin_draw.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

namespace kelo::wixel {

namespace {

constexpr std::int32_t check_mark_row = 113;

bool is_row_look(std::int32_t skin_type)
{
    return skin_type == 123 || skin_type == 46 || skin_type == 57;
}

}  // namespace

rgba row_state_color(bool selected, std::int32_t row_index)
{
    if (selected)
        return widget_look::selection_red;
    // In C++ -1 % 2 is -1, not 0, which is why an entry without a row gets the odd colour.
    return row_index % 2 == 0 ? widget_look::even_row : widget_look::odd_row;
}

list_item::list_item(const std::string& name, std::int32_t custom_id)
    : toggle(name, invalid_id, false), custom_id_(custom_id)
{
    text_alignment_ = {1, 0};
    action_on_mouse_down_ = true;
    forward_mouse_events_ = true;
    set_look(123);
}

list_item::~list_item() = default;

rgba list_item::get_background_color() const
{
    if (automatic_color_)
        return get_state_color();
    const rgba& own = colors_[value_ ? 1 : 0];
    if (value_ && own[3] <= 0.0)
        return widget_look::selection_red;
    return own;
}

void list_item::set_column_texts(std::vector<std::string> texts)
{
    column_texts_ = std::move(texts);
    // The colours are held per column of the old texts, so they go with them. Columns fall back to
    // the entry's own colours until set_column_cell is called again.
    column_colors_.clear();
}

void list_item::set_column_cell(std::size_t column, const std::string& text, const rgba& color)
{
    if (column >= column_texts_.size())
        return;
    column_texts_[column] = text;
    // The colour table is made at the first coloured cell, with one slot per text, so the index
    // checked against the texts is valid for it too. Entries without cell colours carry no table.
    if (column_colors_.empty())
        column_colors_.assign(column_texts_.size(), rgba{0.0, 0.0, 0.0, std::numeric_limits<double>::quiet_NaN()});
    column_colors_[column] = color;
}

// Returns a reference into the entry, so it must not be kept across a call that changes the
// colours. A column's own colour serves for both values of which; only the fallback tells them
// apart.
const rgba& list_item::get_column_color(std::size_t column, std::size_t which) const
{
    if (column < column_colors_.size() && !std::isnan(column_colors_[column][3]))
        return column_colors_[column];
    return colors_[which > 0 ? 1 : 0];
}

void list_item::set_label(const std::string& text)
{
    item::set_label(text);
    if (use_label_as_tooltip_)
        set_tooltip(text);
}

void list_item::set_size(std::int32_t w, std::int32_t h)
{
    // Calls item directly and so passes over any sizing done by toggle.
    item::set_size(w, h);
}

std::string list_item::tooltip() const
{
    return tooltip_;
}

void list_item::select()
{
    // The list owns the selection.
}

event list_item::row_event(std::int32_t kind) const
{
    // The row index goes out as the id and changes when rows move. The custom id stays with the
    // entry, so it is the one to recognise an entry by.
    event e;
    e.type = type_code;
    e.event_type = kind;
    e.id = row_index_;
    e.string_id = string_id_;
    e.caller_id = custom_id_;
    e.caller_string_id = string_id_;
    return e;
}

void list_item::throw_value_event()
{
    event e = row_event(event_kind::value_changed);
    e.b_value = value_;
    throw_event(std::move(e));
}

void list_item::throw_label_event()
{
    event e = row_event(event_kind::text_changed);
    e.s_value = label_;
    e.s_data = previous_label_;
    throw_event(std::move(e));
}

void list_item::throw_extra_icon_event()
{
    throw_event(row_event(event_kind::activation));
}

bool list_item::mouse_event(mouse_state& m)
{
    // Only button 0 is handled here. Presses of the others are left to the list, which gives them
    // meanings of their own.
    if (m.button != 0)
        return false;
    switch (m.state) {
    case mouse_state::pressed:
        clear_extra_icon_press();
        pressed_ = false;
        if (in_extra_icon(m.local_position))
            extra_icon_pressed_inside_ = extra_icon_press_in_progress_ = true;
        // The list selects the row: the press goes on to it.
        return false;
    case mouse_state::double_click:
        clear_extra_icon_press();
        pressed_ = false;
        // The extra icon takes precedence: a double click on it counts as a press of the icon and
        // does not open the label editor.
        if (in_extra_icon(m.local_position))
            extra_icon_pressed_inside_ = extra_icon_press_in_progress_ = true;
        if (!extra_icon_press_in_progress_ && editable_)
            open_label_editor();
        return true;
    case mouse_state::released:
        // The icon acts only if the press began on it and the release is on it too. The event goes
        // out before the press state is cleared.
        if (extra_icon_press_in_progress_ && in_extra_icon(m.local_position))
            throw_extra_icon_event();
        clear_extra_icon_press();
        pressed_ = false;
        return true;
    case mouse_state::dragged:
        // Leaving the icon changes only the inside flag. The press stays in progress, so coming
        // back and releasing there still activates it.
        if (extra_icon_press_in_progress_)
            extra_icon_pressed_inside_ = in_extra_icon(m.local_position);
        return true;
    default:
        return false;
    }
}

bool list_item::update_row_vertices(const point& o, float alpha)
{
    if (!is_row_look(skin_type_))
        return false;
    // The buffer needs two rectangles of four vertices, the background first and the overlay
    // second. If it is too small or cannot be mapped, the answer is still true, since the look is
    // handled here even when nothing is written.
    if (vertices_.get_count() < 8)
        return true;
    gl::vertex_c4f_v2f* v = vertices_.map_buffer();
    if (!v)
        return true;
    // Look 123 leaves a border of one pixel: a row of 100 by 20 gets a background of 98 by 18,
    // placed one pixel in. The overlay covers the full size.
    const std::int32_t inset = skin_type_ == 123 ? 1 : 0;
    const rgba c = get_background_color();
    widget_look::write_rectangle(v, o.x + inset, o.y + inset, size_.width - 2 * inset, size_.height - 2 * inset,
                                 rgba{c[0], c[1], c[2], c[3] * alpha});
    // Without an overlay the last four vertices keep their old contents, so draw_row has to decide
    // for itself whether to draw them.
    if (const auto a = widget_look::overlay_alpha({hover_, pressed_, has_focus_, drop_highlight_}, true, alpha))
        widget_look::write_rectangle(v + 4, o.x, o.y, size_.width, size_.height, rgba{1.0, 1.0, 1.0, *a});
    vertices_.unmap_buffer();
    return true;
}

bool list_item::draw_row(const point& o, float alpha)
{
    wixel_interface* ui = wixel_interface::current();
    namespace mode = gl::cg::colorize_mode;
    if (is_row_look(skin_type_)) {
        if (!ui || vertices_.get_count() < 8)
            return true;
        // The two modes treat the vertex colours differently, so this test has to agree with the
        // one in get_background_color, which chose the colours in the buffer.
        if (automatic_color_)
            ui->set_colors_gl(get_state_color(), mode::vertex, alpha, 1.0f, false);
        else
            ui->set_colors_gl(get_background_color(), mode::vertex_brightness, alpha, 1.0f, false);
        vertices_.draw_arrays(widget_look::triangle_strip, 0, 4);
        // Drawn second so that it lies over the background. The drop highlight is tested
        // separately for look 57.
        if (overlay_shown() || (skin_type_ == 57 && drop_highlight_)) {
            ui->set_colors_gl(white, mode::vertex, 1.0f, 1.0f, false);
            vertices_.draw_arrays(widget_look::triangle_strip, 4, 4);
        }
        return true;
    }
    if (skin_type_ != check_mark_row)
        return false;
    if (!ui)
        return true;
    const float h = static_cast<float>(size_.height);
    // The mark is a square with the row's height as its side: an entry of 200 by 20 gets one of 20
    // by 20 at its left edge.
    draw_skin_texture(*ui, ui->get_skin().get_texture(check_mark_row, value_ ? 3 : 1), static_cast<float>(o.x),
                      static_cast<float>(o.y), h, h, [&] {
                          if (!automatic_color_) {
                              ui->set_colors_gl(colors_[pressed_ ? 1 : 0], mode::tint_keep_light, alpha, alpha, false);
                          } else if (!value_) {
                              ui->set_colors_gl(mode::texture, alpha, 1.0f, false);
                          } else {
                              ui->set_colors_gl(mode::tint_keep_light, alpha, 1.0f, false);
                              glColor4f(1.0f, 1.0f, 1.0f, alpha);
                          }
                      });
    return true;
}

void list_item::save(std::ostream& stream)
{
    // These tags have to match the ones load looks for. Row index, level and collapsed state are
    // not written by this method.
    stream << "<list_item>\n";
    stream << "<list_item_toggle>\n";
    toggle::save(stream);
    stream << "\n</list_item_toggle>\n";
    stream << "<custom_id>\n" << custom_id_ << "\n</custom_id>\n";
    stream << "</list_item>\n";
}

void list_item::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<list_item>"))
        return;
    read_block(stream, "<list_item>", [&](const std::string& token) {
        if (token == "<list_item_toggle>") {
            // The opening tag has been read by now. toggle::load takes the content, and the
            // closing tag has to be consumed before the next token is read.
            toggle::load(stream);
            expect(stream, "</list_item_toggle>");
        } else if (token == "<custom_id>") {
            read_value(stream, token, custom_id_);
        }
    });
}

}  // namespace kelo::wixel
