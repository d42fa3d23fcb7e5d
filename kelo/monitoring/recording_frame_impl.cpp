#include "kelo/monitoring/recording_frame.h"

#include <algorithm>
#include <stdexcept>

namespace kelo::monitoring {

namespace {

bool by_id(const recorded_profiler& a, const recorded_profiler& b)
{
    return a.id < b.id;
}

bool same_id(const recorded_profiler& a, const recorded_profiler& b)
{
    return a.id == b.id;
}

void fill_side(profiler_stats& stats, std::int32_t count, const double (&values)[5])
{
    stats.count = count;
    stats.last = values[0];
    stats.min = values[1];
    stats.max = values[2];
    stats.total = values[3];
    stats.usage = values[4];
}

}  // namespace

profiler recorded_profiler::to_profiler() const
{
    profiler result;
    result.set_id(id);
    fill_side(result.get_cpu_stats(), count, cpu);
    fill_side(result.get_gpu_stats(), count, gpu);
    return result;
}

const recorded_profiler* recording_frame::find(std::uint32_t id) const
{
    const auto found = std::lower_bound(lines_.begin(), lines_.end(), recorded_profiler{id}, by_id);
    return found != lines_.end() && found->id == id ? &*found : nullptr;
}

profiler recording_frame::at(std::uint32_t id) const
{
    const recorded_profiler* found = find(id);
    if (!found)
        throw std::out_of_range("recording_frame::at: no profiler of that id");
    return found->to_profiler();
}

void recording_frame::merge(std::vector<recorded_profiler>& lines)
{
    if (lines.empty())
        return;
    // The frame's own lines were read first: in a stable sort they stay
    // ahead of later lines of the same id, which unique then drops.
    lines.insert(lines.begin(), lines_.begin(), lines_.end());
    std::stable_sort(lines.begin(), lines.end(), by_id);
    lines.erase(std::unique(lines.begin(), lines.end(), same_id), lines.end());
    // A fresh vector of exactly this size: no growth slack is kept.
    lines_ = std::vector<recorded_profiler>(lines.begin(), lines.end());
    lines.clear();
}

}  // namespace kelo::monitoring
