#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/value_access.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>

namespace kelo::gl {
class texture;
}

namespace kelo::wixel {

class pop_up;
class text_metrics;

// Is the local point on the extra icon of a w x h toggle? All bounds excluded.
bool in_extra_icon_zone(const point& local, const extent& toggle_size, const extent& icon_size);

// Where a toggle's label starts, relative to its top-left corner, and the
// room it has; text_width and line_height of the displayed label.
struct toggle_label_place {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct toggle_label_input {
    extent size;
    bool icon = false;  // set and valid
    bool extra_icon = false;
    std::int32_t extra_icon_width = 0;
    std::int32_t text_width = 0;
    std::int32_t text_height = 0;
    std::int32_t line_height = 0;
    std::int32_t horizontal = 0;
    std::int32_t vertical = 0;
};
toggle_label_place place_toggle_label(const toggle_label_input& in);

// The toolkit's two-state item: check box, switch, status line or entry,
// by its skin type. A click flips the value and reports it; the label may
// be edited in place (F2 or a double click); an icon beside the label and
// an extra icon at the right end that clicks on its own. Main thread only.
class toggle : public item, public bool_value_access {
public:
    static constexpr std::int32_t type_code = 3;
    static constexpr std::int32_t vertex_count = 120;

    toggle(const std::string& name, std::int32_t id, bool value);
    // Same state and id; no editor, GL buffers of its own, no parent.
    toggle(const toggle& other);
    ~toggle() override;

    std::int32_t type() const override { return type_code; }
    void compute_size() override;
    void update_label() override;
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

    // Operations the toggle adds.
    virtual void select();
    virtual void throw_value_event();
    virtual void throw_label_event();
    // The editor's text event (7) or its pop-up's displacement (23).
    virtual void on_label_editor_event(event& e);
    // Hooks asked first by internal_update and on_draw; true when they drew.
    virtual bool update_row_vertices(const point& origin, float alpha);
    virtual bool draw_row(const point& origin, float alpha);

    // No event.
    void set_value(bool value) { value_ = value; }
    bool value() const { return value_; }
    bool get_state() const override { return value_; }
    void set_state_field(bool value) override { value_ = value; }

    // The toggle's skin rule: shape types keep the size and show the label;
    // others hide it and take their skin tile's size.
    void set_look(const std::int32_t& skin_type);
    static bool is_shape_look(std::int32_t skin_type);
    void set_extra_icon(bool shown, const std::int32_t& skin_type);
    // A clone of the texture; the scale kept within [0, 1].
    void set_icon(const gl::texture& texture, double scale);
    void open_label_editor();

    bool is_editable() const { return editable_; }
    void set_editable(bool value) { editable_ = value; }
    bool is_editing() const { return editing_; }
    bool is_action_on_mouse_down() const { return action_on_mouse_down_; }
    void set_action_on_mouse_down(bool value) { action_on_mouse_down_ = value; }
    pop_up* get_label_editor() const { return label_editor_w_.get(); }
    double get_icon_scale() const { return icon_scale_; }
    bool has_valid_icon() const;
    bool is_extra_icon_shown() const { return extra_icon_shown_; }
    extent get_extra_icon_size() const { return extra_icon_size_; }
    bool is_extra_icon_hovered() const { return extra_icon_hovered_; }
    bool is_extra_icon_pressed_inside() const { return extra_icon_pressed_inside_; }
    bool is_extra_icon_press_in_progress() const { return extra_icon_press_in_progress_; }
    bool is_pressed() const { return pressed_; }
    const gl::gl_vertex_array<gl::vertex_c4f_v2f>& get_vertices() const { return vertices_; }

protected:
    // The label's place for the current size and state.
    toggle_label_place label_place() const;
    bool in_extra_icon(const point& local) const;
    void clear_extra_icon_press();
    // The extra icon's click: the toggle's own event.
    virtual void throw_extra_icon_event();
    void draw_tail(const point& origin, float alpha);
    // The overlay state of the looks.
    bool overlay_shown() const { return hover_ || (pressed_ && has_focus_); }

    bool value_ = false;
    bool action_on_mouse_down_ = false;
    bool editable_ = false;
    bool editing_ = false;
    std::unique_ptr<pop_up> label_editor_w_;
    std::shared_ptr<gl::texture> icon_;
    double icon_scale_ = 1.0;
    bool extra_icon_shown_ = false;
    std::int32_t extra_icon_skin_type_ = 0;
    extent extra_icon_size_;
    bool extra_icon_hovered_ = false;
    bool extra_icon_pressed_inside_ = false;
    bool extra_icon_press_in_progress_ = false;
    // The left press now held began on the toggle: only its release flips.
    bool press_began_here_ = false;
    gl::gl_vertex_array<gl::vertex_c4f_v2f> vertices_;

private:
    // What the displayed label was fitted from. Layouts ask for the fit over
    // and over with the same label and room: it runs again only when one of
    // these changed, so a long label costs one fit per change.
    struct label_fit {
        std::uint64_t label_revision = 0;
        std::int32_t max_width = 0;
        font_desc font;
        bool has_font = false;
        const text_metrics* metrics = nullptr;
        bool operator==(const label_fit&) const = default;
    };
    std::optional<label_fit> fitted_;

    void write_framed(gl::vertex_c4f_v2f* v, const point& origin, float alpha);
    void write_dark_framed(gl::vertex_c4f_v2f* v, const point& origin, float alpha);
    void write_plain(gl::vertex_c4f_v2f* v, const point& origin, float alpha);
    void write_switch(gl::vertex_c4f_v2f* v, const point& origin, float alpha);
    void draw_look(const point& origin, float alpha);
    void draw_group(std::int32_t group);
    void draw_status_image(const point& origin, float alpha);
    void draw_icon(const point& origin);
    void draw_extra_icon(const point& origin);
};

}  // namespace kelo::wixel
