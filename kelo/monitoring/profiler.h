#pragma once

#include "kelo/monitoring/gpu_backend.h"
#include "kelo/monitoring/profiler_clock.h"
#include "kelo/monitoring/profiler_stats.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace kelo::monitoring {

// One named, timed section of code with its CPU and GPU statistics for the
// current period. The thread that owns its tree starts and stops it; copies
// (taken under the owner's tree lock) travel in messages and recordings.
class profiler {
public:
    profiler() = default;
    // A GPU-timed profiler registers with the installed GPU backend.
    profiler(const std::string& name, bool cpu, bool gpu);
    // A copy is never registered with the GPU backend.
    profiler(const profiler& other);
    profiler& operator=(const profiler& other);
    ~profiler();

    // Measurement with the profiler clock. Neither takes a lock: the caller
    // owns the profiler (or holds its tree's lock).
    void start()
    {
        if (enabled_)
            start_at(cpu_ ? profiler_clock::now() : 0);
    }
    void stop()
    {
        if (enabled_ && started_)
            stop_at(cpu_ ? profiler_clock::now() : 0);
    }
    // The same with a clock reading taken by the caller (in profiler_clock
    // ticks), so a caller can read the clock outside its lock and tests can
    // choose the time.
    void start_at(std::int64_t reading);
    // Records a call only when the profiler was started: a stop without its
    // start has no duration to measure.
    void stop_at(std::int64_t reading);

    // Both sides back to empty.
    void reset_stats();

    std::uint32_t get_id() const { return id_; }
    void set_id(std::uint32_t id) { id_ = id; }
    const std::string& get_name() const { return name_; }
    bool is_cpu_timed() const { return cpu_; }
    bool is_gpu_timed() const { return gpu_; }
    bool is_enabled() const { return enabled_; }
    bool is_started() const { return started_; }
    const profiler_stats& get_cpu_stats() const { return cpu_stats_; }
    const profiler_stats& get_gpu_stats() const { return gpu_stats_; }
    // For readers that rebuild a profiler from a message or a recording.
    profiler_stats& get_cpu_stats() { return cpu_stats_; }
    profiler_stats& get_gpu_stats() { return gpu_stats_; }

    // Switching off a running profiler stops it first, counting that call.
    void set_enabled(bool value);

    // Statistics that reset themselves in start() once a period has passed
    // (off unless asked for).
    void set_auto_reset(bool value, std::int64_t period_ms);

    // GPU side, for GPU timing. Pair 0 takes the timestamps of the call in
    // progress, pair 1 is in flight, pair 2 is read next.
    const gpu_timer_pair& get_gpu_pair(int index) const { return gpu_queries_[static_cast<std::size_t>(index)]; }
    bool is_gpu_pending() const { return gpu_pending_; }
    // After pair 2 was read: it is reused for the next call.
    void rotate_gpu_queries();
    // Releases the queries; the next GPU start makes new ones.
    void reset_gpu_queries();
    // One GPU sample; usage is its share of the GPU frame time, 0 while that
    // time is unknown.
    void add_gpu_sample(double duration_ms, double gpu_frame_ms);

    // Guards copying, assignment and the GPU query ring.
    std::recursive_mutex& get_mutex() const { return mutex_; }

private:
    void start_gpu();
    void stop_gpu();
    void check_auto_reset();

    // What start and stop touch, together.
    bool enabled_ = true;
    bool started_ = false;
    bool cpu_ = true;
    bool gpu_ = false;
    bool auto_reset_ = false;
    bool gpu_pending_ = false;
    std::uint32_t id_ = 0;
    std::int64_t start_reading_ = 0;
    profiler_stats cpu_stats_;

    profiler_stats gpu_stats_;
    std::string name_;
    std::int64_t reset_period_ms_ = 1000;
    std::int64_t last_reset_ms_ = 0;
    std::array<gpu_timer_pair, 3> gpu_queries_;
    mutable std::recursive_mutex mutex_;
};

// The statistic columns of a profiler row: 0 CPU count, 1 to 4 CPU min, mean,
// max and usage, 5 to 8 GPU min, mean, max and usage. 0.0 for a side without
// data and for any other column.
double get_stat(int column, const profiler& source);

inline void profiler::start_at(std::int64_t reading)
{
    if (!enabled_)
        return;
    if (auto_reset_) [[unlikely]]
        check_auto_reset();
    if (cpu_)
        start_reading_ = reading;
    if (gpu_) [[unlikely]]
        start_gpu();
    started_ = true;
}

inline void profiler::stop_at(std::int64_t reading)
{
    if (!enabled_ || !started_)
        return;
    if (cpu_) {
        // Counters of two processors may differ by a hair: never a negative call.
        const std::int64_t elapsed = reading > start_reading_ ? reading - start_reading_ : 0;
        cpu_stats_.add(profiler_clock::to_ms(elapsed));
        // Percent of the one-second statistics period.
        cpu_stats_.usage = cpu_stats_.total * 0.1;
    }
    if (gpu_) [[unlikely]]
        stop_gpu();
    started_ = false;
}

}  // namespace kelo::monitoring
