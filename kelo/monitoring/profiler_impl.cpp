/*
 * Keeps the timing statistics of a profiler so that its owner can record while other threads read,
 * copy, reset or switch it off. CPU statistics are written by the owner between begin_cpu_change()
 * and end_cpu_change(), and readers retry until they get a copy no change has touched. GPU
 * statistics are guarded by mutex_ instead. Other threads never clear CPU statistics themselves:
 * they raise reset_requests_, and the owner catches up in apply_requests(). GPU timing goes
 * through one installed backend and three rotating pairs of timestamp queries.
 */
#include "kelo/monitoring/profiler.h"

#include "kelo/kelo_assert.h"
#include "kelo/timing/time.h"

#include <atomic>
#include <thread>

namespace kelo::monitoring {

namespace {

// Not owned: replacing the backend does not delete the old one.
std::atomic<gpu_backend*> installed_backend{nullptr};

}  // namespace

void set_gpu_backend(gpu_backend* backend)
{
    // Pairs with the acquire load in get_gpu_backend(), so a thread that sees the pointer also
    // sees the backend as it was set up before this call.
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

// The state is read once, before any member is set, and handed on. The copy is not added to the
// GPU backend and takes over no queries.
profiler::profiler(const profiler& other) : profiler(other, other.read_state()) {}

profiler::profiler(const profiler& other, const profiler_state& state)
{
    copy_fixed_fields(other);
    enabled_.store(state.enabled, std::memory_order_relaxed);
    started_.store(state.started, std::memory_order_relaxed);
    cpu_stats_ = state.cpu;
    gpu_stats_ = state.gpu;
}

profiler& profiler::operator=(const profiler& other)
{
    // Without this, assigning a profiler to itself would throw away its own GPU queries below.
    if (this == &other)
        return *this;
    // read_state() has released the other profiler's mutex before this one's is taken. The two are
    // never held together, so a = b and b = a on two threads cannot deadlock here.
    const profiler_state state = other.read_state();
    copy_fixed_fields(other);
    enabled_.store(state.enabled, std::memory_order_relaxed);
    started_.store(state.started, std::memory_order_relaxed);
    // Nobody else reaches this profiler: plain writes, and no reset pending.
    cpu_stats_ = state.cpu;
    // The epoch counts this profiler's own requests, so it is taken from here and not from the
    // other profiler.
    stats_epoch_ = reset_requests_.load(std::memory_order_relaxed);
    std::lock_guard<std::recursive_mutex> own_lock(mutex_);
    gpu_stats_ = state.gpu;
    gpu_pending_ = false;
    gpu_queries_ = {};
    return *this;
}

void profiler::copy_fixed_fields(const profiler& other)
{
    cpu_ = other.cpu_;
    gpu_ = other.gpu_;
    auto_reset_ = other.auto_reset_;
    id_ = other.id_;
    name_ = other.name_;
    reset_period_ms_ = other.reset_period_ms_;
    // Written by the other profiler's owner.
    start_reading_ = std::atomic_ref<std::int64_t>(const_cast<std::int64_t&>(other.start_reading_)).load(
        std::memory_order_relaxed);
    last_reset_ms_ = std::atomic_ref<std::int64_t>(const_cast<std::int64_t&>(other.last_reset_ms_)).load(
        std::memory_order_relaxed);
}

profiler::~profiler()
{
    // Erasing is harmless for a profiler that was never listed (a copy).
    if (gpu_) {
        if (gpu_backend* backend = get_gpu_backend())
            backend->remove(*this);
    }
}

profiler_stats profiler::read_cpu_stats() const
{
    profiler_stats result;
    std::uint32_t epoch = 0;
    auto& stats = const_cast<profiler_stats&>(cpu_stats_);
    for (int attempt = 0;; ++attempt) {
        // An odd sequence means a change is under way. An even one must still be the same after
        // the fields are read: if it was 6 before and is anything else afterwards, the copy may
        // mix old and new values and is read again.
        const std::uint32_t before = sequence_.load(std::memory_order_acquire);
        if ((before & 1U) == 0) {
            // Acquire loads: the second sequence read cannot move above them.
            result.count = std::atomic_ref<std::int32_t>(stats.count).load(std::memory_order_acquire);
            result.last = std::atomic_ref<double>(stats.last).load(std::memory_order_acquire);
            result.min = std::atomic_ref<double>(stats.min).load(std::memory_order_acquire);
            result.max = std::atomic_ref<double>(stats.max).load(std::memory_order_acquire);
            result.total = std::atomic_ref<double>(stats.total).load(std::memory_order_acquire);
            result.usage = std::atomic_ref<double>(stats.usage).load(std::memory_order_acquire);
            epoch = std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(stats_epoch_))
                        .load(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) == before)
                break;
        }
        // The owner was preempted inside a change: let it finish.
        if (attempt >= 16)
            std::this_thread::yield();
    }
    // A requested reset counts at once for readers, even if the owner has yet to apply it: with 3
    // requests made and epoch 2 stored, the old numbers are hidden and empty statistics returned.
    if (epoch != reset_requests_.load(std::memory_order_acquire))
        return profiler_stats();
    return result;
}

profiler_stats profiler::read_gpu_stats() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return gpu_stats_;
}

profiler_state profiler::read_state() const
{
    profiler_state state;
    // The parts are read one after another under no common lock, so a call that starts or ends
    // meanwhile can show in some of them and not in others.
    state.enabled = is_enabled();
    state.started = is_started();
    state.cpu = read_cpu_stats();
    state.gpu = read_gpu_stats();
    return state;
}

void profiler::empty_cpu_stats()
{
    // Call only between begin_cpu_change() and end_cpu_change(), or readers could accept a half
    // emptied set.
    const profiler_stats empty;
    detail::publish(cpu_stats_.count, empty.count);
    detail::publish(cpu_stats_.last, empty.last);
    detail::publish(cpu_stats_.min, empty.min);
    detail::publish(cpu_stats_.max, empty.max);
    detail::publish(cpu_stats_.total, empty.total);
    detail::publish(cpu_stats_.usage, empty.usage);
    // Marks the requests made so far as applied. One that arrives after this load leaves the epoch
    // behind and is picked up by the next apply_requests().
    detail::publish(stats_epoch_, reset_requests_.load(std::memory_order_acquire));
}

void profiler::reset_stats()
{
    begin_cpu_change();
    empty_cpu_stats();
    end_cpu_change();
    // Taken only after the CPU change is closed, so waiting for the mutex does not keep CPU
    // readers retrying.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    gpu_stats_ = profiler_stats();
}

void profiler::apply_requests()
{
    // Several requests collapse into one reset: with epoch 2 and 5 requests, a single pass empties
    // the statistics and stores 5.
    if (reset_requests_.load(std::memory_order_acquire) == stats_epoch_)
        return;
    begin_cpu_change();
    empty_cpu_stats();
    end_cpu_change();
}

void profiler::request_reset()
{
    reset_requests_.fetch_add(1, std::memory_order_acq_rel);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    gpu_stats_ = profiler_stats();
}

void profiler::set_enabled(bool value)
{
    // Stops while the profiler still counts as enabled, so the running call is ended before the
    // switch.
    if (!value && is_enabled())
        stop();
    enabled_.store(value, std::memory_order_release);
}

void profiler::set_enabled_from_other_thread(bool value)
{
    // Where the call ends, stored before the switch its owner sees.
    if (!value)
        stop_reading_.store(cpu_ ? profiler_clock::now() : 0, std::memory_order_relaxed);
    // started_ stays set here; stop_switched_off() ends the open call later, using the reading
    // stored above.
    enabled_.store(value, std::memory_order_release);
}

void profiler::stop_switched_off()
{
    if (!started_.load(std::memory_order_relaxed))
        return;
    if (cpu_) {
        const std::int64_t end = stop_reading_.load(std::memory_order_relaxed);
        // The stored end can lie before the start, and a negative time must not be recorded: start
        // 500 and end 480 give 0, start 500 and end 530 give 30 clock units.
        const std::int64_t elapsed = end > start_reading_ ? end - start_reading_ : 0;
        record_cpu_call(profiler_clock::to_ms(elapsed));
    }
    if (gpu_)
        stop_gpu();
    started_.store(false, std::memory_order_release);
}

void profiler::set_auto_reset(bool value, std::int64_t period_ms)
{
    auto_reset_ = value;
    reset_period_ms_ = period_ms;
}

void profiler::check_auto_reset()
{
    const std::int64_t now = get_time_ms();
    // Strictly more than the period: with a period of 1000 and a last reset at 5000, nothing
    // happens at 6000 and the reset comes at 6001.
    if (now - last_reset_ms_ > reset_period_ms_) {
        reset_stats();
        detail::publish(last_reset_ms_, now);
    }
}

void profiler::start_gpu()
{
    gpu_backend* backend = get_gpu_backend();
    if (!backend || !backend->is_main_context_current())
        return;
    // Queries are made on first use, when the main context is known to be current, and again after
    // reset_gpu_queries() or an assignment has dropped them.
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
    // Only a start that issued its timestamp gets an end, so a start skipped for want of a backend
    // or context leaves no unmatched end.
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
    // Pairs A, B, C become C, A, B: the pair just written moves to slot 1, and the oldest returns
    // to slot 0 to be written again.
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
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    gpu_stats_.add(duration_ms);
    // A share in percent: 2 ms of a 16 ms frame is 12.5. A frame time of zero or less gives 0
    // instead of a division by it.
    gpu_stats_.usage = gpu_frame_ms > 0.0 ? gpu_stats_.last * 100.0 / gpu_frame_ms : 0.0;
}

double get_stat(int column, const profiler& source)
{
    if (column < 0 || column > 8)
        return 0.0;
    // Columns 0 to 4 are the CPU's count, min, duration, max and usage. Columns 5 to 8 are the
    // GPU's without a count, so 5 is already its min.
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
