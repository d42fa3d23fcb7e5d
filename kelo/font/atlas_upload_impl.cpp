#include "kelo/font/atlas_upload.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/gl_platform.h"

#include <algorithm>
#include <bit>

namespace kelo {

namespace {

// Through the bound target, which is put back afterwards.
GLuint upload_bound(const glyph_atlas& atlas, GLenum target, GLenum binding, GLint internal_format)
{
    GLint bound = 0;
    glGetIntegerv(binding, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, internal_format, atlas.width, atlas.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas.pixels.data());
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(target, static_cast<GLuint>(bound));
    return name;
}

GLuint upload_distance_field(const glyph_atlas& atlas)
{
    if (!GLEW_VERSION_4_5 && !GLEW_ARB_direct_state_access)
        return upload_bound(atlas, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, GL_RGBA8);
    GLuint name = 0;
    const auto longest = static_cast<unsigned>(std::max(atlas.width, atlas.height));
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    glTextureStorage2D(name, static_cast<GLsizei>(std::bit_width(longest)), GL_RGBA8, atlas.width, atlas.height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(name, 0, 0, 0, atlas.width, atlas.height, GL_RGBA, GL_UNSIGNED_BYTE, atlas.pixels.data());
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

}  // namespace

bool upload_atlas(const glyph_atlas& atlas)
{
    const void* context = gl::platform::get_current_render_context();
    if (context == nullptr || atlas.pixels.empty())
        return false;
    if (atlas.texture.name != 0 && atlas.texture.context == context)
        return true;
    release_atlas_texture(atlas.texture);
    atlas.texture.name = atlas.distance_field
                             ? upload_distance_field(atlas)
                             : upload_bound(atlas, GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE, GL_RGBA);
    atlas.texture.context = context;
    KELO_GL_ASSERT();
    return atlas.texture.name != 0;
}

void release_atlas_texture(atlas_texture& texture)
{
    if (texture.name != 0 && texture.context != nullptr &&
        texture.context == gl::platform::get_current_render_context())
        glDeleteTextures(1, &texture.name);
    texture = atlas_texture{};
}

}  // namespace kelo
