#pragma once

#include "kelo/font/font_text.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/timing/time.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace kelo::wixel {

// The spacing of a time bar's labelled divisions.
struct time_bar_step {
    std::int64_t frames = 0;  // per division
    double pixels = 0.0;      // per division; 0 when nothing can be divided
};
// For a bar of width pixels standing for total frames: the wished spacing
// rounded down to a round time (15, 5, 2 or 1 of the largest unit), at least
// 4 frames, doubled once when closer than the minimum spacing. An empty bar
// or duration gives no step.
time_bar_step choose_time_bar_step(std::int32_t width, std::int64_t total_frames, std::int32_t division_interval,
                                   std::int32_t min_division_interval);
// The frame under a local x: 0 for an empty bar or duration.
std::int64_t time_bar_frame_at(double lx, std::int32_t width, std::int64_t total_frames);

// A time ruler: round time-code divisions over a black bar, a marker for the
// current time that is dragged or double-clicked, and a reference time that
// fades in and out. Reports the current time in frames. Main thread only.
class time_bar_widget : public item {
public:
    static constexpr std::int32_t type_code = 34;

    explicit time_bar_widget(std::int32_t id);
    ~time_bar_widget() override;

    std::int32_t type() const override { return type_code; }
    void draw(const point& origin, float alpha) override;
    void load(std::istream& stream) override;
    void save(std::ostream& stream) override;
    bool mouse_event(mouse_state& state) override;
    void process_event(const event& e) override;

    const kelo::time& get_current_time() const { return current_time_; }
    void set_current_time(const kelo::time& t) { current_time_ = t; }
    const kelo::time& get_reference_time() const { return reference_time_; }
    void set_reference_time(const kelo::time& t) { reference_time_ = t; }
    const kelo::time& get_max_time_frame() const { return max_time_frame_; }
    void set_max_time_frame(const kelo::time& t) { max_time_frame_ = t; }
    std::int32_t get_division_interval() const { return division_interval_; }
    std::int32_t get_min_division_interval() const { return min_division_interval_; }
    // Spacings of 0 or less are refused.
    void set_division_intervals(std::int32_t interval, std::int32_t min_interval);
    bool shows_reference_time() const { return show_reference_time_; }
    void set_show_reference_time(bool value) { show_reference_time_ = value; }
    float get_reference_time_alpha() const { return reference_time_alpha_; }
    const rgba& get_marker_color() const { return marker_color_; }
    void set_marker_color(const rgba& color) { marker_color_ = color; }
    void set_marker_shown(bool value) { marker_shown_ = value; }
    // One frame of the reference fade: 0.1 towards shown or hidden.
    void step_reference_fade();
    // The labels a draw at this origin would write, left to right.
    std::vector<std::string> visible_labels(const point& origin) const;

    void throw_value_changed(bool final);

private:
    std::int64_t total_frames() const { return max_time_frame_.get_total_frames(); }
    std::int32_t parent_width() const;

    kelo::time current_time_;
    kelo::time reference_time_;
    kelo::time max_time_frame_;
    std::int32_t division_interval_ = 160;
    std::int32_t min_division_interval_ = 80;
    bool show_reference_time_ = false;
    float reference_time_alpha_ = 0.0f;
    rgba marker_color_{1.0, 0.0, 0.0, 1.0};
    bool marker_shown_ = true;
    std::vector<font_text> label_cache_;
};

}  // namespace kelo::wixel
