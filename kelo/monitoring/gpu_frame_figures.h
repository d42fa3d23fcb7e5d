#pragma once

#include <cstdint>
#include <optional>

namespace kelo::monitoring {

// What one read frame timestamp gives, in milliseconds.
struct gpu_frame_figures {
    double frame_ms = 0.0;    // GPU time since the previous frame timestamp read
    double latency_ms = 0.0;  // GPU timestamp minus the GL time when it was issued
};

// The figures of a frame timestamp, differences taken in unsigned 64-bit
// nanoseconds. Without an earlier timestamp (previous 0) the frame time is 0
// rather than the time since the GPU's epoch.
gpu_frame_figures compute_frame_figures(std::uint64_t gpu_timestamp_ns, std::uint64_t gl_time_at_issue_ns,
                                        std::uint64_t previous_gpu_timestamp_ns);

// The duration of a profiler's call from its start and end timestamps; none
// when the end reads before the start (a result not there yet reads 0).
std::optional<double> compute_sample_ms(std::uint64_t start_ns, std::uint64_t end_ns);

}  // namespace kelo::monitoring
