#pragma once

#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/item.h"

#include <array>
#include <iosfwd>

namespace kelo::wixel {

// A separator bar, horizontal or vertical; a manipulable one reports drag
// steps along its one axis (its owner moves it) and shows a grip when
// horizontal. Main thread only.
class line : public item {
public:
    static constexpr std::int32_t type_code = 22;

    line(const std::string& name, std::int32_t id);
    line(const line& other) = default;
    ~line() override;

    std::int32_t type() const override { return type_code; }
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;
    bool mouse_event(mouse_state& state) override;

    bool is_vertical() const { return vertical_; }
    void set_vertical(bool vertical) { vertical_ = vertical; }
    float get_line_width() const { return line_width_; }
    void set_line_width(float width) { line_width_ = width; }
    bool is_manipulable() const { return manipulable_; }
    void set_manipulable(bool manipulable) { manipulable_ = manipulable; }
    void set_show_grip(bool show) { show_grip_ = show; }
    bool is_dragging() const { return dragging_; }

    // The bar (four corners, a triangle strip) and the three grip points.
    std::array<gl::vertex_v2f, 7> geometry(const point& origin) const;

private:
    void drag_step(const point& p);

    bool vertical_ = false;
    float line_width_ = 1.0f;
    bool manipulable_ = false;
    bool show_grip_ = true;
    bool dragging_ = false;
    point last_position_;
    gl::gl_vertex_array<gl::vertex_v2f> vertices_;
};

}  // namespace kelo::wixel
