// The pan-zoom slider's mapping, input, events and layout block.
#include "kelo/gl/ui/wixel/pan_zoom_slider.h"

#include "kelo/gl/ui/wixel/layout_file.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/kelo_assert.h"
#include "kelo/system/cursor_ids.h"

#include <algorithm>
#include <cmath>

namespace kelo::wixel {

namespace {

// One drag at a time: shared by every pan-zoom slider.
struct pan_zoom_drag_state {
    // Where the button went down, in UI coordinates; release places the pointer relative to it.
    point press;
    // Sum of the changes the drag really made, in value units and after limiting.
    double accumulated = 0.0;
};
pan_zoom_drag_state pan_zoom_drag_;

// Drops the fraction, so 33.9 gives 33. The clamp comes before the cast because converting a
// double outside the integer's range is undefined; a value that is not finite gives -1.
std::int32_t trunc_pixel(double v)
{
    return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(v, -1.0e9, 1.0e9)) : -1;
}

void set_cursor_shape(std::int32_t id)
{
    if (wixel_interface* ui = wixel_interface::current())
        ui->platform().set_cursor_shape(id);
}

}  // namespace

// The range maps onto the width less a knob at each end. For 0 to 1 on a width of 120 with knobs
// of 6, 108 pixels remain, so 0.25 lands on 0.25 * 108 + 6 = 33.
double pan_zoom_pixel(double v, double min, double max, std::int32_t w, std::int32_t knob)
{
    const std::int64_t avail = std::int64_t{w} - 2 * std::int64_t{knob};
    // The test below is written as a negation so that a span that is not a number is refused along
    // with zero and negative ones.
    const double span = max - min;
    // No room between the knobs or no range: nothing to map onto.
    if (!(span > 0.0) || avail <= 0)
        return -1.0;
    const double p = (v - min) * avail / span + knob;
    return std::isfinite(p) ? p : -1.0;
}

// Zooming in takes an eighth of the width off each end, so 0 to 1 becomes 0.125 to 0.875. Zooming
// out adds a fifth at each end, so 0.4 to 0.6 becomes 0.36 to 0.64. Shift makes either step a
// tenth as large.
pan_zoom_range pan_zoom_wheel(const pan_zoom_range& r, double min, double max, bool forward, bool shift)
{
    const double w = r.high - r.low;
    pan_zoom_range out = r;
    if (forward) {
        double step = w * 0.125 * (shift ? 0.1 : 1.0);
        // A step that would leave less than min_width is replaced by the one that leaves exactly
        // min_width about the same centre.
        if ((r.high - step) - (r.low + step) < pan_zoom_slider::min_width)
            step = (w - pan_zoom_slider::min_width) * 0.5;
        out.low += step;
        out.high -= step;
    } else {
        const double step = w * 0.2 * (shift ? 0.1 : 1.0);
        // Each end is limited by itself, so next to a bound the range grows mainly on the other
        // side.
        out.low = std::max(out.low - step, min);
        out.high = std::min(out.high + step, max);
    }
    return out;
}

// Cuts the distance rather than the ends, which keeps the width: 0.7 to 0.9 moved by 0.3 within 0
// to 1 goes only 0.1, to 0.8 to 1.
pan_zoom_range pan_zoom_shift(const pan_zoom_range& r, double min, double max, double d)
{
    if (r.low + d < min)
        d = min - r.low;
    else if (r.high + d > max)
        d = max - r.high;
    return {r.low + d, r.high + d};
}

pan_zoom_slider::pan_zoom_slider(std::int32_t id, double low, double high, double min, double max)
    : item("", id), low_value_(low), high_value_(high), min_value_(min), max_value_(max)
{
    accept_scroll_events_ = true;
    set_size(120, 10);
}

pan_zoom_slider::~pan_zoom_slider() = default;

std::int64_t pan_zoom_slider::knob_room() const
{
    return std::int64_t{size_.width} - 2 * std::int64_t{knob_size_};
}

double pan_zoom_slider::px(double v) const
{
    return pan_zoom_pixel(v, min_value_, max_value_, size_.width, knob_size_);
}

// The knobs lie outside the range: with the low end at pixel 33 and a knob of 6, pixels 28 to 33
// are the low knob. It is tested first, so it wins where the two overlap. With a fixed width both
// knobs report as the inside.
std::int32_t pan_zoom_slider::part_at(std::int32_t lx) const
{
    const std::int32_t xl = trunc_pixel(px(low_value_));
    const std::int32_t xh = trunc_pixel(px(high_value_));
    if (lx >= xl - knob_size_ + 1 && lx <= xl)
        return fixed_width_ ? 1 : 2;
    if (lx >= xh && lx <= xh + knob_size_ - 1)
        return fixed_width_ ? 1 : 3;
    if (lx > xl && lx < xh)
        return 1;
    return 0;
}

void pan_zoom_slider::mouse_on(const point& local)
{
    item::mouse_on(local);
    hovered_part_ = part_at(local.x);
    set_cursor_shape(hovered_part_ == 2 || hovered_part_ == 3 ? cursor_id::size_w_e : cursor_id::arrow);
}

void pan_zoom_slider::mouse_out()
{
    hover_ = false;
    // part_at does not return -1, so no part is lit in draw.
    hovered_part_ = -1;
    set_cursor_shape(cursor_id::arrow);
}

bool pan_zoom_slider::mouse_event(mouse_state& state)
{
    wixel_interface* ui = wixel_interface::current();
    const std::int32_t lx = state.local_position.x;
    switch (state.state) {
    case mouse_state::pressed: {
        const std::int32_t xl = trunc_pixel(px(low_value_));
        const std::int32_t xh = trunc_pixel(px(high_value_));
        low_grabbed_ = lx >= xl - knob_size_ + 1 && lx <= xl;
        high_grabbed_ = !low_grabbed_ && lx >= xh && lx <= xh + knob_size_ - 1;
        // A press that misses both knobs pans, even when it lies outside the selected range.
        middle_grabbed_ = !low_grabbed_ && !high_grabbed_;
        if (fixed_width_ && (low_grabbed_ || high_grabbed_))
            low_grabbed_ = high_grabbed_ = false;
        // The pointer is put back after each drag step, so it is hidden until release shows it
        // again.
        if (ui)
            ui->platform().hide_cursor();
        pan_zoom_drag_.press = state.position;
        pan_zoom_drag_.accumulated = 0.0;
        pressed_ = true;
        return true;
    }
    case mouse_state::dragged: return pressed_ ? drag(state) : false;
    case mouse_state::released: return release();
    case mouse_state::double_click: {
        // Starting from the slider's width, a marker counts only when its start is nearer than
        // that. Hidden markers take part, and on a tie the lower key stays because the comparison
        // is strict.
        double best = size_.width;
        std::int32_t key = invalid_id;
        for (const auto& [k, m] : markers_) {
            const double d = std::abs(px(m.start) - lx);
            if (d < best) {
                best = d;
                key = k;
            }
        }
        // The range moves first, so that the event carries the new ends.
        move_range_to_marker(key, 0.2);
        event e;
        e.type = type_code;
        e.event_type = 33;
        e.id = id_;
        e.a_data = low_value_;
        e.b_data = high_value_;
        e.need_remote_update = true;
        throw_event(std::move(e));
        return true;
    }
    case mouse_state::wheel_away:
    case mouse_state::wheel_towards: {
        if (!accept_scroll_events_)
            return false;
        // The zoom is worked out about the range's own centre; recentre then brings that centre
        // towards the pointer before the change is posted.
        const pan_zoom_range r = pan_zoom_wheel({low_value_, high_value_}, min_value_, max_value_,
                                                state.state == mouse_state::wheel_away, state.shift);
        low_value_ = r.low;
        high_value_ = r.high;
        recentre(lx);
        throw_value_changed(true);
        return true;
    }
    default: return false;
    }
}

bool pan_zoom_slider::drag(const mouse_state& state)
{
    // The pointer returns to the down position after each step, so this is the movement since the
    // last step and not since the press.
    const std::int32_t dx = state.position.x - state.down_position.x;
    if (dx == 0)
        return true;
    const std::int64_t avail = knob_room();
    // Pixels become values by the inverse of the drawing's scale: 27 pixels of 108 over a range of
    // 0 to 1 give 0.25.
    double delta = (max_value_ - min_value_) * dx / static_cast<double>(avail);
    // No room between the knobs: no step rather than an infinite one.
    if (avail <= 0 || !std::isfinite(delta))
        delta = 0.0;
    if (state.shift)
        delta *= 0.01;
    // Holds what is left of the step after the limits, which is what release needs to find the
    // pointer's place.
    double applied = 0.0;
    if (low_grabbed_) {
        const double before = low_value_;
        // The low end stops at the minimum on one side and min_width below the high end on the
        // other, so the ends cannot cross. The high end below mirrors this.
        if (low_value_ + delta < min_value_)
            low_value_ = min_value_;
        else if (!(low_value_ + delta < high_value_ - min_width))
            low_value_ = high_value_ - min_width;
        else
            low_value_ += delta;
        applied = low_value_ - before;
    } else if (high_grabbed_) {
        const double before = high_value_;
        if (high_value_ + delta > max_value_)
            high_value_ = max_value_;
        else if (!(high_value_ + delta > low_value_ + min_width))
            high_value_ = low_value_ + min_width;
        else
            high_value_ += delta;
        applied = high_value_ - before;
    } else if (middle_grabbed_) {
        const pan_zoom_range r = pan_zoom_shift({low_value_, high_value_}, min_value_, max_value_, delta);
        applied = r.low - low_value_;
        low_value_ = r.low;
        high_value_ = r.high;
    }
    throw_value_changed(false);
    // Returning the pointer lets a drag go on past the screen's edge, and makes the next dx start
    // from zero.
    if (wixel_interface* ui = wixel_interface::current())
        ui->force_cursor_position(ui->world_to_screen(state.down_position));
    pan_zoom_drag_.accumulated += applied;
    return true;
}

bool pan_zoom_slider::release()
{
    wixel_interface* ui = wixel_interface::current();
    if (pan_zoom_drag_.accumulated != 0.0 && ui) {
        // The applied change is turned back into pixels, so the pointer reappears where the
        // dragged part went: 0.25 of a range of 0 to 1 over 108 pixels is 27 to the right of the
        // press. The clamp keeps it within the slider.
        const double moved = pan_zoom_drag_.accumulated / (max_value_ - min_value_) * static_cast<double>(knob_room());
        const point g = global_position();
        point at = pan_zoom_drag_.press;
        at.x = std::clamp(at.x + (std::isfinite(moved) ? trunc_pixel(moved) : 0), g.x, g.x + size_.width);
        ui->force_cursor_position(ui->world_to_screen(at));
    }
    low_grabbed_ = high_grabbed_ = middle_grabbed_ = false;
    if (ui)
        ui->platform().show_cursor();
    pan_zoom_drag_.accumulated = 0.0;
    pressed_ = false;
    // Posted after a press without movement too, so each release ends in a final change.
    throw_value_changed(true);
    return true;
}

void pan_zoom_slider::recentre(std::int32_t lx)
{
    const std::int64_t avail = knob_room();
    if (avail <= 0)
        return;
    // The inverse of pan_zoom_pixel: pixel 60 on a width of 120 with knobs of 6 is (60 - 6) / 108
    // = 0.5. A range of 0.1 to 0.3 then moves by 0.3, to 0.4 to 0.6, unless a bound stops it.
    const double v =
        (static_cast<double>(lx) - knob_size_) / static_cast<double>(avail) * (max_value_ - min_value_) + min_value_;
    const double d = v - (low_value_ + (high_value_ - low_value_) * 0.5);
    if (!std::isfinite(d))
        return;
    const pan_zoom_range r = pan_zoom_shift({low_value_, high_value_}, min_value_, max_value_, d);
    low_value_ = r.low;
    high_value_ = r.high;
}

void pan_zoom_slider::move_range_to_marker(std::int32_t key, double fraction)
{
    const auto found = markers_.find(key);
    if (found == markers_.end())
        return;
    // The point of the range that should meet the marker's start. For 0.2 to 0.4 and a fraction of
    // 0.2 it is 0.24, so a marker at 0.5 moves the range by 0.26, to 0.46 to 0.66. Near a bound
    // the marker ends up at another fraction.
    const double target = low_value_ + (high_value_ - low_value_) * fraction;
    const pan_zoom_range r =
        pan_zoom_shift({low_value_, high_value_}, min_value_, max_value_, found->second.start - target);
    low_value_ = r.low;
    high_value_ = r.high;
}

void pan_zoom_slider::throw_value_changed(bool final)
{
    event e;
    e.type = type_code;
    e.event_type = 12;
    e.id = id_;
    e.a_data = low_value_;
    e.b_data = high_value_;
    // Drag steps pass false, while the wheel and the release pass true, so remote updates are
    // asked for once per finished change.
    e.need_remote_update = final;
    throw_event(std::move(e));
}

void pan_zoom_slider::process_event(const event& e)
{
    if (e.id != id_)
        return;
    if (e.event_type == 12) {
        // The ends are limited to this slider's own bounds, and the new range is stored without
        // posting an event, so an incoming change is not echoed.
        low_value_ = std::max(min_value_, e.a_data);
        high_value_ = std::min(max_value_, e.b_data);
        KELO_ASSERT(low_value_ < high_value_);
    } else if (e.event_type == 33) {
        move_range_to_marker(0, 0.2);
    }
}

// Writes the item's block first, then the values under the tags that load matches by name; a tag
// changed here must change there too. Markers and the fixed-width setting are not written.
void pan_zoom_slider::save(std::ostream& stream)
{
    using layout_file::write_value;
    stream << "<pan_zoom_slider>\n";
    stream << "<pan_zoom_slider_item> ";
    item::save(stream);
    stream << " </pan_zoom_slider_item> ";
    write_value(stream, "<low_value>", low_value_);
    write_value(stream, "<high_value>", high_value_);
    write_value(stream, "<min_value>", min_value_);
    write_value(stream, "<max_value>", max_value_);
    write_value(stream, "<knob_size>", knob_size_);
    stream << "</pan_zoom_slider>\n";
}

// A stream that does not open with this block leaves the slider as it was. Values are taken by tag
// in whatever order they come, and one whose tag is absent keeps its present value.
void pan_zoom_slider::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<pan_zoom_slider>"))
        return;
    read_block(stream, "<pan_zoom_slider>", [&](const std::string& token) {
        if (token == "<pan_zoom_slider_item>") {
            item::load(stream);
            expect(stream, "</pan_zoom_slider_item>");
        } else if (token == "<low_value>") {
            read_value(stream, token, low_value_, magnitudes);
        } else if (token == "<high_value>") {
            read_value(stream, token, high_value_, magnitudes);
        } else if (token == "<min_value>") {
            read_value(stream, token, min_value_, magnitudes);
        } else if (token == "<max_value>") {
            read_value(stream, token, max_value_, magnitudes);
        } else if (token == "<knob_size>") {
            read_value(stream, token, knob_size_, lengths);
        }
    });
}

}  // namespace kelo::wixel
