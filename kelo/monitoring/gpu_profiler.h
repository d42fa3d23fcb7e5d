#pragma once

#include "kelo/gl/query.h"
#include "kelo/monitoring/gpu_backend.h"
#include "kelo/rate_limiter.h"
#include "kelo/singleton.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kelo::monitoring {

// GPU timing at frame boundaries. GPU timestamps complete after the CPU code
// that issued them, so before every buffer swap of the main context a frame
// timestamp is issued, and after it the frame timestamp of two frames earlier
// is read (waiting if needed) and the start and end timestamps that every
// GPU-timed profiler recorded two frames earlier are read without waiting and
// added to its GPU statistics. It is the profilers' GPU backend from its
// construction on: GPU-timed profilers built before it are not timed.
class gpu_profiler : public singleton<gpu_profiler>, public gpu_backend {
public:
    // The wait above which a wait for the frame timestamp is reported.
    static constexpr double long_wait_ms = 0.1;

    // gpu_backend
    void add(profiler& timed) override;
    void remove(profiler& timed) override;
    bool is_main_context_current() override;
    std::shared_ptr<gpu_query> create_query() override;
    void issue_timestamp(gpu_query& query) override;

    // Releases every listed profiler's queries (where the main context is
    // current) and empties the list.
    void clear();

    double get_gpu_frame_ms() const;
    double get_latency_ms() const;
    double get_wait_ms() const;
    std::size_t get_profiler_count() const;

    // The hook jobs (events 2, 3 and 5 of the GL hooks); each acts only with
    // the main GL context current on the calling thread.
    void issue_frame_query();
    void collect_results();
    void reset_queries();

    // Stores the last wait and reports one longer than long_wait_ms, at most
    // once per 3000 ms (of the system clock, given as now_ms).
    void note_wait(double wait_ms, std::int64_t now_ms);

private:
    friend class singleton<gpu_profiler>;
    gpu_profiler();
    ~gpu_profiler();

    struct gpu_query_slot {
        std::unique_ptr<gl::query> query;
        std::uint64_t gpu_timestamp = 0;  // ns
        std::uint64_t gl_time = 0;        // ns, when issued
    };

    void reset_profiler_queries(profiler& timed);

    mutable std::recursive_mutex mutex_;
    std::vector<profiler*> profilers_;
    double wait_ms_ = 0.0;
    std::uint64_t before_swap_hook_ = 0;
    std::uint64_t after_swap_hook_ = 0;
    std::uint64_t context_destroy_hook_ = 0;
    // Slot 0 is issued this frame, slot 1 is in flight, slot 2 is read.
    std::array<gpu_query_slot, 3> frame_queries_;
    std::uint64_t previous_gpu_timestamp_ = 0;
    double gpu_frame_ms_ = 0.0;
    double latency_ms_ = 0.0;
    rate_limiter wait_reports_{3000};
};

}  // namespace kelo::monitoring
