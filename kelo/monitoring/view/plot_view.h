#pragma once

#include "kelo/monitoring/profiler.h"
#include "kelo/monitoring/recording_frame.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kelo::monitoring {

using plot_color = std::array<double, 4>;

// The 13 curve colours, in the order new curves take them.
const std::vector<plot_color>& plot_palette();

// The samples of one statistic column: a ring whose newest sample is at
// `position_`, read oldest first from position_ + 1.
struct sample_series {
    std::vector<double> samples_;
    std::uint32_t position_ = 0;

    // Appends a sample, overwriting the oldest. An empty series (filled from
    // a recording of no frame) becomes a live ring again first.
    void push(double value);
    // The samples oldest first.
    std::vector<double> in_order() const;
};

// One plotted profiler: its colour and one series per statistic column.
struct plot_curve {
    static constexpr std::size_t column_count = 9;
    static constexpr std::size_t live_samples = 100;

    const plot_color* color_ = nullptr;
    std::vector<sample_series> series_;

    explicit plot_curve(const plot_color& color);
};

// The curves of the plotted profilers and the settings the plot panel draws
// them with. One mutex guards the curves for every caller: the frame
// handler feeds them on a network thread while commands add and remove
// them on the main thread.
class plot_view {
public:
    // Plot flags: requests for the plot panel's next update.
    static constexpr std::uint32_t flag_height = 0x1;
    static constexpr std::uint32_t flag_curves = 0x4;
    static constexpr std::uint32_t flag_plot_item = 0x8;
    static constexpr std::uint32_t flag_scale = 0x10;

    static constexpr std::int32_t column_count = 9;

    // False (and `color` untouched) when the id is plotted already; else the
    // curve takes the palette entry of the number of curves and `color` a copy.
    bool add(std::uint32_t id, plot_color& color);
    void remove(std::uint32_t id);
    void clear();
    bool has_curve(std::uint32_t id) const;
    std::size_t size() const;
    // One live sample per column, for a plotted id.
    void update(std::uint32_t id, const profiler& source);
    // The plotted id's series over the whole recording, frame f at step f;
    // 0 where a frame lacks the profiler.
    void fill_from_recording(std::uint32_t id, const std::vector<recording_frame>& frames);

    // Column k shows up to 1000 for the calls, 50 for the average, else 100.
    void set_column(std::int32_t column);
    std::int32_t get_column() const { return column_; }
    void set_range(double y_min, double y_max);
    double get_y_min() const { return y_min_; }
    double get_y_max() const { return y_max_; }
    std::uint32_t get_grid_lines() const { return grid_lines_; }
    void set_cursor(float frame) { cursor_ = frame; }
    float get_cursor() const { return cursor_; }

    void request(std::uint32_t flags) { flags_ |= flags; }
    std::uint32_t get_flags() const { return flags_; }
    void clear_flags() { flags_ = 0; }

    // The shown column's samples of every curve, oldest first, in id order,
    // with their colours: what a drawing needs, copied under the lock.
    struct shown_curve {
        plot_color color;
        std::vector<double> samples;
    };
    std::vector<shown_curve> get_shown_curves() const;

    std::recursive_mutex& get_mutex() const { return mutex_; }

private:
    float cursor_ = 0.0f;
    std::int32_t column_ = 4;
    std::map<std::uint32_t, std::shared_ptr<plot_curve>> curves_;
    std::atomic<std::uint32_t> flags_{flag_height};
    double y_min_ = 0.0;
    double y_max_ = 100.0;
    std::uint32_t grid_lines_ = 10;
    mutable std::recursive_mutex mutex_;
};

}  // namespace kelo::monitoring
