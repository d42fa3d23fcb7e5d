#pragma once

#include "kelo/gl/gl_vertex.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/system/key_utils.h"

#include <cstdint>
#include <string>

namespace kelo::wixel {

// The width a menu entry takes with auto-resize: its text, 8 pixels, and
// the shortcut with 32 more when there is one; buttons are at least 120.
std::int32_t menu_entry_width(std::int32_t text_width, std::int32_t shortcut_width, bool has_shortcut,
                              bool at_least_default);

// One entry of a contextual menu or a drop-down: its label at the left,
// its shortcut at the right, the label cut with "..." when it does not fit.
// Choosing it posts its click with the ids of the item the menu serves.
class menu_button : public item {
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

    bool is_highlighted() const { return highlighted_; }
    void set_highlighted(bool value) { highlighted_ = value; }
    // The key shown at the right end, measured in the entry's font.
    void set_shortcut(const key_utils::key_combination& key);
    const std::string& get_shortcut_text() const { return shortcut_text_; }

protected:
    // Fits the label and sizes the entry; buttons keep at least the default width.
    void fit_entry(bool at_least_default);
    void draw_texts(const point& origin, float alpha);

    bool highlighted_ = false;
    std::string shortcut_text_;
    extent shortcut_size_;

private:
    gl::gl_vertex_array<gl::vertex_v2f> vertices_;
};

}  // namespace kelo::wixel
