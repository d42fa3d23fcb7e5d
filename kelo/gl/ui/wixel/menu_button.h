#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/menu_entry.h"

#include <cstdint>
#include <string>

namespace kelo::wixel {

// One entry of a contextual menu or a drop-down: its label at the left,
// its shortcut at the right, the label cut with "..." when it does not fit.
// Choosing it posts its click with the ids of the item the menu serves.
class menu_button : public menu_entry {
public:
    static constexpr std::int32_t type_code = 28;

    menu_button(const std::string& name, std::int32_t id);
    menu_button(const menu_button& other);
    ~menu_button() override;

    std::int32_t type() const override { return type_code; }
    void compute_size() override;
    bool init_buffers() override;
    void on_draw(const point& origin, float alpha) override;
    void internal_update(const point& origin, float alpha) override;

    // Event 0 with the caller's ids as caller id and string id, and as values.
    virtual void select(std::int32_t caller_id, const std::string& caller_string_id);

private:
    gl::gl_vertex_array<gl::vertex_v2f> vertices_;
};

}  // namespace kelo::wixel
