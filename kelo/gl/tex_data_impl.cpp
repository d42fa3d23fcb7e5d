#include "kelo/gl/tex_data.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/tex_manager.h"

namespace kelo::gl {

namespace {

void delete_name(std::uint32_t name, std::uint64_t context_id)
{
    if (context_id != 0) {
        gl_context::run_in_context(context_id, [name] { glDeleteTextures(1, &name); });
        return;
    }
    // A name made while no context of ours was recorded current: deleted in
    // the current context, else at the pool's next update.
    if (gl_context::get_current_context() != nullptr)
        glDeleteTextures(1, &name);
    else if (tex_manager* pool = tex_manager::instance())
        pool->queue_delete(name);
}

}  // namespace

tex_data::~tex_data()
{
    release_name();
}

void tex_data::release_name()
{
    if (valid_) {
        if (!pooled) {
            delete_name(name, context_id);
        } else if (tex_manager* pool = tex_manager::instance()) {
            if (recyclable && target != GL_TEXTURE_1D && target != GL_TEXTURE_3D)
                pool->store({name, target, internal_format, width, height, depth, context_id});
            else
                pool->queue_delete(name, context_id);
        }
    }
    name = 0;
    context_id = 0;
    width = 0;
    height = 0;
    valid_ = false;
}

}  // namespace kelo::gl
