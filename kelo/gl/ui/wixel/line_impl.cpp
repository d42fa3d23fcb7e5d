// The line's geometry, its drags and its block of a layout file.
#include "kelo/gl/ui/wixel/line.h"

#include "kelo/gl/ui/wixel/layout_file.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

line::line(const std::string& name, std::int32_t id) : item(name, id)
{
    set_size(120, 8);
}

line::~line() = default;

// The corner order matters: as a strip the four make the triangles 0-1-2 and 1-2-3, which together
// fill the bar; corners listed around the outline would not.
std::array<gl::vertex_v2f, 7> line::geometry(const point& origin) const
{
    std::array<gl::vertex_v2f, 7> v{};
    const float x = static_cast<float>(origin.x);
    const float y = static_cast<float>(origin.y);
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    const float thickness = line_width_;
    if (vertical_) {
        const float x0 = x + (w - thickness) * 0.5f;
        v[0] = {x0, y};
        v[1] = {x0, y + h};
        v[2] = {x0 + thickness, y};
        v[3] = {x0 + thickness, y + h};
        return v;
    }
    // The bar is centred across the item: at the default height 8 and line width 1 it runs from y
    // + 3.5 to y + 4.5, with the grip at y + 6.5.
    const float y0 = y + (h - thickness) * 0.5f;
    v[0] = {x, y0};
    v[1] = {x, y0 + thickness};
    v[2] = {x + w, y0};
    v[3] = {x + w, y0 + thickness};
    // Integer halving keeps the offset whole: a width of 121 gives 60, so the grip points stand at
    // 56, 60 and 64.
    const float middle = x + static_cast<float>(width() / 2);
    const float grip_y = y0 + thickness + 2.0f;
    v[4] = {middle - 4.0f, grip_y};
    v[5] = {middle, grip_y};
    v[6] = {middle + 4.0f, grip_y};
    return v;
}

bool line::mouse_event(mouse_state& m)
{
    if (m.button != 0)
        return false;
    switch (m.state) {
    case mouse_state::pressed:
        if (manipulable_) {
            dragging_ = true;
            last_position_ = m.position;
        }
        // A line that is not manipulable takes the press too; it just starts no drag.
        return true;
    case mouse_state::double_click:
        if (manipulable_) {
            event e;
            e.type = type_code;
            e.id = id_;
            e.event_name = label_;
            e.event_type = 5;
            throw_event(e);
        }
        return true;
    case mouse_state::dragged:
        // Tests dragging_ rather than manipulable_, so a drag already begun goes on until release
        // even if the line stops being manipulable meanwhile.
        if (dragging_)
            drag_step(m.position);
        return true;
    case mouse_state::released:
        if (dragging_) {
            // Sent before the flag drops, so the movement since the last drag event counts and
            // is_dragging() still holds while the event is thrown.
            drag_step(m.position);
            dragging_ = false;
        }
        return true;
    default:
        return false;
    }
}

// Each step is relative to the previous one, not to the press: on a horizontal line, y going 100,
// 103, 101 sends b_data 3, then -2. A step without movement still throws an event, with zeros.
void line::drag_step(const point& p)
{
    const point delta = p - last_position_;
    last_position_ = p;
    event e;
    e.type = type_code;
    e.id = id_;
    e.event_name = label_;
    e.event_type = 8;
    // Only the axis the line moves along.
    e.a_data = vertical_ ? delta.x : 0;
    e.b_data = vertical_ ? 0 : delta.y;
    throw_event(e);
}

// show_grip_ is not written, so loading leaves it as it was.
void line::save(std::ostream& stream)
{
    stream << "<line>\n";
    stream << "<line_item> ";
    item::save(stream);
    stream << " </line_item> ";
    stream << "<vertical> " << vertical_ << " </vertical> ";
    stream << "<line_width> " << line_width_ << " </line_width> ";
    stream << "<manipulable> " << manipulable_ << " </manipulable> ";
    stream << "</line>\n";
}

void line::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<line>"))
        return;
    read_block(stream, "<line>", [&](const std::string& token) {
        if (token == "<line_item>") {
            item::load(stream);
            expect(stream, "</line_item>");
        } else if (token == "<vertical>") {
            read_value(stream, token, vertical_);
        } else if (token == "<line_width>") {
            read_value(stream, token, line_width_, range<float>{0.0f, static_cast<float>(max_pixels)});
        } else if (token == "<manipulable>") {
            read_value(stream, token, manipulable_);
        }
    });
}

}  // namespace kelo::wixel
