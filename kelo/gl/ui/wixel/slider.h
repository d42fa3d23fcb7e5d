#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/slider_value_editor.h"
#include "kelo/gl/ui/wixel/value_access.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace kelo::wixel {

// The text a slider shows: the label, ": " and the value with that many
// decimals; with 0 decimals a value between -0.5 and 0 shows as 0.
std::string slider_value_text(double value, std::int32_t precision, const std::string& label);

// The scroll bar's pieces along a bar of length w and thickness h.
struct scroll_geometry {
    std::int32_t button = 0;  // length of each end button
    std::int32_t travel = 0;  // length of the track between them
    std::int32_t thumb_start = 0;
    std::int32_t thumb_length = 0;
};
// visible: the share of the content shown, which sets the thumb's length
// (never below an end button's); value 0 to 1 moves the thumb over the
// track the thumb leaves, from its start to its end. A value that is not a
// number puts the thumb at the start. A track shorter than an end button
// has no thumb: length 0, at the track's middle.
scroll_geometry compute_scroll_geometry(std::int32_t w, std::int32_t h, double visible, double value);
// 1 first end button, 3 last, 4 track before the thumb, 5 after it, 2 the
// thumb and anything else. Without a thumb the track's first half is 4 and
// the rest 5.
std::int32_t scroll_part_at(const scroll_geometry& g, std::int32_t w, std::int32_t h, std::int32_t along,
                            std::int32_t across);
// The bar's fill in pixels over a track of that length: full when the value
// reaches the maximum or the range is empty, never outside [0, track].
std::int32_t slider_fill_length(double value, double min, double max, std::int32_t track);
// Where the value sits along w pixels; 0 when the range is empty or not a number.
std::int32_t slider_handle_offset(double value, double min, double max, std::int32_t w);

// One double between a minimum and a maximum, shown as a filled bar with
// its text (skin 4 bar, 15 framed) or as a scroll bar (skin 6). Dragged with
// a hidden, pinned pointer; the wheel, a double click or F2 change it too.
// Every change by the user is a value event (type 12). Main thread only.
class slider : public item, public double_value_access {
public:
    static constexpr std::int32_t type_code = 4;
    static constexpr std::int32_t bar_skin = 4;
    static constexpr std::int32_t scroll_bar_skin = 6;
    static constexpr std::int32_t framed_skin = 15;

    slider(std::string name, std::int32_t id, double value, double min, double max);
    ~slider() override;

    std::int32_t type() const override { return type_code; }
    void set_label(const std::string& text) override;
    extent size() const override;
    std::string tooltip() const override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;
    bool key_event(std::int32_t key, const std::int32_t& key_state) override;
    bool mouse_event(mouse_state& state) override;
    void mouse_on(const point& local) override;
    void mouse_out() override;
    void process_event(const event& e) override;

    // double_value_access
    double get_value() const override { return value_; }
    void set_value_field(double value) override { value_ = value; }
    void update_value_text() override;

    double value() const { return value_; }
    // Clamped unless no_clamp; the same value or NaN changes nothing. No event.
    void set_value(double value, bool no_clamp = false);
    double get_default_value() const { return default_value_; }
    double get_min_value() const { return min_value_; }
    double get_max_value() const { return max_value_; }
    void set_min_value(double value) { min_value_ = value; }
    void set_max_value(double value) { max_value_ = value; }
    std::int32_t get_slider_precision() const { return slider_precision_; }
    void set_slider_precision(std::int32_t precision);
    std::int32_t get_slider_edit_precision() const { return slider_edit_precision_; }
    void set_slider_edit_precision(std::int32_t precision) { slider_edit_precision_ = precision; }
    bool is_vertical() const { return vertical_; }
    void set_vertical(bool value) { vertical_ = value; }
    bool shows_value() const { return show_value_; }
    void set_show_value(bool value) { show_value_ = value; }
    bool is_editable() const { return editable_; }
    void set_editable(bool value) { editable_ = value; }
    void set_accept_scroll_events(bool value) { accept_scroll_events_ = value; }
    const std::string& get_value_text() const { return value_text_; }
    // The skin type, with the height of its texture (at least 14 for the bar).
    void set_slider_skin(std::int32_t skin_type);
    std::int32_t get_pressed_part() const { return pressed_part_; }
    std::int32_t get_hovered_part() const { return hovered_part_; }
    // The visible share of the parent's content (scroll bars).
    double scroll_visible_ratio() const;
    scroll_geometry get_scroll_geometry() const;

    void throw_value_changed(bool final, bool first);

    // The value editor.
    void open_value_editor();
    void close_value_editor();
    void on_value_editor_event(const event& e);
    bool is_editing() const { return edit_enable_; }
    const slider_value_editor& get_value_editor() const { return value_editor_w_; }

    const gl::gl_vertex_array<gl::vertex_t2f_v2f>& vertices() const { return vertices_; }

private:
    std::int32_t part_at(const point& local) const;
    // The pixels a drag crosses to take the value over its whole range: a
    // scroll bar's thumb moves over the track it leaves, so it keeps under
    // the pointer and meets both ends; any other slider over its width.
    double drag_length() const;
    // Where along the slider the pointer comes back after a drag: beside the
    // value, or on a scroll bar's thumb where it was grabbed.
    std::int32_t handle_offset() const;
    bool press(const mouse_state& state);
    bool release();
    bool drag(const mouse_state& state);
    bool wheel(const mouse_state& state);
    void write_bar(gl::vertex_t2f_v2f* v, const point& origin);
    void write_scroll_bar(gl::vertex_t2f_v2f* v, const point& origin);
    void draw_look(const point& origin, float alpha);
    void draw_value_text(const point& origin, float alpha);

    std::string value_text_;
    double value_at_press_ = 0.0;
    double value_ = 0.0;
    double default_value_ = 0.0;
    double min_value_ = 0.0;
    double max_value_ = 0.0;
    std::int32_t slider_precision_ = 2;
    std::int32_t slider_edit_precision_ = -1;
    bool vertical_ = false;
    bool show_value_ = true;
    bool editable_ = true;
    bool edit_enable_ = false;
    std::int32_t pressed_part_ = 0;
    std::int32_t hovered_part_ = 0;
    slider_value_editor value_editor_w_;
    gl::gl_vertex_array<gl::vertex_t2f_v2f> vertices_;
};

// A container's scroll bar: value 0 in [0, 1], wheel on, scroll skin, no
// text, no editor, 10 pixels thick.
std::unique_ptr<slider> make_scroll_bar_slider(bool vertical);

}  // namespace kelo::wixel
