#pragma once

#include "kelo/monitoring/gpu_backend.h"
#include "kelo/monitoring/profiler_clock.h"
#include "kelo/monitoring/profiler_stats.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace kelo::monitoring {

// What a reader takes of a profiler in one consistent read: the statistics
// of each side come from one set of calls.
struct profiler_state {
    bool enabled = true;
    bool started = false;
    profiler_stats cpu;
    profiler_stats gpu;
};

// One named, timed section of code with its CPU and GPU statistics for the
// current period. One thread owns it (the thread of its tree, or the holder
// of a copy) and starts and stops it without any lock; other threads read
// and steer it with the calls marked "any thread", which never make the owner
// wait. Who may touch which field:
// - name_, id_, cpu_, gpu_, auto_reset_, reset_period_ms_: set before the
//   profiler is shared, then only read.
// - started_, start_reading_, last_reset_ms_: written by the owner only.
// - cpu_stats_ and stats_epoch_: written by the owner only, each change
//   inside sequence_ (odd while a change is under way); other threads read
//   them with read_state(), which retries until it read one whole change.
// - reset_requests_: resets asked for by other threads. The statistics read
//   as empty as soon as it differs from stats_epoch_; the owner empties them
//   at its next stop (or apply_requests()).
// - enabled_, stop_reading_: any thread (atomics). A running profiler
//   switched off by another thread is counted by its owner's next stop, up
//   to the reading the switch left in stop_reading_.
// - gpu_stats_: mutex_, taken by every reader and writer (GPU samples on the
//   GL thread, resets, reads and copies).
// - gpu_queries_ and gpu_pending_: the thread with the main GL context (the
//   owner of a GPU-timed profiler, which also collects its samples); the
//   rotation takes mutex_ too.
class profiler {
public:
    profiler() = default;
    // A GPU-timed profiler registers with the installed GPU backend.
    profiler(const std::string& name, bool cpu, bool gpu);
    // Copies (any thread may copy a live profiler) are never registered with
    // the GPU backend and hold no GPU queries.
    profiler(const profiler& other);
    // A copy of `other`'s fixed fields with a state read of it earlier.
    profiler(const profiler& other, const profiler_state& state);
    // Only onto a profiler that no other thread reaches.
    profiler& operator=(const profiler& other);
    ~profiler();

    // --- The owner ---

    // Measurement with the profiler clock.
    void start()
    {
        if (is_enabled())
            start_at(cpu_ ? profiler_clock::now() : 0);
    }
    void stop()
    {
        if (started_.load(std::memory_order_relaxed))
            stop_at(cpu_ ? profiler_clock::now() : 0);
    }
    // The same with a clock reading taken by the caller (in profiler_clock
    // ticks), so a caller can read the clock early and tests can choose the
    // time.
    void start_at(std::int64_t reading);
    // Records a call only when the profiler was started: a stop without its
    // start has no duration to measure.
    void stop_at(std::int64_t reading);

    // Both sides back to empty, now.
    void reset_stats();
    // Carries out the resets other threads asked for.
    void apply_requests();

    // Switching off a running profiler stops it first, counting that call.
    void set_enabled(bool value);

    // Statistics that reset themselves in start() once a period has passed
    // (off unless asked for).
    void set_auto_reset(bool value, std::int64_t period_ms);

    // The owner's (or a copy's) own statistics, as last written; readers on
    // other threads use read_state().
    const profiler_stats& get_cpu_stats() const { return cpu_stats_; }
    const profiler_stats& get_gpu_stats() const { return gpu_stats_; }
    // For readers that rebuild a profiler from a message or a recording.
    profiler_stats& get_cpu_stats() { return cpu_stats_; }
    profiler_stats& get_gpu_stats() { return gpu_stats_; }

    // --- Any thread ---

    std::uint32_t get_id() const { return id_; }
    void set_id(std::uint32_t id) { id_ = id; }
    const std::string& get_name() const { return name_; }
    bool is_cpu_timed() const { return cpu_; }
    bool is_gpu_timed() const { return gpu_; }
    bool is_enabled() const { return enabled_.load(std::memory_order_acquire); }
    bool is_started() const { return started_.load(std::memory_order_acquire); }

    // Flags and both sides' statistics, each side from one set of calls,
    // with the resets asked for so far applied.
    profiler_state read_state() const;

    // The end of a statistics period asked by a thread other than the owner:
    // the CPU side reads as empty from now on, the GPU side is emptied now.
    void request_reset();
    // Switching from a thread other than the owner: a running profiler
    // switched off is counted up to now when its owner stops it.
    void set_enabled_from_other_thread(bool value);

    // --- GPU side ---

    // GPU timing. Pair 0 takes the timestamps of the call in progress, pair
    // 1 is in flight, pair 2 is read next. The main GL context's thread only.
    const gpu_timer_pair& get_gpu_pair(int index) const { return gpu_queries_[static_cast<std::size_t>(index)]; }
    bool is_gpu_pending() const { return gpu_pending_; }
    // After pair 2 was read: it is reused for the next call.
    void rotate_gpu_queries();
    // Releases the queries; the next GPU start makes new ones.
    void reset_gpu_queries();
    // One GPU sample (any thread); usage is its share of the GPU frame time,
    // 0 while that time is unknown.
    void add_gpu_sample(double duration_ms, double gpu_frame_ms);

    // Guards the GPU statistics and the rotation of the GPU query ring.
    std::recursive_mutex& get_mutex() const { return mutex_; }

private:
    void start_gpu();
    void stop_gpu();
    void check_auto_reset();
    // The owner's writes of the CPU side, each inside the sequence.
    void record_cpu_call(double duration_ms);
    void begin_cpu_change();
    void end_cpu_change();
    void empty_cpu_stats();
    // A stop after another thread switched the profiler off.
    void stop_switched_off();
    profiler_stats read_cpu_stats() const;
    profiler_stats read_gpu_stats() const;
    void copy_fixed_fields(const profiler& other);

    // What start and stop touch, together.
    std::atomic<bool> enabled_{true};
    std::atomic<bool> started_{false};
    bool cpu_ = true;
    bool gpu_ = false;
    bool auto_reset_ = false;
    bool gpu_pending_ = false;
    std::uint32_t id_ = 0;
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<std::uint32_t> reset_requests_{0};
    std::uint32_t stats_epoch_ = 0;
    std::int64_t start_reading_ = 0;
    profiler_stats cpu_stats_;

    std::atomic<std::int64_t> stop_reading_{0};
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

namespace detail {

// The owner's writes of fields other threads read at the same time.
template <class T>
void publish(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

}  // namespace detail

inline void profiler::start_at(std::int64_t reading)
{
    if (!is_enabled())
        return;
    if (auto_reset_) [[unlikely]]
        check_auto_reset();
    if (cpu_)
        detail::publish(start_reading_, reading);
    if (gpu_) [[unlikely]]
        start_gpu();
    started_.store(true, std::memory_order_release);
}

inline void profiler::stop_at(std::int64_t reading)
{
    if (!is_enabled()) [[unlikely]] {
        stop_switched_off();
        return;
    }
    if (!started_.load(std::memory_order_relaxed))
        return;
    if (cpu_) {
        // Counters of two processors may differ by a hair: never a negative call.
        const std::int64_t elapsed = reading > start_reading_ ? reading - start_reading_ : 0;
        record_cpu_call(profiler_clock::to_ms(elapsed));
    }
    if (gpu_) [[unlikely]]
        stop_gpu();
    started_.store(false, std::memory_order_release);
}

inline void profiler::begin_cpu_change()
{
    sequence_.store(sequence_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

inline void profiler::end_cpu_change()
{
    sequence_.store(sequence_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

inline void profiler::record_cpu_call(double duration_ms)
{
    begin_cpu_change();
    if (reset_requests_.load(std::memory_order_acquire) != stats_epoch_) [[unlikely]]
        empty_cpu_stats();
    detail::publish(cpu_stats_.count, cpu_stats_.count + 1);
    detail::publish(cpu_stats_.last, duration_ms);
    if (duration_ms < cpu_stats_.min)
        detail::publish(cpu_stats_.min, duration_ms);
    if (duration_ms > cpu_stats_.max)
        detail::publish(cpu_stats_.max, duration_ms);
    const double total = cpu_stats_.total + duration_ms;
    detail::publish(cpu_stats_.total, total);
    // Percent of the one-second statistics period.
    detail::publish(cpu_stats_.usage, total * 0.1);
    end_cpu_change();
}

}  // namespace kelo::monitoring
