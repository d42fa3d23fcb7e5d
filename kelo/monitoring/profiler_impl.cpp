#include "kelo/monitoring/profiler.h"

#include "kelo/kelo_assert.h"
#include "kelo/timing/time.h"

#include <atomic>

namespace kelo::monitoring {

namespace {

std::atomic<gpu_backend*> installed_backend{nullptr};

}  // namespace

void set_gpu_backend(gpu_backend* backend)
{
    installed_backend.store(backend, std::memory_order_release);
}

gpu_backend* get_gpu_backend()
{
    return installed_backend.load(std::memory_order_acquire);
}

profiler::profiler(const std::string& name, bool cpu, bool gpu) : cpu_(cpu), gpu_(gpu), name_(name)
{
    if (gpu_) {
        if (gpu_backend* backend = get_gpu_backend())
            backend->add(*this);
    }
}

profiler::profiler(const profiler& other)
{
    *this = other;
}

profiler& profiler::operator=(const profiler& other)
{
    if (this == &other)
        return *this;
    std::lock_guard<std::recursive_mutex> source_lock(other.mutex_);
    std::lock_guard<std::recursive_mutex> own_lock(mutex_);
    enabled_ = other.enabled_;
    started_ = other.started_;
    cpu_ = other.cpu_;
    gpu_ = other.gpu_;
    auto_reset_ = other.auto_reset_;
    gpu_pending_ = other.gpu_pending_;
    id_ = other.id_;
    start_reading_ = other.start_reading_;
    cpu_stats_ = other.cpu_stats_;
    gpu_stats_ = other.gpu_stats_;
    name_ = other.name_;
    reset_period_ms_ = other.reset_period_ms_;
    last_reset_ms_ = other.last_reset_ms_;
    gpu_queries_ = other.gpu_queries_;
    return *this;
}

profiler::~profiler()
{
    // Erasing is harmless for a profiler that was never listed (a copy).
    if (gpu_) {
        if (gpu_backend* backend = get_gpu_backend())
            backend->remove(*this);
    }
}

void profiler::reset_stats()
{
    cpu_stats_ = profiler_stats();
    gpu_stats_ = profiler_stats();
}

void profiler::set_enabled(bool value)
{
    if (!value && enabled_)
        stop();
    enabled_ = value;
}

void profiler::set_auto_reset(bool value, std::int64_t period_ms)
{
    auto_reset_ = value;
    reset_period_ms_ = period_ms;
}

void profiler::check_auto_reset()
{
    const std::int64_t now = get_time_ms();
    if (now - last_reset_ms_ > reset_period_ms_) {
        reset_stats();
        last_reset_ms_ = now;
    }
}

void profiler::start_gpu()
{
    gpu_backend* backend = get_gpu_backend();
    if (!backend || !backend->is_main_context_current())
        return;
    if (!gpu_queries_[0].start) {
        for (auto& pair : gpu_queries_) {
            pair.start = backend->create_query();
            pair.end = backend->create_query();
        }
        // The first two frames read pairs 1 and 2: give them results.
        for (std::size_t i = 1; i < gpu_queries_.size(); ++i) {
            backend->issue_timestamp(*gpu_queries_[i].start);
            backend->issue_timestamp(*gpu_queries_[i].end);
        }
    }
    gpu_pending_ = true;
    backend->issue_timestamp(*gpu_queries_[0].start);
}

void profiler::stop_gpu()
{
    if (gpu_pending_) {
        if (gpu_backend* backend = get_gpu_backend()) {
            KELO_ASSERT(backend->is_main_context_current(), "GPU profiler stopped without the main GL context");
            backend->issue_timestamp(*gpu_queries_[0].end);
        }
    }
    gpu_pending_ = false;
}

void profiler::rotate_gpu_queries()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::swap(gpu_queries_[0], gpu_queries_[2]);
    std::swap(gpu_queries_[1], gpu_queries_[2]);
}

void profiler::reset_gpu_queries()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    gpu_queries_ = {};
}

void profiler::add_gpu_sample(double duration_ms, double gpu_frame_ms)
{
    gpu_stats_.add(duration_ms);
    gpu_stats_.usage = gpu_frame_ms > 0.0 ? gpu_stats_.last * 100.0 / gpu_frame_ms : 0.0;
}

double get_stat(int column, const profiler& source)
{
    if (column < 0 || column > 8)
        return 0.0;
    const profiler_stats& side = column <= 4 ? source.get_cpu_stats() : source.get_gpu_stats();
    if (!side.has_data())
        return 0.0;
    switch (column) {
    case 0:
        return static_cast<double>(side.count);
    case 1:
    case 5:
        return side.min;
    case 2:
    case 6:
        return side.get_duration();
    case 3:
    case 7:
        return side.max;
    default:
        return side.usage;
    }
}

}  // namespace kelo::monitoring
