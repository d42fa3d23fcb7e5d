// The label's geometry: frame, search field and edit box.
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

constexpr std::uint32_t stream_draw = 0x88E0;  // GL_STREAM_DRAW
constexpr std::uint32_t triangle_strip = 5;

void write_rectangle(gl::vertex_v2f* v, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    const auto f = [](std::int32_t value) { return static_cast<float>(value); };
    v[0] = {f(x), f(y)};
    v[1] = {f(x), f(y + h)};
    v[2] = {f(x + w), f(y)};
    v[3] = {f(x + w), f(y + h)};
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

void label::on_draw(const point& origin, float alpha)
{
    if (editable_ && edit_enable_)
        ++blink_counter_;
    if (skin_type_ == search_field_skin)
        draw_search_field(origin, alpha);
}

void label::draw_search_field(const point&, float)
{
}

}  // namespace kelo::wixel
