#include "kelo/gl/tex_manager.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"

namespace kelo::gl {

void tex_manager::update()
{
    texture_pool::update([](const std::vector<std::uint32_t>& names) {
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    });
    KELO_GL_ASSERT();
}

}  // namespace kelo::gl
