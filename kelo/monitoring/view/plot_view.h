#pragma once

#include "kelo/monitoring/profiler.h"
#include "kelo/monitoring/recording_frame.h"
#include "kelo/monitoring/view/plot_geometry.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
    // The samples oldest first: all of them, or `count` from the
    // `first`-oldest on.
    std::vector<double> in_order() const;
    std::vector<double> in_order(std::size_t first, std::size_t count) const;
};

// A curve over a loaded recording: the nine column values of each frame
// that holds the profiler; every other frame counts 0. It costs nothing for
// frames without the profiler, however many the recording counts.
struct recorded_series {
    struct sample {
        std::size_t frame = 0;
        std::array<double, 9> values{};
    };
    std::size_t frame_count = 0;
    // In frame order.
    std::vector<sample> samples;

    // Column `column` of the frames first to first + count - 1.
    std::vector<double> values_of(std::size_t column, std::size_t first, std::size_t count) const;
};

// One plotted profiler: its colour and one series per statistic column,
// or, once filled from a recording, the recording's values.
struct plot_curve {
    static constexpr std::size_t column_count = 9;
    static constexpr std::size_t live_samples = 100;

    const plot_color* color_ = nullptr;
    std::vector<sample_series> series_;
    std::optional<recorded_series> recorded_;

    explicit plot_curve(const plot_color& color);
    // How many steps the curve spans: its ring, or the recording's frames.
    std::size_t steps() const;
    // The samples of a column for the steps first to first + count - 1,
    // oldest (or first frame) first.
    std::vector<double> shown(std::size_t column, std::size_t first, std::size_t count) const;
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
    // The shown frame changed: the plot scrolls its cursor into view.
    static constexpr std::uint32_t flag_show_cursor = 0x20;

    static constexpr std::int32_t column_count = 9;

    // False (and `color` untouched) when the id is plotted already; else the
    // curve takes the palette entry of the number of curves and `color` a copy.
    bool add(std::uint32_t id, plot_color& color);
    void remove(std::uint32_t id);
    void clear();
    bool has_curve(std::uint32_t id) const;
    std::size_t size() const;
    // One live sample per column, for a plotted id. A curve filled from a
    // recording takes none (it shows the recording) unless the recording
    // had no frame: the curve is then a live ring again.
    void update(std::uint32_t id, const profiler& source);
    // The plotted id's series over the whole recording, frame f at step f;
    // 0 where a frame lacks the profiler. Only the frames holding it are kept.
    void fill_from_recording(std::uint32_t id, const recording_frames& frames);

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
        // The curve's whole span, and the steps `samples` hold of it.
        std::size_t steps = 0;
        std::size_t first = 0;
        std::vector<double> samples;
    };
    std::vector<shown_curve> get_shown_curves() const;
    // Only the steps `window` picks of each curve's span: a drawing copies
    // what it shows, however long the recording.
    using step_window = std::function<step_range(std::size_t steps)>;
    std::vector<shown_curve> get_shown_curves(const step_window& window) const;
    // The samples every curve keeps, live and recorded.
    std::size_t get_sample_count() const;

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
