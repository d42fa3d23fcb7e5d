/*
 * Performs the one-time GL setup of the process: loading entry points through GLEW and reading the
 * driver's size limits. The two steps are guarded separately, by an atomic flag and a once flag,
 * and neither checks that the other has run. Both need a current context on their first call,
 * because later calls don't repeat the work.
 */
#include "kelo/gl/gl_startup.h"

#include "kelo/gl/gl.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"
#include "kelo/string_utils.h"

#include <atomic>
#include <mutex>

namespace kelo::gl {

namespace {

// Set by the first attempt whatever its outcome, whereas glew_started is set only on success; a
// caller that gets false from start_glew() can ask is_glew_started() which case it met.
std::atomic<bool> glew_tried{false};
std::atomic<bool> glew_started{false};

std::once_flag limits_once;
gl_limits limits;

}  // namespace

bool start_glew()
{
    if (glew_tried.exchange(true))
        return false;

    const GLenum result = glewInit();
    // Debian's GLEW looks for GLX; under EGL it answers "no GLX display"
    // after loading the GL entry points, which is all we need of it.
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY) {
        ERROR << "GLEW initialization failed";
        return false;
    }
    glew_started = true;
    INFO << "GLEW initialized successfully";
    return true;
}

bool is_glew_started()
{
    return glew_started;
}

void read_gl_limits()
{
    std::call_once(limits_once, [] {
        // The locals start at 0 because a rejected glGetIntegerv leaves its target unchanged, so a
        // failed query shows up in the asserts.
        GLint max_tex_wh = 0;
        GLint max_tex_d = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_tex_wh);
        glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max_tex_d);
        KELO_ASSERT(max_tex_wh > 0);
        KELO_ASSERT(max_tex_d > 0);
        INFO << string_utils::format("GL - Max texture size %d x %d x %d", max_tex_wh, max_tex_wh, max_tex_d);

        GLint max_fb_w = 0;
        GLint max_fb_h = 0;
        glGetIntegerv(GL_MAX_FRAMEBUFFER_WIDTH, &max_fb_w);
        glGetIntegerv(GL_MAX_FRAMEBUFFER_HEIGHT, &max_fb_h);
        KELO_ASSERT(max_fb_w > 0);
        KELO_ASSERT(max_fb_h > 0);
        KELO_ASSERT(max_fb_w == max_tex_wh);
        INFO << string_utils::format("GL - Max framebuffer size %d x %d", max_fb_w, max_fb_h);

        limits = gl_limits{max_tex_wh, max_tex_d, max_fb_w, max_fb_h};
    });
}

gl_limits get_gl_limits()
{
    return limits;
}

}  // namespace kelo::gl
