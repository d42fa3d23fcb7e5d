#include "kelo/gl/tex_data.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/tex_manager.h"

namespace kelo::gl {

tex_data::~tex_data()
{
    release_name();
}

void tex_data::release_name()
{
    if (valid_) {
        // GL only where a context is current; elsewhere the frame's update
        // deletes the name on the GL thread.
        const bool delete_now = !pooled && gl_context::get_current_context() != nullptr;
        tex_manager* pool = delete_now ? nullptr : tex_manager::instance();
        if (delete_now) {
            const GLuint gl_name = name;
            glDeleteTextures(1, &gl_name);
        } else if (!pooled && pool != nullptr) {
            pool->queue_delete(name);
        } else if (pool != nullptr) {
            if (recyclable && target != GL_TEXTURE_1D && target != GL_TEXTURE_3D)
                pool->store({name, target, internal_format, width, height, depth});
            else
                pool->queue_delete(name);
        }
    }
    name = 0;
    width = 0;
    height = 0;
    valid_ = false;
}

}  // namespace kelo::gl
