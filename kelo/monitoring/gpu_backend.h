#pragma once

#include <memory>

namespace kelo::monitoring {

class profiler;

// A GPU timestamp query. The rendering layer makes and reads them; the engine
// only holds them, shared between a profiler and its copies, so an
// implementation must tolerate being released on any thread.
class gpu_query {
public:
    virtual ~gpu_query() = default;
};

struct gpu_timer_pair {
    std::shared_ptr<gpu_query> start;
    std::shared_ptr<gpu_query> end;
};

// What GPU-timed profilers need of GPU timing. GPU timing needs GL, which sits
// beside the engine rather than below it, so it plugs in here when it starts.
// Without a backend GPU measurement is skipped, as on a thread that does not
// hold the main GL context.
class gpu_backend {
public:
    virtual ~gpu_backend() = default;

    // The list of GPU-timed profilers: from their construction and destruction.
    virtual void add(profiler& timed) = 0;
    virtual void remove(profiler& timed) = 0;

    // Whether the calling thread has the main GL context current.
    virtual bool is_main_context_current() = 0;
    virtual std::shared_ptr<gpu_query> create_query() = 0;
    // Records the GPU's timestamp into the query when the GPU gets there.
    virtual void issue_timestamp(gpu_query& query) = 0;
};

// Installs the backend (null removes it). The backend must outlive every
// profiler built while it is installed.
void set_gpu_backend(gpu_backend* backend);
gpu_backend* get_gpu_backend();

}  // namespace kelo::monitoring
