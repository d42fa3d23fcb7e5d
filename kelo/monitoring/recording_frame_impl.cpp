/*
 * Keeps recorded statistics lines in sorted vectors and answers lookups by binary search. A
 * frame's lines get their order and unique ids in merge, which is what lets find trust
 * lower_bound; the frames constructors do the same for the frame index. The index lookups and
 * resize all go through filled_from, so they depend on filled_ staying ascending with one entry
 * per index. Rebuilding a full profiler is left to the moment someone asks for it.
 */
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

bool by_index(const recording_frames::filled_frame& a, const recording_frames::filled_frame& b)
{
    return a.index < b.index;
}

// One shared empty frame that lives until the program ends, so operator[] can return a reference
// even for an index without lines.
const recording_frame& no_lines()
{
    static const recording_frame empty;
    return empty;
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
    // The probe needs only an id, as by_id compares nothing else. lower_bound gives the first line
    // not below it, hence the equality check: with ids 2, 5, 9 a search for 6 lands on 9 and
    // yields null. The pointer is good until the next merge replaces the vector.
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
    // The caller gets its vector back empty, which the frames constructor relies on when it reuses
    // one buffer for several runs.
    lines.clear();
}

recording_frames::recording_frames(std::size_t count, std::vector<filled_frame> filled) : count_(count)
{
    std::erase_if(filled, [count](const filled_frame& f) { return f.index >= count || f.frame.empty(); });
    // Stable: the frames of one index stay in the order their lines came.
    std::stable_sort(filled.begin(), filled.end(), by_index);
    std::vector<recorded_profiler> lines;
    // Each pass takes one run of equal indices: 4, 1, 4 has been sorted to 1, 4, 4, giving a run
    // of one and a run of two.
    for (auto run = filled.begin(); run != filled.end();) {
        const auto run_end =
            std::find_if(run, filled.end(), [&run](const filled_frame& f) { return f.index != run->index; });
        if (run_end - run == 1) {
            filled_.push_back(std::move(*run));
        } else {
            // All lines of the index at once: joining them one part at a
            // time would copy the frame once per part.
            for (auto part = run; part != run_end; ++part)
                lines.insert(lines.end(), part->frame.begin(), part->frame.end());
            filled_.push_back({run->index, {}});
            filled_.back().frame.merge(lines);
        }
        run = run_end;
    }
    filled_.shrink_to_fit();
}

recording_frames::recording_frames(std::vector<recording_frame> frames) : count_(frames.size())
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].empty())
            filled_.push_back({i, std::move(frames[i])});
    }
}

const recording_frame& recording_frames::operator[](std::size_t index) const
{
    const auto found = filled_from(index);
    return found != filled_.end() && found->index == index ? found->frame : no_lines();
}

const recording_frame& recording_frames::at(std::size_t index) const
{
    if (index >= count_)
        throw std::out_of_range("recording_frames::at: no frame of that index");
    return (*this)[index];
}

recording_frames::const_iterator recording_frames::filled_from(std::size_t index) const
{
    return std::lower_bound(filled_.begin(), filled_.end(), filled_frame{index, {}}, by_index);
}

void recording_frames::resize(std::size_t count)
{
    count_ = count;
    // Growing finds nothing to erase. Shrinking to 3 with frames 1, 3, 5 filled keeps only 1,
    // since index 3 is already outside.
    filled_.erase(filled_from(count), filled_.end());
}

void recording_frames::clear()
{
    count_ = 0;
    filled_.clear();
}

}  // namespace kelo::monitoring
