#pragma once

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/menu_toggle.h"

namespace kelo::wixel {

// An entry of a menu bar: its value says whether its drop-down is open.
// Built only by the menu, which gives it the drop-down's index.
class sub_menu_toggle : public menu_toggle {
public:
    static constexpr std::int32_t type_code = 25;

    sub_menu_toggle(const std::string& name, std::int32_t index);
    ~sub_menu_toggle() override;

    std::int32_t type() const override { return type_code; }
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;

    // Event 12 with the index as id and the open state.
    void throw_open_changed();
    std::int32_t get_index() const { return index_; }

private:
    std::int32_t index_ = -1;
    gl::gl_vertex_array<gl::vertex_c4f_v2f> vertices_;
    button arrow_{"", invalid_id};
};

}  // namespace kelo::wixel
