#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/menu_entry.h"

#include <cstdint>
#include <string>

namespace kelo::wixel {

// The on/off entry of a menu. Choosing it posts a value change with its
// value and the ids of the item the menu serves.
class menu_toggle : public menu_entry {
public:
    static constexpr std::int32_t type_code = 30;

    // Shows the key of the first shortcut registered for its id, when it has one.
    menu_toggle(const std::string& name, std::int32_t id, bool value);
    ~menu_toggle() override;

    std::int32_t type() const override { return type_code; }
    void compute_size() override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;

    // Event 12 with the value as b_value and the caller's ids.
    virtual void select(std::int32_t caller_id, const std::string& caller_string_id);

    bool value() const { return value_; }
    void set_value(bool value) { value_ = value; }

protected:
    bool value_ = false;

private:
    gl::gl_vertex_array<gl::vertex_c4f_v2f> vertices_;
};

}  // namespace kelo::wixel
