#include "kelo/gl/tex_manager.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/gl_context.h"

namespace kelo::gl {

void tex_manager::update()
{
    const std::uint64_t here = gl_context::get_current_context_id();
    texture_pool::update([here](std::uint64_t context_id, const std::vector<std::uint32_t>& names) {
        // Names of another context are deleted there, or not at all when it
        // is gone; names of no known context here.
        if (context_id != 0 && context_id != here) {
            gl_context::post_command(context_id, [names] {
                glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
            });
            return;
        }
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    });
    KELO_GL_ASSERT();
}

}  // namespace kelo::gl
