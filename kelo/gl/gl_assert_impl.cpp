/*
 * Takes one error from GL, puts it into words and logs it through a single rate limiter that all
 * call sites share. The result does not depend on the limiter: a caller gets false even when the
 * report is held back.
 */
#include "kelo/gl/gl_assert.h"

#include "kelo/gl/gl.h"
#include "kelo/rate_limiter.h"
#include "kelo/timing/time.h"

#include <GL/glu.h>

#include <mutex>

namespace kelo::gl {

namespace {

constexpr std::int64_t gl_error_report_interval_ms = 1000;

// The mutex guards the limiter, since threads with different current contexts can report at the
// same time.
struct report_site {
    std::mutex mutex;
    rate_limiter limiter{gl_error_report_interval_ms};
};

report_site& shared_site()
{
    static report_site site;
    return site;
}

}  // namespace

outside_text gl_error_text(std::uint32_t code)
{
    // GLU returns null for a code it does not know; the number then stands in for the text.
    if (const GLubyte* text = gluErrorString(static_cast<GLenum>(code)))
        return outside_text(reinterpret_cast<const char*>(text));
    return outside_text("Invalid GL/GLU error number: " + std::to_string(code));
}

bool gl_assert(const char* file, std::uint32_t line, std::int64_t now_ms)
{
    // Reading an error also clears it, so a second call does not see the same one again.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return true;

    const std::string body = std::string("File: ") + file + "\nLine: " + std::to_string(line) +
                             "\nGL error: " + gl_error_text(error).quoted() + "\n";
    report_site& site = shared_site();
    std::lock_guard<std::mutex> lock(site.mutex);
    log_rate_limited(site.limiter, log_level::error, "KELO_GL_ASSERT\n" + body, now_ms);
    return false;
}

bool gl_assert(const char* file, std::uint32_t line)
{
    return gl_assert(file, line, static_cast<std::int64_t>(get_system_time_ms()));
}

}  // namespace kelo::gl
