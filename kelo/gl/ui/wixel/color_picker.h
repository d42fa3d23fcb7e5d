#pragma once

#include "kelo/gl/ui/wixel/item.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace kelo::wixel {

struct hsv {
    double hue = 0.0;  // a fraction of a full turn; -1/360 for a grey
    double saturation = 0.0;
    double value = 0.0;
};

// Where the picker's elements lie for a width.
struct color_picker_geometry {
    std::int32_t radius = 0;  // of the disc
    std::int32_t first_row = 0;  // the first row below the disc
    float bar_length = 0.0f;
    float swatch = 0.0f;
};
color_picker_geometry picker_geometry(std::int32_t width);

// What a press at a local point starts on: 0 nothing, 1 the disc, 2 the view
// toggle, 3 to 8 the bars (red, green, blue, hue, saturation, value), 9 to 20
// the palette swatches.
std::int32_t picker_area_at(std::int32_t lx, std::int32_t ly, std::int32_t width, bool extended);
// The hue and saturation of a point (dx, dy) from the disc centre: hue 0
// straight below, 0.5 straight above; saturation 1 beyond the rim.
hsv disc_pick(double dx, double dy, std::int32_t radius);
// A bar's quantity at a local x, within [0, 1]; nothing without bar length.
std::optional<double> bar_pick(std::int32_t lx, std::int32_t width, bool right_column);

// Chooses a colour with a hue disc, RGB and HSV bars and a palette, and
// reports it on behalf of a caller item; it can recolour a linked button
// live. Main thread only.
class color_picker : public item {
public:
    static constexpr std::int32_t type_code = 18;

    color_picker(const std::string& name, std::int32_t id);
    ~color_picker() override;

    std::int32_t type() const override { return type_code; }
    void draw(const point& origin, float alpha) override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool mouse_event(mouse_state& state) override;

    // Both give results within [0, 1].
    static hsv rgb_to_hsv(double r, double g, double b);
    static rgba hsv_to_rgb(double h, double s, double v);
    static rgba get_palette_color(std::int32_t index);

    const rgba& get_color() const { return color_; }
    void set_color(const rgba& color);
    const hsv& get_hsv() const { return hsv_; }
    bool is_extended() const { return is_extended_; }
    std::int32_t get_pressed_area() const { return pressed_area_; }
    void set_caller(std::int32_t id, const std::string& string_id);
    void set_linked_button(std::int32_t id, const std::string& string_id);

    void throw_color_changed(bool final);

private:
    void apply_area(const point& local);
    void release(const point& local);
    void update_linked_button();
    void draw_disc(const point& origin, float alpha);
    void draw_bars(const point& origin, float alpha);

    std::int32_t caller_id_ = invalid_id;
    std::string caller_string_id_;
    std::int32_t linked_button_id_ = invalid_id;
    std::string linked_button_string_id_;
    rgba color_ = white;
    hsv hsv_;
    bool is_extended_ = true;
    std::int32_t pressed_area_ = 0;
};

}  // namespace kelo::wixel
