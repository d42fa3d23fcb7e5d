#pragma once

#include "kelo/font/font_text.h"
#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/slider_value_editor.h"
#include "kelo/gl/ui/wixel/value_access.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace kelo::wixel {

using value_pair = std::pair<double, double>;

// x, a space and y in fixed notation; a component that is not finite as 0.
std::string pair_text(const value_pair& v, std::int32_t precision);
// Where a value lies in its range, 0 to 1; 0 when the range is empty or
// the result is not a number.
double axis_fraction(double value, double min, double max);
// The step of a Ctrl drag: the larger of the two, cut to the room left on x, then on y.
double diagonal_step(const value_pair& value, const value_pair& min, const value_pair& max, double sx, double sy);

// A pair of doubles shown as a cross-hair in a framed area with the label
// and the numbers below; dragged in both axes at once (y grows upwards).
// Main thread only.
class slider_2d : public item, public pair_value_access {
public:
    static constexpr std::int32_t type_code = 15;

    slider_2d(std::string name, std::int32_t id, value_pair value, value_pair min, value_pair max);
    ~slider_2d() override;

    std::int32_t type() const override { return type_code; }
    std::string tooltip() const override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;
    bool key_event(std::int32_t key, const std::int32_t& key_state) override;
    bool mouse_event(mouse_state& state) override;
    void process_event(const event& e) override;

    // pair_value_access
    value_pair get_value_pair() const override { return value_; }
    void set_value_pair_field(const value_pair& value) override { value_ = value; }
    void update_value_text() override;

    value_pair value() const { return value_; }
    value_pair get_min_value() const { return min_value_; }
    value_pair get_max_value() const { return max_value_; }
    const std::string& get_prefix_text() const { return prefix_text_; }
    const std::string& get_numbers_text() const { return numbers_text_; }
    void set_slider_precision(std::int32_t precision) { slider_precision_ = precision; }
    void set_slider_edit_precision(std::int32_t precision) { slider_edit_precision_ = precision; }
    void set_editable(bool value) { editable_ = value; }

    void throw_value_changed(bool final, bool first);
    void open_value_editor();
    void on_value_editor_event(const event& e);
    const slider_value_editor& get_value_editor() const { return value_editor_w_; }
    const gl::gl_vertex_array<gl::vertex_v2f>& vertices() const { return vertices_; }

private:
    bool drag(const mouse_state& state);
    void close_editor();

    std::string prefix_text_;
    std::string numbers_text_;
    value_pair value_at_press_;
    value_pair value_;
    value_pair default_value_;
    value_pair min_value_;
    value_pair max_value_;
    double mouse_precision_ = 1.0;
    std::int32_t slider_size_ = 120;
    std::int32_t slider_precision_ = 2;
    std::int32_t slider_edit_precision_ = -1;
    bool show_value_ = true;
    bool editable_ = true;
    bool edit_enable_ = false;
    slider_value_editor value_editor_w_;
    font_text numbers_text_cache_;
    gl::gl_vertex_array<gl::vertex_v2f> vertices_;
};

}  // namespace kelo::wixel
