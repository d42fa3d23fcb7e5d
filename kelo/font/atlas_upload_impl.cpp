/*
 * Keeps an atlas page's texture in step with its pixels for the context current at the call. A
 * texture counts only in the context whose id is stored beside it. When the ids match, just the
 * changed rows are sent; otherwise the old texture is released and a new one is filled from the
 * whole page. A successful call leaves the range of changed rows empty.
 */
#include "kelo/font/atlas_upload.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/texture.h"

namespace kelo {

namespace {

// Writes the page's changed rows into its texture.
void upload_dirty_rows(const glyph_atlas& atlas, atlas_page& page)
{
    if (page.dirty_top < page.dirty_bottom) {
        gl::texture& texture = *page.texture.texture;
        texture.bind();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Byte offset of the first changed row at four bytes a pixel: width 512 and dirty_top 10
        // give 20480.
        const std::size_t first = static_cast<std::size_t>(page.dirty_top) * static_cast<std::size_t>(atlas.width) * 4;
        glTexSubImage2D(texture.get_target(), 0, 0, page.dirty_top, atlas.width, page.dirty_bottom - page.dirty_top,
                        GL_RGBA, GL_UNSIGNED_BYTE, page.pixels.data() + first);
        glBindTexture(texture.get_target(), 0);
    }
    page.dirty_top = page.dirty_bottom = 0;
}

}  // namespace

bool upload_atlas_page(const glyph_atlas& atlas, atlas_page& page)
{
    const std::uint64_t context = gl::gl_context::get_current_context_id();
    if (context == 0 || page.pixels.empty() || atlas.width <= 0 || atlas.height <= 0)
        return false;
    if (page.texture.texture && page.texture.context_id == context) {
        // An invalid texture stays recorded, so further calls in this context end here without
        // allocating again.
        if (!page.texture.texture->is_valid())
            return false;
        upload_dirty_rows(atlas, page);
        return true;
    }
    release_atlas_texture(page.texture);

    std::shared_ptr<gl::texture> texture;
    if (atlas.distance_field)
        texture = std::make_shared<gl::texture_2d>(false);
    else
        texture = std::make_shared<gl::texture_rect>(false);
    texture->allocate(atlas.width, atlas.height, page.pixels.data(), GL_RGBA,
                      atlas.distance_field ? GL_RGBA8 : GL_RGBA, GL_UNSIGNED_BYTE);
    page.texture = {texture, context};
    page.dirty_top = page.dirty_bottom = 0;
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
    // Clears the context id as well; the move above emptied only the pointer.
    texture = atlas_texture{};
}

}  // namespace kelo
