#include "kelo/monitoring/view/plot_view.h"

namespace kelo::monitoring {

const std::vector<plot_color>& plot_palette()
{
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
    position_ = static_cast<std::uint32_t>((static_cast<std::size_t>(position_) + 1) % samples_.size());
    samples_[position_] = value;
}

std::vector<double> sample_series::in_order() const
{
    std::vector<double> ordered;
    const std::size_t n = samples_.size();
    ordered.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        ordered.push_back(samples_[(position_ + 1 + i) % n]);
    return ordered;
}

plot_curve::plot_curve(const plot_color& color) : color_(&color)
{
    series_.resize(column_count);
    for (auto& series : series_)
        series.samples_.assign(live_samples, 0.0);
}

bool plot_view::add(std::uint32_t id, plot_color& color)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (curves_.count(id) != 0)
        return false;
    const auto& palette = plot_palette();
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
    for (std::size_t column = 0; column < plot_curve::column_count; ++column)
        found->second->series_[column].push(get_stat(static_cast<int>(column), source));
}

void plot_view::fill_from_recording(std::uint32_t id, const std::vector<recording_frame>& frames)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const auto found = curves_.find(id);
    if (found == curves_.end())
        return;
    const std::size_t n = frames.size();
    for (auto& series : found->second->series_) {
        series.samples_.assign(n, 0.0);
        // The step before the first frame: frame f lands on step f.
        series.position_ = n == 0 ? 0 : static_cast<std::uint32_t>(n - 1);
    }
    for (std::size_t f = 0; f < n; ++f) {
        for (auto& series : found->second->series_)
            series.position_ = static_cast<std::uint32_t>(f);
        const recorded_profiler* line = frames[f].find(id);
        if (!line)
            continue;
        const profiler recorded = line->to_profiler();
        for (std::size_t column = 0; column < plot_curve::column_count; ++column)
            found->second->series_[column].samples_[f] = get_stat(static_cast<int>(column), recorded);
    }
}

void plot_view::set_column(std::int32_t column)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    column_ = column;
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
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::vector<shown_curve> shown;
    if (column_ < 0 || column_ >= column_count)
        return shown;
    for (const auto& [id, curve] : curves_)
        shown.push_back({*curve->color_, curve->series_[static_cast<std::size_t>(column_)].in_order()});
    return shown;
}

}  // namespace kelo::monitoring
