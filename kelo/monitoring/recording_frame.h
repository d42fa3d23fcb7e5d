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

// The frames of a loaded recording: how many there are and, by index, the
// frames that hold lines. A frame without lines costs nothing, so a
// recording may count far more frames than it holds lines.
class recording_frames {
public:
    struct filled_frame {
        std::size_t index = 0;
        recording_frame frame;
    };
    using const_iterator = std::vector<filled_frame>::const_iterator;

    recording_frames() = default;
    // `count` frames, of which `filled` hold lines (in any order; frames
    // beyond the count are dropped, lines of a frame given twice join it,
    // the earlier line of an id winning).
    recording_frames(std::size_t count, std::vector<filled_frame> filled);
    // The frames as they come, frame i at index i.
    explicit recording_frames(std::vector<recording_frame> frames);

    // The number of frames, with or without lines.
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The frame at `index`: an empty one when it holds no line or lies
    // beyond the recording.
    const recording_frame& operator[](std::size_t index) const;
    // The same; std::out_of_range beyond the recording.
    const recording_frame& at(std::size_t index) const;

    // The frames that hold lines, in index order.
    const std::vector<filled_frame>& get_filled() const { return filled_; }
    // The first of them at or after `index`.
    const_iterator filled_from(std::size_t index) const;

    // Fewer frames: the filled frames beyond go; more: the new ones are empty.
    void resize(std::size_t count);
    void clear();

private:
    std::size_t count_ = 0;
    std::vector<filled_frame> filled_;
};

}  // namespace kelo::monitoring
