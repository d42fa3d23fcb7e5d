// The colour picker's conversions, geometry, input, event and layout block.
#include "kelo/gl/ui/wixel/color_picker.h"

#include "kelo/gl/ui/wixel/container.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelo::wixel {

namespace {

constexpr double pi = std::numbers::pi;

// Rounds to the nearest 8-bit step, so 0.5 gives 128. The clamp goes one past the range at each
// end, which keeps the cast defined for large values.
std::int32_t eight_bit(double v)
{
    return static_cast<std::int32_t>(std::clamp(v * 255.0 + 0.5, -1.0, 256.0));
}

// NaN has to be tested for first, since std::clamp would pass it through.
double to_unit_range(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

}  // namespace

// The disc starts 40 below the top and is followed by a gap of 30, which makes the 70 in
// first_row. Width 140 gives radius 60, first_row 190 and bar length 50. Narrow widths can make
// the results zero or negative, and the callers have to allow for that.
color_picker_geometry picker_geometry(std::int32_t width)
{
    color_picker_geometry g;
    g.radius = (width - 20) / 2;
    g.first_row = 70 + 2 * g.radius;
    g.bar_length = static_cast<float>(width) * 0.5f - 20.0f;
    g.swatch = static_cast<float>(width - 70) / 6.0f;
    return g;
}

std::int32_t picker_area_at(std::int32_t lx, std::int32_t ly, std::int32_t width, bool extended)
{
    const color_picker_geometry g = picker_geometry(width);
    const std::int32_t r = g.radius;
    const std::int32_t y0 = g.first_row;
    const std::int32_t half = width / 2;
    // The test covers the square around the disc, not the circle; disc_pick() limits the
    // saturation to 1 in the corners. A negative radius never matches.
    if (std::abs(lx - r - 10) <= r && std::abs(ly - r - 40) <= r)
        return 1;
    // Tested before the extended check, because the toggle has to work in both views.
    if (lx >= half - 8 && lx <= half + 8 && ly >= y0 - 8 && ly <= y0)
        return 2;
    if (!extended)
        return 0;
    for (std::int32_t row = 0; row < 3; ++row) {
        const std::int32_t top = y0 + 30 * row;
        // Ten units of bar plus three for the caret below it. At width 140 the point (100, 225)
        // falls in row 1, right column, and gives 7, the saturation bar.
        if (ly < top || ly > top + 13)
            continue;
        if (lx >= 10 && lx <= half - 10)
            return 3 + row;
        if (lx >= half + 10 && lx <= 2 * half - 10)
            return 6 + row;
    }
    const std::int32_t s = (width - 70) / 6;
    for (std::int32_t row = 0; row < 2; ++row) {
        const std::int32_t top = y0 + 60 + 10 * row + (3 + row) * s;
        if (ly < top || ly > top + s)
            continue;
        for (std::int32_t k = 0; k < 6; ++k) {
            const std::int32_t left = 10 + k * (s + 10);
            // At width 140, s is 11 and the first palette row starts at 283, so the point (35,
            // 290) lies in column 1, from 31 to 42, and gives 10.
            if (lx >= left && lx <= left + s)
                return 9 + 6 * row + k;
        }
    }
    return 0;
}

hsv disc_pick(double dx, double dy, std::int32_t radius)
{
    hsv out;
    const double d = std::sqrt(dx * dx + dy * dy);
    // A disc without radius has only its centre: no saturation there.
    out.saturation = d > radius ? 1.0 : (radius > 0 ? d / radius : 0.0);
    // The arctangent covers half a turn, so each side of the disc adds its own offset, and dx = 0
    // is handled apart to avoid dividing by zero. For (-1, 1) the angle is -pi/4 + pi/2 = pi/4, a
    // hue of 0.125.
    double angle = 0.0;
    if (dx < 0)
        angle = std::atan(dy / dx) + pi / 2;
    else if (dx > 0)
        angle = std::atan(dy / dx) + 3 * pi / 2;
    else
        angle = dy >= 0 ? 0.0 : pi;
    out.hue = angle / (2 * pi);
    return out;
}

std::optional<double> bar_pick(std::int32_t lx, std::int32_t width, bool right_column)
{
    const float b = static_cast<float>(width) * 0.5f - 20.0f;
    // A picker too narrow for its bars has nothing to pick there.
    if (!(b > 0.0f))
        return std::nullopt;
    // Takes off the column's left edge, 10 or 30 + b. At width 140, local x 105 in the right
    // column gives (75 - 50) / 50 = 0.5.
    const float x = right_column ? static_cast<float>(lx - 30) - b : static_cast<float>(lx - 10);
    return std::clamp(static_cast<double>(x / b), 0.0, 1.0);
}

// Finds the hue from the strongest component and the difference of the other two. For (1, 0, 0.5)
// that is -0.5 * 60 = -30, brought up to 330 degrees. Near-black and near-grey colours have no
// usable hue and keep the marker of -1 degree.
hsv color_picker::rgb_to_hsv(double r, double g, double b)
{
    hsv out;
    const double v = std::max({r, g, b});
    const double m = std::min({r, g, b});
    double degrees = -1.0;
    if (!(v > 0.001)) {
        out.saturation = 0.0;
    } else {
        const double d = v - m;
        out.saturation = d / v;
        if (!(out.saturation < 0.001)) {
            const std::int32_t top = eight_bit(v);
            // The strongest component is compared in 8-bit steps, so nearly equal components count
            // as a tie, and red is preferred before green and green before blue.
            if (eight_bit(r) == top)
                degrees = (g - b) / d;
            else if (eight_bit(g) == top)
                degrees = (b - r) / d + 2;
            else
                degrees = (r - g) / d + 4;
            degrees *= 60.0;
            if (!(degrees >= 0.0))
                degrees += 360.0;
            if (degrees > 360.0)
                degrees -= 360.0;
        }
    }
    out.hue = degrees * (1.0 / 360.0);
    out.value = v;
    return out;
}

// Splits the turn into six sectors and blends within one. Hue 0.25 is 90 degrees, sector 1 with f
// = 0.5, so full saturation and value give (0.5, 1, 0). The negated comparison sends a NaN
// saturation to the grey result too.
rgba color_picker::hsv_to_rgb(double h, double s, double v)
{
    if (!(s >= 0.001))
        return {to_unit_range(v), to_unit_range(v), to_unit_range(v), 1.0};
    // The remainder by a multiple of 360 keeps the hue and bounds the number, so the integer casts
    // below can't overflow.
    double degrees = std::fmod(h * 360.0, 360.0 * 1024.0);
    // NaN and infinite hues become 0, and so does anything that rounds to 360, such as 359.6.
    if (!std::isfinite(degrees) || static_cast<std::int64_t>(degrees + 0.5) == 360)
        degrees = 0.0;
    // Fractions of a degree are dropped here, and further whole turns are removed.
    degrees = static_cast<double>(static_cast<std::int64_t>(degrees) % 360);
    const double x = degrees / 60.0;
    const auto i = static_cast<std::int32_t>(x);
    const double f = x - i;
    const double p = (1 - s) * v;
    const double q = (1 - f * s) * v;
    const double t = (1 - (1 - f) * s) * v;
    rgba c{v, t, p, 1.0};
    switch (i) {
    case 1: c = {q, v, p, 1.0}; break;
    case 2: c = {p, v, t, 1.0}; break;
    case 3: c = {p, q, v, 1.0}; break;
    case 4: c = {t, p, v, 1.0}; break;
    case 5: c = {v, p, q, 1.0}; break;
    default: break;
    }
    // The grey hue marker gives a sector just below 0: keep every component a colour.
    return {to_unit_range(c[0]), to_unit_range(c[1]), to_unit_range(c[2]), 1.0};
}

// Six full hues and then six greys from black to white, matching the two rows of swatches. An
// index outside the table gives black.
rgba color_picker::get_palette_color(std::int32_t index)
{
    static constexpr rgba palette[12] = {{1, 0, 0, 1},       {1, 1, 0, 1},       {0, 1, 0, 1},
                                         {0, 1, 1, 1},       {0, 0, 1, 1},       {1, 0, 1, 1},
                                         {0, 0, 0, 1},       {0.2, 0.2, 0.2, 1}, {0.4, 0.4, 0.4, 1},
                                         {0.6, 0.6, 0.6, 1}, {0.8, 0.8, 0.8, 1}, {1, 1, 1, 1}};
    if (index < 0 || index >= 12)
        return black;
    return palette[index];
}

color_picker::color_picker(const std::string& name, std::int32_t id) : item(name, id)
{
    hsv_ = rgb_to_hsv(color_[0], color_[1], color_[2]);
    set_size(140, is_extended_ ? 320 : 200);
}

color_picker::~color_picker() = default;

// Clamps all four components, then derives the hue, saturation and value again so that both forms
// describe the same colour.
void color_picker::set_color(const rgba& color)
{
    color_ = {to_unit_range(color[0]), to_unit_range(color[1]), to_unit_range(color[2]), to_unit_range(color[3])};
    hsv_ = rgb_to_hsv(color_[0], color_[1], color_[2]);
}

void color_picker::set_caller(std::int32_t id, const std::string& string_id)
{
    caller_id_ = id;
    caller_string_id_ = string_id;
}

void color_picker::set_linked_button(std::int32_t id, const std::string& string_id)
{
    linked_button_id_ = id;
    linked_button_string_id_ = string_id;
}

// A press first fixes the area and then applies it, so a plain click already changes the colour. A
// release clears the area first, so apply_area() then does nothing and the colour from the last
// press or drag stands. The caller is told after the change, with the final flag set on release.
bool color_picker::mouse_event(mouse_state& state)
{
    const point local = state.local_position;
    if (state.state == mouse_state::pressed)
        pressed_area_ = picker_area_at(local.x, local.y, size_.width, is_extended_);
    else if (state.state == mouse_state::released)
        release(local);
    apply_area(local);
    if (caller_id_ != invalid_id)
        throw_color_changed(state.state == mouse_state::released);
    if (linked_button_id_ != invalid_id)
        update_linked_button();
    return true;
}

// The toggle and the swatches act on release, and only if the pointer is still over the area where
// the press began; sliding off cancels them.
void color_picker::release(const point& local)
{
    const std::int32_t area = pressed_area_;
    pressed_area_ = 0;
    if (area == 2) {
        const std::int32_t half = size_.width / 2;
        const std::int32_t y0 = picker_geometry(size_.width).first_row;
        if (local.x >= half - 8 && local.x <= half + 8 && local.y >= y0 - 8 && local.y <= y0) {
            is_extended_ = !is_extended_;
            size_ = {140, is_extended_ ? 360 : 200};
            // The height has changed, so the parent has to measure itself again.
            if (parent_)
                parent_->compute_size();
        }
        return;
    }
    if (area < 9 || area > 20)
        return;
    const float s = picker_geometry(size_.width).swatch;
    const std::int32_t y0 = picker_geometry(size_.width).first_row;
    const std::int32_t row = area < 15 ? 0 : 1;
    const std::int32_t k = area - 9 - 6 * row;
    const float top = static_cast<float>(y0 + 60 + 10 * row) + static_cast<float>(3 + row) * s;
    const float left = 10.0f + static_cast<float>(k) * (s + 10.0f);
    const auto lx = static_cast<float>(local.x);
    const auto ly = static_cast<float>(local.y);
    // Palette colours have an alpha of 1, and set_color() takes that over, unlike the disc and the
    // bars, which leave alpha alone.
    if (ly >= top && ly <= top + s && lx >= left && lx <= left + s)
        set_color(get_palette_color(area - 9));
}

// Works from the area where the press began, not from where the pointer is now, so a drag may
// leave the disc or bar and still steer it, held to its limits.
void color_picker::apply_area(const point& local)
{
    const color_picker_geometry g = picker_geometry(size_.width);
    if (pressed_area_ == 1) {
        const hsv picked = disc_pick(local.x - g.radius - 10, local.y - g.radius - 40, g.radius);
        hsv_.hue = picked.hue;
        hsv_.saturation = picked.saturation;
    } else if (pressed_area_ >= 3 && pressed_area_ <= 8) {
        const std::optional<double> v = bar_pick(local.x, size_.width, pressed_area_ >= 6);
        if (!v)
            return;
        if (pressed_area_ <= 5) {
            color_[static_cast<std::size_t>(pressed_area_ - 3)] = *v;
            // A red, green or blue bar changes one component and the HSV form follows from it; for
            // the disc and the HSV bars it goes the other way.
            hsv_ = rgb_to_hsv(color_[0], color_[1], color_[2]);
            return;
        }
        (pressed_area_ == 6 ? hsv_.hue : pressed_area_ == 7 ? hsv_.saturation : hsv_.value) = *v;
    } else {
        return;
    }
    // The HSV form is kept as picked and not computed back from the result. At value 0 the colour
    // is black, from which the hue and saturation could no longer be recovered.
    const rgba c = hsv_to_rgb(hsv_.hue, hsv_.saturation, hsv_.value);
    color_ = {c[0], c[1], c[2], color_[3]};
}

// The event carries the caller's ids with the picker's own type code, so it is reported on the
// caller's behalf. Red, green and blue are sent, but alpha is not.
void color_picker::throw_color_changed(bool final)
{
    event e;
    e.type = type_code;
    e.event_type = 12;
    e.id = caller_id_;
    e.string_id = caller_string_id_;
    e.a_data = color_[0];
    e.b_data = color_[1];
    e.c_data = color_[2];
    e.b_value = final;
    throw_event(std::move(e));
}

void color_picker::update_linked_button()
{
    wixel_interface* ui = wixel_interface::current();
    if (!ui)
        return;
    // Looked up anew on each call instead of holding a pointer, so a button that can't be found is
    // simply skipped.
    item* button = ui->get_item(linked_button_id_, linked_button_string_id_, item_type::button);
    if (!button)
        return;
    button->set_colors(color_, color_);
    // button::draw_look() uses a button's own colours only while automatic colour is off.
    button->set_automatic_color(false);
}

void color_picker::save(std::ostream& stream)
{
    using layout_file::write_value;
    stream << "<color_picker>\n";
    stream << "<color_picker_item> ";
    item::save(stream);
    stream << " </color_picker_item> ";
    write_value(stream, "<c_id>", caller_id_);
    // The string ids go through write_lines() and read_lines() as a pair, up to a closing tag,
    // unlike the single values around them.
    layout_file::write_lines(stream, "<c_sid>", caller_string_id_);
    write_value(stream, "<lb_id>", linked_button_id_);
    layout_file::write_lines(stream, "<lb_sid>", linked_button_string_id_);
    write_value(stream, "<is_extended>", is_extended_);
    stream << "</color_picker>\n";
}

void color_picker::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<color_picker>"))
        return;
    // Fields are matched by tag in whatever order they come, and a field that is absent keeps its
    // present value.
    read_block(stream, "<color_picker>", [&](const std::string& token) {
        if (token == "<color_picker_item>") {
            item::load(stream);
            expect(stream, "</color_picker_item>");
        } else if (token == "<c_id>") {
            read_value(stream, token, caller_id_);
        } else if (token == "<c_sid>") {
            caller_string_id_ = read_lines(stream, "</c_sid>");
        } else if (token == "<lb_id>") {
            read_value(stream, token, linked_button_id_);
        } else if (token == "<lb_sid>") {
            linked_button_string_id_ = read_lines(stream, "</lb_sid>");
        } else if (token == "<is_extended>") {
            // The view it was saved in; its size comes with the item block.
            read_value(stream, token, is_extended_);
        }
    });
}

}  // namespace kelo::wixel
