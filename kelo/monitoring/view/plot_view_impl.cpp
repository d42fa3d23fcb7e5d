/*
 * Keeps one curve for each plotted profiler id and hands out copies of the samples to draw. Live
 * values go into one ring per statistic column; a recording replaces the rings with a sparse list
 * of the frames that hold the profiler, and steps() and shown() hide that difference from the
 * drawing. The map of curves is used only under the recursive mutex. Adding, removing or clearing
 * curves also raises flag_curves for the panel.
 */
#include "kelo/monitoring/view/plot_view.h"

#include <algorithm>

namespace kelo::monitoring {

namespace {

// Compares a sample with a bare frame number, the form lower_bound needs to search by frame.
bool before_frame(const recorded_series::sample& s, std::size_t frame)
{
    return s.frame < frame;
}

}  // namespace

const std::vector<plot_color>& plot_palette()
{
    // Curves keep pointers to these entries; a static constant vector never moves them, so the
    // pointers stay valid.
    static const std::vector<plot_color> palette{
        {1.0, 0.0, 0.0, 1.0},         {0.0, 1.0, 0.0, 1.0},         {0.0, 0.0, 1.0, 1.0},
        {0.953, 0.765, 0.0, 1.0},     {0.529, 0.337, 0.573, 1.0},   {0.953, 0.518, 0.0, 1.0},
        {0.631, 0.792, 0.945, 1.0},   {0.745, 0.0, 0.196, 1.0},     {0.761, 0.698, 0.502, 1.0},
        {0.0, 0.533, 0.337, 1.0},     {0.902, 0.561, 0.675, 1.0},   {0.863, 0.827, 0.0, 1.0},
        {0.553, 0.714, 0.0, 1.0},
    };
    return palette;
}

void sample_series::push(double value)
{
    if (samples_.empty()) {
        samples_.assign(plot_curve::live_samples, 0.0);
        position_ = 0;
    }
    // Steps to the oldest slot, which the new value overwrites: in a ring of 100, position 99 is
    // followed by 0.
    position_ = static_cast<std::uint32_t>((static_cast<std::size_t>(position_) + 1) % samples_.size());
    samples_[position_] = value;
}

std::vector<double> sample_series::in_order() const
{
    return in_order(0, samples_.size());
}

std::vector<double> sample_series::in_order(std::size_t first, std::size_t count) const
{
    std::vector<double> ordered;
    const std::size_t n = samples_.size();
    // Comparing with n - first avoids the overflow that first + count could have. An empty ring
    // gives count 0, so the modulo by n below is never reached.
    count = first < n ? std::min(count, n - first) : 0;
    ordered.reserve(count);
    // The slot after the newest sample is the oldest. With 4 samples and position_ 1, the slots
    // are read in the order 2, 3, 0, 1.
    for (std::size_t i = first; i < first + count; ++i)
        ordered.push_back(samples_[(position_ + 1 + i) % n]);
    return ordered;
}

std::vector<double> recorded_series::values_of(std::size_t column, std::size_t first, std::size_t count) const
{
    count = first < frame_count ? std::min(count, frame_count - first) : 0;
    std::vector<double> values(count, 0.0);
    // The binary search needs the samples in ascending frame order. With samples at frames 3 and
    // 7, asking for 4 steps from frame 2 gives 0, the value of frame 3, 0, 0.
    auto it = std::lower_bound(samples.begin(), samples.end(), first, before_frame);
    for (; it != samples.end() && it->frame < first + count; ++it)
        values[it->frame - first] = it->values[column];
    return values;
}

// Only the address of the colour is kept, so it must outlive the curve; plot_view passes a palette
// entry.
plot_curve::plot_curve(const plot_color& color) : color_(&color)
{
    // The rings start full of zeros, so a new curve spans all 100 steps at once and its samples
    // enter from the right.
    series_.resize(column_count);
    for (auto& series : series_)
        series.samples_.assign(live_samples, 0.0);
}

std::size_t plot_curve::steps() const
{
    // The column rings are filled and emptied together, so the first one's length stands for them
    // all.
    return recorded_ ? recorded_->frame_count : series_.front().samples_.size();
}

std::vector<double> plot_curve::shown(std::size_t column, std::size_t first, std::size_t count) const
{
    if (recorded_)
        return recorded_->values_of(column, first, count);
    return series_[column].in_order(first, count);
}

bool plot_view::add(std::uint32_t id, plot_color& color)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (curves_.count(id) != 0)
        return false;
    const auto& palette = plot_palette();
    // The palette wraps around: with 13 curves present the index is 13 % 13 = 0, and the next
    // curve takes the first colour again.
    const plot_color& entry = palette[curves_.size() % palette.size()];
    color = entry;
    curves_.emplace(id, std::make_shared<plot_curve>(entry));
    flags_ |= flag_curves;
    return true;
}

void plot_view::remove(std::uint32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    curves_.erase(id);
    flags_ |= flag_curves;
}

void plot_view::clear()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    curves_.clear();
    flags_ |= flag_curves;
}

bool plot_view::has_curve(std::uint32_t id) const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return curves_.count(id) != 0;
}

std::size_t plot_view::size() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return curves_.size();
}

void plot_view::update(std::uint32_t id, const profiler& source)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const auto found = curves_.find(id);
    if (found == curves_.end())
        return;
    plot_curve& curve = *found->second;
    if (curve.recorded_) {
        // After a recording without frames the rings are empty. Dropping it lets push() build 100
        // zeros again and store the value in slot 1, which in_order() reads last.
        if (curve.recorded_->frame_count != 0)
            return;
        curve.recorded_.reset();
    }
    for (std::size_t column = 0; column < plot_curve::column_count; ++column)
        curve.series_[column].push(get_stat(static_cast<int>(column), source));
}

void plot_view::fill_from_recording(std::uint32_t id, const recording_frames& frames)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const auto found = curves_.find(id);
    if (found == curves_.end())
        return;
    recorded_series recorded;
    recorded.frame_count = frames.size();
    // Only filled frames are visited, and values_of() relies on their indices arriving in
    // ascending order.
    for (const auto& filled : frames.get_filled()) {
        const recorded_profiler* line = filled.frame.find(id);
        if (!line)
            continue;
        const profiler values = line->to_profiler();
        recorded_series::sample& sample = recorded.samples.emplace_back();
        sample.frame = filled.index;
        for (std::size_t column = 0; column < plot_curve::column_count; ++column)
            sample.values[column] = get_stat(static_cast<int>(column), values);
    }
    recorded.samples.shrink_to_fit();
    plot_curve& curve = *found->second;
    curve.recorded_ = std::move(recorded);
    // The ring is not shown any more; a later live sample starts a new one.
    for (auto& series : curve.series_) {
        // Assigning a new vector gives the memory back, whereas clear() would keep the capacity.
        series.samples_ = std::vector<double>();
        series.position_ = 0;
    }
}

void plot_view::set_column(std::int32_t column)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    column_ = column;
    // Replaces an upper limit given through set_range; y_min_ stays as it was.
    y_max_ = column == 0 ? 1000.0 : column == 2 ? 50.0 : 100.0;
}

void plot_view::set_range(double y_min, double y_max)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    y_min_ = y_min;
    y_max_ = y_max;
}

std::vector<plot_view::shown_curve> plot_view::get_shown_curves() const
{
    return get_shown_curves([](std::size_t steps) { return step_range{0, steps}; });
}

std::vector<plot_view::shown_curve> plot_view::get_shown_curves(const step_window& window) const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::vector<shown_curve> shown;
    // set_column stores its argument unchecked, so this test keeps a bad column from indexing past
    // the nine values.
    if (column_ < 0 || column_ >= column_count)
        return shown;
    const auto column = static_cast<std::size_t>(column_);
    for (const auto& [id, curve] : curves_) {
        const std::size_t steps = curve->steps();
        // The window runs with the mutex held, so it must not wait for a thread that needs this
        // plot_view.
        const step_range range = window(steps);
        shown.push_back({*curve->color_, steps, range.first, curve->shown(column, range.first, range.count)});
    }
    return shown;
}

std::size_t plot_view::get_sample_count() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::size_t count = 0;
    for (const auto& [id, curve] : curves_) {
        for (const auto& series : curve->series_)
            count += series.samples_.size();
        // Each recorded frame kept counts nine values: 20 frames add 180, while a live curve adds
        // 9 * 100 = 900.
        if (curve->recorded_)
            count += curve->recorded_->samples.size() * plot_curve::column_count;
    }
    return count;
}

}  // namespace kelo::monitoring
