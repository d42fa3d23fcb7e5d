#pragma once

#include "kelo/gl/query.h"
#include "kelo/monitoring/gpu_backend.h"

namespace kelo::monitoring {

// A profiler's GPU timestamp as a GL query. Released on any thread: the GL
// query of a context that is not current there is deleted by that context's
// thread.
class gl_gpu_query : public gpu_query {
public:
    gl::query& get() { return query_; }

private:
    gl::query query_;
};

}  // namespace kelo::monitoring
