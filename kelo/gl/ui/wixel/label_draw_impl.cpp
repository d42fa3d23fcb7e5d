// Drawing a label: frames, search field, edit box, marker and selection.
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kelo::wixel {

namespace {

constexpr std::uint32_t stream_draw = 0x88E0;  // GL_STREAM_DRAW
constexpr std::uint32_t triangle_strip = 5;
constexpr rgba edit_box_white{1.0, 1.0, 1.0, 1.0};
constexpr rgba search_frame_hover{0.55, 0.55, 0.55, 1.0};
constexpr rgba search_frame{0.4, 0.4, 0.4, 1.0};
constexpr rgba dark_background{0.1176, 0.1176, 0.1176, 1.0};

void write_rectangle(gl::vertex_v2f* v, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    const auto f = [](std::int32_t value) { return static_cast<float>(value); };
    v[0] = {f(x), f(y)};
    v[1] = {f(x), f(y + h)};
    v[2] = {f(x + w), f(y)};
    v[3] = {f(x + w), f(y + h)};
}

// The colour with its brightness, the alpha scaled by the draw alpha.
void set_color(const rgba& c, double brightness, float alpha)
{
    glColor4f(static_cast<float>(c[0] * brightness), static_cast<float>(c[1] * brightness),
              static_cast<float>(c[2] * brightness), static_cast<float>(c[3]) * alpha);
}

rgba frame_color(std::int32_t skin_type)
{
    switch (skin_type) {
    case 16:
        return {0.9, 0.0, 0.0, 1.0};
    case 18:
        return {0.89, 0.65, 0.0, 1.0};
    default:
        return black;
    }
}

// Scissoring is off while the edit box draws, and comes back as it was.
class scissor_off {
public:
    scissor_off() : was_on_(glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) { glDisable(GL_SCISSOR_TEST); }
    ~scissor_off()
    {
        if (was_on_)
            glEnable(GL_SCISSOR_TEST);
    }
    scissor_off(const scissor_off&) = delete;
    scissor_off& operator=(const scissor_off&) = delete;

private:
    bool was_on_;
};

void draw_box(const text_box& box)
{
    gl::gl_vertex_array<gl::vertex_v2f> quad;
    quad.init(4, stream_draw);
    if (gl::vertex_v2f* v = quad.map_buffer()) {
        write_rectangle(v, box.x, box.y, box.width, box.height);
        quad.unmap_buffer();
        quad.draw_arrays(triangle_strip, 0, 4);
    }
}

}  // namespace

bool label::init_buffers()
{
    return vertices_.init(8, stream_draw);
}

void label::internal_update(const point& origin, float alpha)
{
    item::internal_update(origin, alpha);
    const bool frame = skin_type_ == search_field_skin ||
                       (!(editable_ && edit_enable_) && (skin_type_ == 15 || skin_type_ == 16 || skin_type_ == 18));
    const bool edit_box = !frame && editable_ && edit_enable_;
    if ((!frame && !edit_box) || vertices_.get_count() < 8)
        return;
    gl::vertex_v2f* v = vertices_.map_buffer();
    if (!v)
        return;
    const std::int32_t w = size_.width;
    const std::int32_t h = size_.height;
    if (edit_box) {
        const extent box = size();
        write_rectangle(v, origin.x, origin.y, box.width, box.height);
        add_vertex_range(0, {0, 4, triangle_strip});
    } else {
        write_rectangle(v, origin.x, origin.y, w, h);
        write_rectangle(v + 4, origin.x + 1, origin.y + 1, w - 2, h - 2);
        add_vertex_range(0, {0, 4, triangle_strip});
        add_vertex_range(1, {4, 4, triangle_strip});
    }
    vertices_.unmap_buffer();
}

std::vector<text_box> label::marker_boxes(const point& origin) const
{
    if (!has_font() || label_text_lines_.empty())
        return {};
    const std::int32_t lh = line_height();
    const auto n = static_cast<std::int32_t>(label_text_lines_.size());
    std::int32_t first_line = 0;
    std::int32_t first_index = 0;
    std::int32_t last_line = 0;
    std::int32_t last_index = 0;
    pos_to_line_index(marker_start_, first_line, first_index);
    pos_to_line_index(marker_end_, last_line, last_index);
    if (std::tie(last_line, last_index) < std::tie(first_line, first_index)) {
        std::swap(first_line, last_line);
        std::swap(first_index, last_index);
    }
    std::vector<text_box> boxes;
    for (std::int32_t i = first_line; i <= last_line; ++i) {
        const std::string& s = label_text_lines_[static_cast<std::size_t>(i)].label_string_;
        const auto begin = static_cast<std::size_t>(i == first_line ? first_index : 0);
        const std::size_t end = i == last_line ? static_cast<std::size_t>(last_index) : s.size();
        text_box box;
        box.x = origin.x + line_left(i) + text_width(s.substr(0, begin));
        box.width = std::max(1, text_width(s.substr(begin, end > begin ? end - begin : 0)));
        box.height = lh + 2;
        box.y = origin.y + 1 + i * lh;
        if (text_alignment_.vertical == 0) {
            const auto e2 = static_cast<std::int32_t>((size_.height - n * (lh + 2)) * 0.5);
            if (e2 >= 0 && i * lh + 1 + lh + 2 + e2 <= size_.height)
                box.y += e2 - 1;
        }
        boxes.push_back(box);
    }
    return boxes;
}

void label::on_draw(const point& origin, float alpha)
{
    const gl::scoped_debug_group group("label::on_draw()", 0);
    const auto draw_group = [this](std::int32_t index) {
        for (const draw_range& range : get_vertex_group(index))
            if (range.first != draw_range::no_vertex && range.count > 0)
                vertices_.draw_arrays(range.mode, range.first, static_cast<std::uint32_t>(range.count));
    };
    if (editable_ && edit_enable_) {
        const scissor_off no_clip;
        if (skin_type_ == search_field_skin) {
            draw_search_field(origin, alpha);
        } else {
            set_color(edit_box_white, 1.0, alpha);
            draw_group(0);
        }
        ++blink_counter_;
        const bool selection = marker_start_ != marker_end_;
        if (selection)
            set_color(white, (std::sin(blink_counter_ / 15.0) * 0.25 + 0.5) * 0.4 + 0.6, alpha);
        else
            set_color(white, 0.5, blink_counter_ % 60 < 30 ? alpha : 0.0f);
        for (const text_box& box : marker_boxes(origin))
            draw_box(box);
        draw_text_lines(origin, alpha, black);
        return;
    }
    switch (skin_type_) {
    case 15:
    case 16:
    case 18: {
        set_color(frame_color(skin_type_), 1.0, alpha);
        draw_group(0);
        const bool search_mode = text_mode_ == 1;
        const double k = search_mode ? 1.0 : 0.55;
        const double v = search_mode ? 1.0 : 0.6;
        if (automatic_color_)
            set_color({white[0] * k, white[1] * k, white[2] * k, 1.0}, v, alpha);
        else
            set_color(colors_[0], v, alpha);
        draw_group(1);
        break;
    }
    case search_field_skin:
        draw_search_field(origin, alpha);
        break;
    default:
        break;
    }
    if (show_label_)
        draw_text_lines(origin, alpha, text_color_);
}

void label::draw_text_lines(const point& origin, float alpha, const rgba& color)
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui || !has_font() || label_text_lines_.empty())
        return;
    // The colour is the interface's: what draws next (a title bar) gets its own back.
    const rgba saved = ui->get_text_color();
    ui->set_text_color(color);
    const std::int32_t lh = line_height();
    const auto n = static_cast<std::int32_t>(label_text_lines_.size());
    std::int32_t shift = 0;
    if (text_alignment_.vertical == 0) {
        const auto e2 = static_cast<std::int32_t>((size_.height - n * (lh + 2)) * 0.5);
        if (e2 >= 0)
            shift = e2 - 1;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        label_text_line& line = label_text_lines_[static_cast<std::size_t>(i)];
        const std::int32_t y = origin.y + 1 + i * lh + shift;
        if (y + lh > origin.y + size_.height + 1)
            break;  // lines past the bottom stay unwritten
        // Text is placed by its bottom left corner.
        ui->draw_text(line.text_cache_, static_cast<float>(origin.x + line_left(i)), static_cast<float>(y + lh),
                      line.label_string_, alpha, font_);
    }
    ui->set_text_color(saved);
}

void label::draw_search_field(const point&, float alpha)
{
    const bool active = edit_enable_ || !label_.empty();
    const rgba& frame = hovered_part_ == 3 ? search_frame_hover : search_frame;
    set_text_color(frame);
    set_color(frame, 1.0, alpha);
    for (const draw_range& range : get_vertex_group(0))
        vertices_.draw_arrays(range.mode, range.first, static_cast<std::uint32_t>(range.count));
    set_color(active ? white : dark_background, 1.0, alpha);
    for (const draw_range& range : get_vertex_group(1))
        vertices_.draw_arrays(range.mode, range.first, static_cast<std::uint32_t>(range.count));
}

}  // namespace kelo::wixel
