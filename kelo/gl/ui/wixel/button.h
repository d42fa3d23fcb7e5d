#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/item.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace kelo::wixel {

// The eight vertices of the stretched three-slice look: 10-pixel end caps
// that show the texture's first and last 10 texels of a tile tile_width
// wide, the middle stretched; upside down while pressed. Without a texture
// every texture coordinate is 0.
std::array<gl::vertex_t2f_v2f, 8> three_slice_vertices(const point& origin, const extent& size, bool pressed,
                                                        std::int32_t tile_width, bool has_texture);

// Where a button's label starts relative to its top-left corner.
point button_label_offset(const extent& size, const extent& text, std::int32_t line_height, std::int32_t horizontal,
                          std::int32_t vertical);

// The toolkit's push button: a click (on the release inside, or already on
// the press) calls select, which reports it or first asks for confirmation
// in a modal box; it may also repeat its click on every frame while held.
// Main thread only.
class button : public item {
public:
    static constexpr std::int32_t type_code = 2;
    static constexpr std::int32_t vertex_count = 8;

    button(std::string name, std::int32_t id);
    ~button() override;

    std::int32_t type() const override { return type_code; }
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;
    bool mouse_event(mouse_state& state) override;
    // Reports the click, or opens the confirmation box when asked to.
    virtual void select();

    bool is_action_on_mouse_down() const { return action_on_mouse_down_; }
    void set_action_on_mouse_down(bool value) { action_on_mouse_down_ = value; }
    bool sends_event_on_hold() const { return send_event_on_button_hold_; }
    void set_send_event_on_hold(bool value) { send_event_on_button_hold_ = value; }
    void set_ask_confirmation(bool ask, const std::string& message);
    point get_last_mouse_position() const { return last_mouse_position_; }
    bool is_pressed() const { return pressed_; }
    const gl::gl_vertex_array<gl::vertex_t2f_v2f>& get_vertices() const { return vertices_; }

    // One drawn frame of a held button: the click again when it repeats.
    void repeat_while_held();

protected:
    event click_event() const;

    bool action_on_mouse_down_ = false;
    bool send_event_on_button_hold_ = false;
    point last_mouse_position_;
    // The left press now held began on the button: only its release clicks.
    bool press_began_here_ = false;
    gl::gl_vertex_array<gl::vertex_t2f_v2f> vertices_;

private:
    void draw_look(const point& origin, float alpha);
    void draw_label(const point& origin, float alpha);
};

}  // namespace kelo::wixel
