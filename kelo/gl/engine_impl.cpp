/*
 * Draws flat shapes and sets fixed-function state through plain OpenGL calls. Each shape is turned
 * into a vertex list and handed to draw_vertices, which copies it into a vertex array reused for
 * that layout and draws it with the matrices and state in force at the time. The matrix helpers
 * work on GL's own stacks, so pushes and pops have to balance. A separate table translates the
 * toolkit's state numbers into GL enums.
 */
#include "kelo/gl/engine.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/primitive_vertices.h"
#include "kelo/log_stream.h"

#include <algorithm>
#include <cstring>

namespace kelo::gl {

namespace {

struct state_entry {
    int state;
    std::uint32_t gl_enum;
};

// Entries 2 to 14 are capabilities for glEnable and glDisable and match first_capability_state and
// last_capability_state. From 16 on come state names and plain values such as GL_NEAREST, which
// those calls do not accept. There is no entry 15. Keep each number unique, since the search stops
// at the first match.
constexpr state_entry graphic_states[] = {
    {2, GL_BLEND},
    {3, GL_DEPTH_TEST},
    {4, GL_SCISSOR_TEST},
    {5, GL_LINE_SMOOTH},
    {6, GL_POLYGON_SMOOTH},
    {7, GL_POINT_SMOOTH},
    {8, GL_TEXTURE_2D},
    {9, GL_TEXTURE_RECTANGLE},
    {10, GL_POLYGON_OFFSET_LINE},
    {11, GL_MULTISAMPLE},
    {12, GL_CULL_FACE},
    {13, GL_LIGHTING},
    {14, GL_LINE_STIPPLE},
    {16, GL_CURRENT_COLOR},
    {17, GL_COLOR_CLEAR_VALUE},
    {18, GL_LINE_WIDTH},
    {19, GL_POINT_SIZE},
    {20, GL_POLYGON_MODE},
    {21, GL_LINE_STIPPLE_PATTERN},
    {22, GL_BLEND_SRC},
    {23, GL_BLEND_DST},
    {24, GL_VIEWPORT},
    {25, GL_TEXTURE_MIN_FILTER},
    {26, GL_TEXTURE_MAG_FILTER},
    {27, GL_NEAREST},
    {28, GL_LINEAR},
    {29, GL_DEPTH_FUNC},
    {30, GL_COLOR_WRITEMASK},
};

void set_capability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

void engine::clear()
{
    // The scissor test and the write masks apply to this, so it may clear less than the whole
    // buffer.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void engine::draw_box(float x1, float y1, float x2, float y2)
{
    draw_vertices(box_vertices(x1, y1, x2, y2), GL_TRIANGLE_STRIP);
}

void engine::draw_rect(float x, float y, float width, float height)
{
    draw_vertices(rect_vertices(x, y, width, height), GL_TRIANGLE_STRIP);
}

void engine::draw_rect_outline(float x, float y, float width, float height)
{
    // The loop mode draws the closing edge itself, so the first corner need not be repeated.
    draw_vertices(rect_outline_vertices(x, y, width, height), GL_LINE_LOOP);
}

void engine::draw_line(float x1, float y1, float x2, float y2)
{
    draw_vertices(std::vector<vertex_v2f>{{x1, y1}, {x2, y2}}, GL_LINES);
}

void engine::draw_triangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
    draw_vertices(std::vector<vertex_v2f>{{x1, y1}, {x2, y2}, {x3, y3}}, GL_TRIANGLES);
}

void engine::draw_fan(std::int32_t centre_x, std::int32_t centre_y, std::int32_t radius, std::uint32_t steps,
                      float from, float to)
{
    const std::vector<vertex_v2f> vertices = fan_vertices(centre_x, centre_y, radius, steps, from, to);
    if (!vertices.empty())
        draw_vertices(vertices, GL_TRIANGLE_FAN);
}

// Ends in GL_MODELVIEW, with shapes placed directly in the given bounds because the modelview is
// identity. Each call needs a matching pop_ortho; the projection stack may be as shallow as two
// entries, so nesting is limited.
void engine::push_ortho(float left, float right, float bottom, float top, float near_value, float far_value)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, near_value, far_value);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void engine::pop_ortho()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Leaves GL_PROJECTION as the matrix mode. Following it with pop_modelview_matrix gives the same
// result as pop_ortho.
void engine::pop_projection_matrix()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

void engine::pop_modelview_matrix()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Multiplies onto whichever matrix is current, with no push and no reset to identity; a caller
// wanting a fresh projection selects and resets the matrix first.
void engine::ortho(double left, double right, double bottom, double top, double near_value, double far_value)
{
    glOrtho(left, right, bottom, top, near_value, far_value);
}

void engine::set_blend(bool on)
{
    set_capability(GL_BLEND, on);
}

void engine::set_depth_test(bool on)
{
    set_capability(GL_DEPTH_TEST, on);
}

void engine::set_line_smooth(bool on)
{
    set_capability(GL_LINE_SMOOTH, on);
}

void engine::set_color(float r, float g, float b, float a)
{
    glColor4f(r, g, b, a);
}

void engine::set_line_width(float width)
{
    // GL rejects a width of zero or less with GL_INVALID_VALUE and keeps the old width.
    glLineWidth(width);
}

// 2 gives GL_BLEND, while 15 logs the warning and gives GL_INVALID_ENUM, so callers should check
// for that value before passing the result on.
std::uint32_t engine::translate_graphic_state_to_gl(int state)
{
    const auto* found = std::find_if(std::begin(graphic_states), std::end(graphic_states),
                                     [state](const state_entry& entry) { return entry.state == state; });
    if (found != std::end(graphic_states))
        return found->gl_enum;
    WARNING.module("graphics") << "engine::translate_graphic_state_to_gl() : graphic state not translated yet : "
                               << state;
    return GL_INVALID_ENUM;
}

// The body lives here and not in the header, so only the layouts instantiated at the end of the
// file can be linked.
template <class T>
void engine::draw_vertices(const std::vector<T>& vertices, std::uint32_t mode)
{
    if (vertices.empty())
        return;
    // One array per layout for the whole GL thread, refilled on every call.
    static gl_vertex_array<T> stream(false);
    const auto count = static_cast<std::uint32_t>(vertices.size());
    // Set up again only when the number of vertices changes: a run of boxes reuses the array,
    // while alternating boxes and lines sets it up on every call.
    if (stream.get_count() != count)
        stream.init(count, GL_STREAM_DRAW);
    // A raw byte copy, so a layout has to be trivially copyable.
    if (T* target = stream.map_buffer())
        std::memcpy(static_cast<void*>(target), vertices.data(), vertices.size() * sizeof(T));
    stream.unmap_buffer();
    stream.draw_arrays(mode, 0, count);
}

// A new vertex layout needs a line here and a matching extern template declaration in the header.
template void engine::draw_vertices<vertex_v2f>(const std::vector<vertex_v2f>&, std::uint32_t);
template void engine::draw_vertices<vertex_c4f_v2f>(const std::vector<vertex_c4f_v2f>&, std::uint32_t);
template void engine::draw_vertices<vertex_t2f_v2f>(const std::vector<vertex_t2f_v2f>&, std::uint32_t);

}  // namespace kelo::gl
