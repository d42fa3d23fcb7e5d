#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/singleton.h"

#include <cstdint>
#include <vector>

namespace kelo::gl {

// Flat primitives and fixed-function state for the toolkit, the widgets and
// the application. It keeps no state of its own; every call runs on the GL
// thread and draws in the current colour.
class engine : public singleton<engine> {
public:
    // Numbers of the graphic-state table (graphic_state_keeper).
    static constexpr int first_capability_state = 2;
    static constexpr int last_capability_state = 14;

    void clear();

    void draw_box(float x1, float y1, float x2, float y2);
    void draw_rect(float x, float y, float width, float height);
    void draw_rect_outline(float x, float y, float width, float height);
    void draw_line(float x1, float y1, float x2, float y2);
    void draw_triangle(float x1, float y1, float x2, float y2, float x3, float y3);
    // A filled circle sector (see fan_vertices); nothing without a sector.
    void draw_fan(std::int32_t centre_x, std::int32_t centre_y, std::int32_t radius, std::uint32_t steps, float from,
                  float to);

    // Pushes both matrices: an orthographic projection and an identity modelview.
    void push_ortho(float left, float right, float bottom, float top, float near_value, float far_value);
    // Pops the projection, then the modelview, ending in GL_MODELVIEW.
    void pop_ortho();
    void pop_projection_matrix();
    void pop_modelview_matrix();
    void ortho(double left, double right, double bottom, double top, double near_value, double far_value);

    void set_blend(bool on);
    void set_depth_test(bool on);
    void set_line_smooth(bool on);
    void set_color(float r, float g, float b, float a);
    void set_line_width(float width);

    // The GL enum of a graphic-state number; GL_INVALID_ENUM, with a WARNING,
    // for a number the table does not hold.
    static std::uint32_t translate_graphic_state_to_gl(int state);

    // Streams the vertices through one shared client-memory array of their
    // layout and draws them in the GL primitive mode.
    template <class T>
    void draw_vertices(const std::vector<T>& vertices, std::uint32_t mode);

private:
    friend class singleton<engine>;
    engine() = default;
    ~engine() = default;
};

extern template void engine::draw_vertices<vertex_v2f>(const std::vector<vertex_v2f>&, std::uint32_t);
extern template void engine::draw_vertices<vertex_c4f_v2f>(const std::vector<vertex_c4f_v2f>&, std::uint32_t);
extern template void engine::draw_vertices<vertex_t2f_v2f>(const std::vector<vertex_t2f_v2f>&, std::uint32_t);

}  // namespace kelo::gl
