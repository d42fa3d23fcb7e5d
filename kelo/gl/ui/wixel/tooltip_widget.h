#pragma once

#include "kelo/gl/ui/wixel/container.h"

#include <memory>
#include <string>
#include <vector>

namespace kelo::gl {
class texture;
}

namespace kelo::wixel {

// The text of the tooltip, drawn in the interface's text colour, a line
// under the other.
class tooltip_text : public item {
public:
    tooltip_text();
    std::int32_t type() const override;
    void on_draw(const point& origin, float alpha) override;

    // The label keeps the text on one line; the lines are kept apart, a line
    // break starting one, without blank lines before the first and after the
    // last (a slider without a label).
    void set_text(const std::string& text);
    const std::vector<std::string>& get_lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::vector<font_text> line_texts_;
};

// The icon of the tooltip, drawn at its own size.
class tooltip_picture : public item {
public:
    tooltip_picture();
    std::int32_t type() const override;
    void on_draw(const point& origin, float alpha) override;

    void set_texture(std::shared_ptr<gl::texture> texture);
    const std::shared_ptr<gl::texture>& get_texture() const { return texture_; }

private:
    std::shared_ptr<gl::texture> texture_;
};

// The window the interface shows the tooltip of the item under the pointer
// in: a label, then an icon, without title bar, fitted to what it shows.
class tooltip_widget : public container {
public:
    static constexpr std::int32_t margin = 4;

    tooltip_widget();
    std::int32_t type() const override;
    // Fits the window around the shown label and icon, side by side.
    void compute_size() override;

    tooltip_text& label() { return *label_; }
    tooltip_picture& icon() { return *icon_; }

private:
    tooltip_text* label_ = nullptr;
    tooltip_picture* icon_ = nullptr;
};

}  // namespace kelo::wixel
