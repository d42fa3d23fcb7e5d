#include "kelo/font/atlas_upload.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/texture.h"

namespace kelo {

bool upload_atlas(const glyph_atlas& atlas)
{
    const std::uint64_t context = gl::gl_context::get_current_context_id();
    if (context == 0 || atlas.pixels.empty())
        return false;
    if (atlas.texture.texture && atlas.texture.context_id == context)
        return atlas.texture.texture->is_valid();
    release_atlas_texture(atlas.texture);

    std::shared_ptr<gl::texture> texture;
    if (atlas.distance_field)
        texture = std::make_shared<gl::texture_2d>(false);
    else
        texture = std::make_shared<gl::texture_rect>(false);
    texture->allocate(atlas.width, atlas.height, atlas.pixels.data(), GL_RGBA,
                      atlas.distance_field ? GL_RGBA8 : GL_RGBA, GL_UNSIGNED_BYTE);
    atlas.texture = {texture, context};
    return texture->is_valid();
}

void release_atlas_texture(atlas_texture& texture)
{
    if (texture.texture) {
        // Dropped there, where its name means it; with its context gone it
        // is only forgotten.
        gl::gl_context::run_in_context(texture.context_id,
                                       [doomed = std::move(texture.texture)]() mutable { doomed.reset(); });
    }
    texture = atlas_texture{};
}

}  // namespace kelo
