/*
 * Times frames and profilers on the GPU from hooks around the buffer swap. Before a swap a
 * timestamp goes into slot 0 of three; after it slot 2 is read and turned into frame and latency
 * figures, the slots rotate, and the listed profilers' older pairs become samples. The constructor
 * registers the hooks and installs the object as the backend through which profilers are listed;
 * the destructor undoes both. One recursive mutex guards the list, the slots and the figures.
 */
#include "kelo/monitoring/gpu_profiler.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/gl_features.h"
#include "kelo/gl/gl_hooks.h"
#include "kelo/gl/scoped_debug_group.h"
#include "kelo/monitoring/gl_gpu_query.h"
#include "kelo/monitoring/gpu_frame_figures.h"
#include "kelo/monitoring/profiler.h"
#include "kelo/string_utils.h"
#include "kelo/timing/time.h"

#include <algorithm>

namespace kelo::monitoring {

namespace {

// Gives null both for an empty pointer and for a query of another backend.
gl::query* gl_query_of(const std::shared_ptr<gpu_query>& query)
{
    auto* timestamp = dynamic_cast<gl_gpu_query*>(query.get());
    return timestamp != nullptr ? &timestamp->get() : nullptr;
}

std::uint64_t read_no_wait(const std::shared_ptr<gpu_query>& query)
{
    // GL leaves the destination untouched when a no-wait result is not available, so the initial 0
    // means "not there yet".
    std::uint64_t value = 0;
    if (gl::query* timestamp = gl_query_of(query))
        timestamp->get_result(GL_QUERY_RESULT_NO_WAIT, &value);
    return value;
}

}  // namespace

gpu_profiler::gpu_profiler()
{
    gl::gl_hooks* hooks = gl::gl_hooks::instance();
    if (hooks != nullptr) {
        before_swap_hook_ =
            hooks->add_hook(gl::gl_hooks::event_before_swap, [this](std::uint32_t) { issue_frame_query(); });
        after_swap_hook_ =
            hooks->add_hook(gl::gl_hooks::event_after_swap, [this](std::uint32_t) { collect_results(); });
        context_destroy_hook_ =
            hooks->add_hook(gl::gl_hooks::event_context_destroy, [this](std::uint32_t) { reset_queries(); });
    }
    set_gpu_backend(this);
}

gpu_profiler::~gpu_profiler()
{
    // A backend installed later by someone else stays in place.
    if (get_gpu_backend() == this)
        set_gpu_backend(nullptr);
    if (gl::gl_hooks* hooks = gl::gl_hooks::instance()) {
        hooks->remove_hook(context_destroy_hook_);
        hooks->remove_hook(after_swap_hook_);
        hooks->remove_hook(before_swap_hook_);
    }
    // Runs after the hooks are removed, so no swap can start new work on the list being emptied.
    clear();
}

void gpu_profiler::add(profiler& timed)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    profilers_.push_back(&timed);
}

void gpu_profiler::remove(profiler& timed)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::erase(profilers_, &timed);
}

bool gpu_profiler::is_main_context_current()
{
    return gl::gl_context::is_current_context_main();
}

std::shared_ptr<gpu_query> gpu_profiler::create_query()
{
    return std::make_shared<gl_gpu_query>();
}

void gpu_profiler::issue_timestamp(gpu_query& query)
{
    if (auto* timestamp = dynamic_cast<gl_gpu_query*>(&query))
        timestamp->get().query_counter(GL_TIMESTAMP);
}

void gpu_profiler::clear()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (profiler* timed : profilers_)
        reset_profiler_queries(*timed);
    profilers_.clear();
}

void gpu_profiler::reset_profiler_queries(profiler& timed)
{
    // On a thread without the main context the profiler keeps its queries, though clear() still
    // drops it from the list.
    if (gl::gl_context::is_current_context_main())
        timed.reset_gpu_queries();
}

double gpu_profiler::get_gpu_frame_ms() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return gpu_frame_ms_;
}

double gpu_profiler::get_latency_ms() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return latency_ms_;
}

double gpu_profiler::get_wait_ms() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return wait_ms_;
}

std::size_t gpu_profiler::get_profiler_count() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return profilers_.size();
}

void gpu_profiler::issue_frame_query()
{
    if (!gl::gl_context::is_current_context_main())
        return;
    if (!gl::require_feature(gl::gl_feature::timer_queries, "gpu_profiler"))
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The slots are filled together and rotation only exchanges them, so testing the first one
    // covers all three. They are created here because the main context is known to be current.
    if (!frame_queries_[0].query)
        for (gpu_query_slot& slot : frame_queries_)
            slot.query = std::make_unique<gl::query>();
    gpu_query_slot& slot = frame_queries_[0];
    slot.query->query_counter(GL_TIMESTAMP);
    // GL's own clock, read right after the query is issued, is what the GPU timestamp is later
    // compared with to get the latency.
    GLint64 now = 0;
    glGetInteger64v(GL_TIMESTAMP, &now);
    slot.gl_time = static_cast<std::uint64_t>(now);
}

void gpu_profiler::note_wait(double wait_ms, std::int64_t now_ms)
{
    // collect_results() calls this with the mutex already held, which works only because the mutex
    // is recursive.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    wait_ms_ = wait_ms;
    if (wait_ms_ > long_wait_ms)
        log_rate_limited(wait_reports_, log_level::info,
                         string_utils::format("Long time waiting for queries: %.03f ms\n", wait_ms_), now_ms);
}

void gpu_profiler::collect_results()
{
    if (!gl::gl_context::is_current_context_main())
        return;
    if (!gl::has_feature(gl::gl_feature::timer_queries))
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);

    gpu_query_slot& read = frame_queries_[2];
    // Until a timestamp has travelled from slot 0 to slot 2, there is nothing to wait for; the
    // slot's zeros then give a latency and frame time of 0.
    if (read.query && read.query->is_query()) {
        gl::scoped_debug_group group("waiting_for_queries", 0);
        const double t0 = get_precise_time_ms();
        read.query->get_result(GL_QUERY_RESULT, &read.gpu_timestamp);
        const double t1 = get_precise_time_ms();
        note_wait(t1 - t0, static_cast<std::int64_t>(get_system_time_ms()));
    }
    const gpu_frame_figures figures =
        compute_frame_figures(read.gpu_timestamp, read.gl_time, previous_gpu_timestamp_);
    latency_ms_ = figures.latency_ms;
    gpu_frame_ms_ = figures.frame_ms;
    previous_gpu_timestamp_ = read.gpu_timestamp;
    // The two swaps rotate the slots: with A just issued, B in flight and C just read, [A, B, C]
    // becomes [C, B, A] and then [C, A, B]. C is reused by the next frame, and A is read two
    // frames after its issue.
    std::swap(frame_queries_[0], frame_queries_[2]);
    std::swap(frame_queries_[1], frame_queries_[2]);

    for (profiler* timed : profilers_) {
        const gpu_timer_pair& pair = timed->get_gpu_pair(2);
        if (!pair.start || !pair.end)
            continue;
        // Both results are taken before the rotation below, which changes what the pair indices
        // refer to.
        const std::uint64_t start = read_no_wait(pair.start);
        const std::uint64_t end = read_no_wait(pair.end);
        // The statistics change under the profiler's lock too: snapshots copy
        // profilers from other threads.
        std::lock_guard<std::recursive_mutex> profiler_lock(timed->get_mutex());
        timed->rotate_gpu_queries();
        // A start of 8000 with an end still reading 0 yields no sample, so an unfinished pair is
        // dropped without touching the statistics.
        if (const auto sample = compute_sample_ms(start, end))
            timed->add_gpu_sample(*sample, gpu_frame_ms_);
    }
}

// Unlike clear(), this keeps the profilers listed, so they go on being collected after their
// queries are reset.
void gpu_profiler::reset_queries()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (profiler* timed : profilers_)
        reset_profiler_queries(*timed);
}

}  // namespace kelo::monitoring
