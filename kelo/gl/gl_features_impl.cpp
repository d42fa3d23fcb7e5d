/*
 * Answers whether the GL entry points a caller is about to use were loaded, by testing their
 * function pointers for null, and reports the missing ones at a limited rate. Both queries go
 * through check(), which looks at the pointers afresh on each call, so an answer can change once
 * GLEW has loaded them. Only the failing path of require_feature touches shared state, the
 * limiters and their mutex.
 */
#include "kelo/gl/gl_features.h"

#include "kelo/gl/gl.h"
#include "kelo/log_manager.h"
#include "kelo/rate_limiter.h"

#include <mutex>
#include <string>

namespace kelo::gl {

namespace {

// Must match the number of gl_feature enumerators, since their values index the limiters; a new
// group also needs its own limiter initializer and a case in both switches.
constexpr int feature_count = 5;

bool check(gl_feature feature)
{
    switch (feature) {
    case gl_feature::buffer_objects:
        return glGenBuffers != nullptr && glDeleteBuffers != nullptr && glBindBuffer != nullptr &&
               glBufferData != nullptr && glMapBuffer != nullptr && glUnmapBuffer != nullptr;
    case gl_feature::framebuffers:
        return glGenFramebuffers != nullptr && glDeleteFramebuffers != nullptr && glBindFramebuffer != nullptr &&
               glFramebufferTexture2D != nullptr && glFramebufferTexture3D != nullptr &&
               glFramebufferRenderbuffer != nullptr && glGenRenderbuffers != nullptr &&
               glDeleteRenderbuffers != nullptr && glBindRenderbuffer != nullptr &&
               glRenderbufferStorageMultisample != nullptr;
    case gl_feature::timer_queries:
        return glGenQueries != nullptr && glDeleteQueries != nullptr && glIsQuery != nullptr &&
               glQueryCounter != nullptr && glGetQueryObjectui64v != nullptr && glGetInteger64v != nullptr;
    case gl_feature::mipmap_generation:
        // Either entry point is enough here, unlike the other groups, so a caller must still test
        // which of the two it has before calling.
        return glGenerateTextureMipmap != nullptr || glGenerateMipmap != nullptr;
    case gl_feature::blend_equation_separate:
        return glBlendEquationSeparate != nullptr;
    }
    return false;
}

// One limiter per group, so that a flood of reports about one missing group doesn't hide the first
// report of another.
struct report_sites {
    std::mutex mutex;
    rate_limiter limiters[feature_count] = {rate_limiter(1000), rate_limiter(1000), rate_limiter(1000),
                                            rate_limiter(1000), rate_limiter(1000)};
};

report_sites& sites()
{
    static report_sites reports;
    return reports;
}

}  // namespace

bool has_feature(gl_feature feature)
{
    return check(feature);
}

bool require_feature(gl_feature feature, const char* caller)
{
    if (check(feature))
        return true;
    // Enumerators count from 0 in declaration order, so mipmap_generation uses limiter 3.
    const int index = static_cast<int>(feature);
    report_sites& reports = sites();
    std::lock_guard<std::mutex> lock(reports.mutex);
    // A null caller becomes an empty string, as std::string can't be built from a null pointer.
    log_rate_limited(reports.limiters[index], log_level::error,
                     std::string("OpenGL entry points missing (") + get_feature_name(feature) + ") : " +
                         (caller != nullptr ? caller : "") + " skipped.");
    return false;
}

const char* get_feature_name(gl_feature feature)
{
    switch (feature) {
    case gl_feature::buffer_objects:
        return "buffer objects";
    case gl_feature::framebuffers:
        return "framebuffer objects";
    case gl_feature::timer_queries:
        return "timer queries";
    case gl_feature::mipmap_generation:
        return "mipmap generation";
    case gl_feature::blend_equation_separate:
        return "separate blend equations";
    }
    return "";
}

}  // namespace kelo::gl
