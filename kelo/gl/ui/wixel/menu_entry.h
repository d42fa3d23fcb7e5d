#pragma once

#include "kelo/gl/ui/wixel/item.h"
#include "kelo/system/key_utils.h"

#include <cstdint>
#include <string>

namespace kelo::wixel {

// The width a menu entry takes with auto-resize: its text, 8 pixels, and
// the shortcut with 32 more when there is one; buttons are at least 120.
std::int32_t menu_entry_width(std::int32_t text_width, std::int32_t shortcut_width, bool has_shortcut,
                              bool at_least_default);

// What every entry of a menu shares: the highlight under the pointer, the
// key of its action shown at its right end, and its label cut with "..."
// when it does not fit.
class menu_entry : public item {
public:
    bool is_highlighted() const { return highlighted_; }
    void set_highlighted(bool value) { highlighted_ = value; }
    // The key shown at the right end, measured in the entry's font.
    void set_shortcut(const key_utils::key_combination& key);
    const std::string& get_shortcut_text() const { return shortcut_text_; }

protected:
    menu_entry(const std::string& name, std::int32_t id);
    menu_entry(const menu_entry& other);

    // Shows the first shortcut the interface has for the entry's id.
    // Called by the entry's own constructor, so that the size is computed
    // its way.
    void show_registered_shortcut();
    // Fits the label and sizes the entry; buttons keep at least the default width.
    void fit_entry(bool at_least_default);
    // The label at the left, the shortcut at the right.
    void draw_texts(const point& origin, float alpha);

    bool highlighted_ = false;
    std::string shortcut_text_;
    extent shortcut_size_;
};

}  // namespace kelo::wixel
