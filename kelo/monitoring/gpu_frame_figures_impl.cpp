/*
 * Turns nanosecond timestamps into millisecond figures, subtracting as integers before converting
 * to double so that large timestamps lose no precision.
 */
#include "kelo/monitoring/gpu_frame_figures.h"

namespace kelo::monitoring {

namespace {
constexpr double ns_to_ms = 0.000001;
}  // namespace

gpu_frame_figures compute_frame_figures(std::uint64_t gpu_timestamp_ns, std::uint64_t gl_time_at_issue_ns,
                                        std::uint64_t previous_gpu_timestamp_ns)
{
    gpu_frame_figures figures;
    figures.latency_ms = static_cast<double>(gpu_timestamp_ns - gl_time_at_issue_ns) * ns_to_ms;
    if (previous_gpu_timestamp_ns != 0)
        figures.frame_ms = static_cast<double>(gpu_timestamp_ns - previous_gpu_timestamp_ns) * ns_to_ms;
    return figures;
}

std::optional<double> compute_sample_ms(std::uint64_t start_ns, std::uint64_t end_ns)
{
    // Tested first because the unsigned difference would wrap; 5000000 to 7500000 gives 2.5 ms,
    // equal timestamps give 0.
    if (end_ns < start_ns)
        return std::nullopt;
    return static_cast<double>(end_ns - start_ns) * ns_to_ms;
}

}  // namespace kelo::monitoring
