#pragma once

#include "kelo/gl/ui/wixel/item.h"

#include <cstdint>
#include <iosfwd>
#include <map>

namespace kelo::wixel {

// Values to pixels across a pan-zoom slider of width w: -1 when the range
// or the room between the knobs is empty.
double pan_zoom_pixel(double v, double min, double max, std::int32_t w, std::int32_t knob);

// The bounds of a range after one wheel step (forward zooms in), before
// re-centring: the step is a share of the range's own width.
struct pan_zoom_range {
    double low = 0.0;
    double high = 0.0;
};
pan_zoom_range pan_zoom_wheel(const pan_zoom_range& r, double min, double max, bool forward, bool shift);
// Moves the range by d, limited so that it stays within [min, max].
pan_zoom_range pan_zoom_shift(const pan_zoom_range& r, double min, double max, double d);

// Selects [low, high] within [min, max]: ends dragged one at a time, the
// middle pans, the wheel zooms round the pointer, a double click jumps to
// the nearest marker. Main thread only.
class pan_zoom_slider : public item {
public:
    static constexpr std::int32_t type_code = 7;
    static constexpr double min_width = 0.000005;

    struct marker {
        double start = 0.0;
        double end = 0.0;
        bool shown = true;
        rgba color = white;
    };

    pan_zoom_slider(std::int32_t id, double low, double high, double min, double max);
    ~pan_zoom_slider() override;

    std::int32_t type() const override { return type_code; }
    void draw(const point& origin, float alpha) override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool mouse_event(mouse_state& state) override;
    void mouse_on(const point& local) override;
    void mouse_out() override;
    void process_event(const event& e) override;

    double get_low_value() const { return low_value_; }
    double get_high_value() const { return high_value_; }
    double get_min_value() const { return min_value_; }
    double get_max_value() const { return max_value_; }
    std::int32_t get_knob_size() const { return knob_size_; }
    std::int32_t get_hovered_part() const { return hovered_part_; }
    void set_range(double low, double high)
    {
        low_value_ = low;
        high_value_ = high;
    }
    // Markers are the application's: spans of the full range under a key.
    void set_marker(std::int32_t key, const marker& m) { markers_[key] = m; }
    void remove_marker(std::int32_t key) { markers_.erase(key); }
    const std::map<std::int32_t, marker>& get_markers() const { return markers_; }
    void set_fixed_width(bool value) { fixed_width_ = value; }

    // Puts the marker's start at that fraction of the range; no event.
    void move_range_to_marker(std::int32_t key, double fraction);
    void throw_value_changed(bool final);

private:
    double px(double v) const;
    // The width between the two knob zones; 64-bit for any knob size.
    std::int64_t knob_room() const;
    // 2 low end, 3 high end, 1 inside the range, 0 elsewhere.
    std::int32_t part_at(std::int32_t lx) const;
    bool drag(const mouse_state& state);
    bool release();
    void recentre(std::int32_t lx);

    double low_value_ = 0.0;
    double high_value_ = 1.0;
    double min_value_ = 0.0;
    double max_value_ = 1.0;
    std::map<std::int32_t, marker> markers_;
    bool fixed_width_ = false;
    bool low_grabbed_ = false;
    bool high_grabbed_ = false;
    bool middle_grabbed_ = false;
    std::int32_t hovered_part_ = -1;
    std::int32_t knob_size_ = 6;
};

}  // namespace kelo::wixel
