#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/slider_value_editor.h"
#include "kelo/gl/ui/wixel/value_access.h"
#include "kelo/timing/time.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace kelo::wixel {

// A frame count between a minimum and a maximum, shown as a time code over
// a filled bar; dragged horizontally, typed as a time code. Main thread only.
class slider_ltc : public item, public double_value_access {
public:
    static constexpr std::int32_t type_code = 5;

    // A minimum below 0 (or not a number) becomes 0, a maximum below it the minimum.
    slider_ltc(std::string name, std::int32_t id, double value, double min, double max);
    ~slider_ltc() override;

    std::int32_t type() const override { return type_code; }
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;
    bool key_event(std::int32_t key, const std::int32_t& key_state) override;
    bool mouse_event(mouse_state& state) override;
    void process_event(const event& e) override;

    // double_value_access
    double get_value() const override { return value_; }
    void set_value_field(double value) override { value_ = value; }
    void update_value_text() override;

    double value() const { return value_; }
    double get_min_value() const { return min_value_; }
    double get_max_value() const { return max_value_; }
    const kelo::time& get_time() const { return time_; }
    const std::string& get_value_text() const { return value_text_; }
    void set_editable(bool value) { editable_ = value; }
    void set_show_value(bool value) { show_value_ = value; }

    void throw_value_changed(bool final, bool first);
    void open_value_editor();
    void on_value_editor_event(const event& e);
    const slider_value_editor& get_value_editor() const { return value_editor_w_; }

private:
    bool drag(const mouse_state& state);
    bool release();

    kelo::time time_;
    std::string value_text_;
    double value_at_press_ = 0.0;
    double value_ = 0.0;
    double min_value_ = 0.0;
    double max_value_ = 0.0;
    bool show_value_ = true;
    bool editable_ = true;
    bool edit_enable_ = false;
    slider_value_editor value_editor_w_;
    gl::gl_vertex_array<gl::vertex_v2f> vertices_;
};

}  // namespace kelo::wixel
