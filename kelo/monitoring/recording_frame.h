#pragma once

#include "kelo/monitoring/profiler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelo::monitoring {

// What a data line of a recording holds of one profiler: its id, its CPU
// count (which stands for the GPU count too) and the five CPU and five GPU
// values (last, min, max, total, usage). A loaded recording keeps millions
// of these, so they hold nothing else.
struct recorded_profiler {
    std::uint32_t id = 0;
    std::int32_t count = 0;
    double cpu[5] = {};
    double gpu[5] = {};

    // A default profiler with this id and these statistics on both sides.
    profiler to_profiler() const;
};

// One frame of a loaded recording: its profilers in ascending id order,
// looked up like a map from id to profiler.
class recording_frame {
public:
    using const_iterator = std::vector<recorded_profiler>::const_iterator;

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }

    // Null when the frame holds no line for the id.
    const recorded_profiler* find(std::uint32_t id) const;
    std::size_t count(std::uint32_t id) const { return find(id) ? 1 : 0; }
    // The id's profiler, rebuilt from its line; std::out_of_range when the
    // frame holds none.
    profiler at(std::uint32_t id) const;

    // Adds lines in the order they were read; for an id already in the frame
    // the earlier line wins. The frame keeps exactly what it holds.
    void merge(std::vector<recorded_profiler>& lines);

private:
    std::vector<recorded_profiler> lines_;
};

}  // namespace kelo::monitoring
