/*
 * Creates, fills, copies and draws GL textures whose name and shape are held in data_. The
 * allocate calls of the 2D and rectangle kinds meet in allocate_2d, which keeps matching storage,
 * takes a fitting texture from the pool or defines new storage, while bind makes a name when there
 * is none yet. Drawing gets its corners from get_corner_coords and sends one quad; copying one
 * texture to another is that same drawing aimed at a framebuffer. The GL calls act on the current
 * context, so one must be current on the calling thread.
 */
#include "kelo/gl/texture.h"

#include "kelo/config_singleton.h"
#include "kelo/gl/engine.h"
#include "kelo/gl/framebuffer.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/gl_features.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/mipmap_levels.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/texture_corners.h"
#include "kelo/kelo_assert.h"
#include "kelo/log_stream.h"

namespace kelo::gl {

namespace {

// Sets a projection in which both axes run from 0 to 1, so a unit quad fills the view. Without an
// engine nothing is pushed, and pop_unit_ortho likewise pops nothing. Each push needs its pop.
void push_unit_ortho()
{
    if (engine* gl_engine = engine::instance())
        gl_engine->push_ortho(0, 1, 0, 1, -1, 1);
}

void pop_unit_ortho()
{
    if (engine* gl_engine = engine::instance())
        gl_engine->pop_ortho();
}

bool tex_cache_recycler_on()
{
    // A missing configuration counts as switched off.
    const config_singleton* config = config_singleton::instance();
    return config != nullptr && config->get_toggle(toggle_tex_cache_recycler);
}

// Components per pixel, which is also bytes per pixel for GL_UNSIGNED_BYTE data. The 0 for other
// formats matches no picture type, so read_pixels refuses them.
int format_components(std::uint32_t format)
{
    switch (format) {
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

texture::texture(std::uint32_t target, bool pooled) : target_(target), data_(std::make_shared<tex_data>(target, pooled))
{
}

bool texture::is_unnormalized_type(int type)
{
    return type == 4 || type == 5 || type == 6;
}

// The types accepted here and those of is_unnormalized_type do not overlap; type 7 is in neither
// set. Both mipmap methods check this before they touch GL.
bool texture::supports_mipmaps(int type)
{
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 8;
}

bool texture::is_unnormalized() const
{
    return is_unnormalized_type(get_type());
}

void texture::allocate(std::int32_t width, std::int32_t height, std::uint32_t internal_format)
{
    // A texture that already has this shape is left alone, contents and parameters included.
    if (data_ && data_->valid_ && data_->width == width && data_->height == height &&
        data_->internal_format == internal_format)
        return;
    // With null pixels the format and type describe no data; internal_format alone decides the
    // storage.
    allocate(width, height, nullptr, GL_RGB, internal_format, GL_UNSIGNED_BYTE);
}

void texture::bind()
{
    if (!data_) {
        ERROR.module("gl.texture") << "texture::bind :: invalid texture.";
        return;
    }
    // The name is made on first need. The context is recorded with it because a GL name has no
    // meaning in an unrelated context, and the pool matches textures by that id.
    if (!data_->valid_) {
        data_->release_name();
        GLuint name = 0;
        glGenTextures(1, &name);
        KELO_GL_ASSERT();
        data_->name = name;
        data_->context_id = gl_context::get_current_context_id();
        data_->valid_ = true;
    }
    glBindTexture(target_, data_->name);
    // This flag is separate from data_->valid_: allocate_2d sets it and delete_data clears it,
    // while bind itself never does. A texture is therefore expected to be allocated before it is
    // bound.
    KELO_ASSERT(data_valid_);
}

void texture::enable()
{
    glEnable(target_);
}

void texture::disable()
{
    glBindTexture(target_, 0);
    glDisable(target_);
}

std::uint32_t texture::get_texture_id() const
{
    if (!data_)
        return 0;
    KELO_ASSERT(data_->valid_);
    return data_->valid_ ? data_->name : 0;
}

void texture::delete_data()
{
    // A fresh, empty record replaces the old one instead of being cleared in place, so any other
    // holder of the old record keeps it unchanged. The pooled setting carries over.
    data_ = std::make_shared<tex_data>(target_, data_ ? data_->pooled : false);
    data_valid_ = false;
}

bool texture::generate_mipmaps()
{
    if (!supports_mipmaps(get_type())) {
        KELO_ASSERT(false, "Texture type does not support mipmapping.");
        return false;
    }
    const std::uint32_t name = is_valid() ? data_->name : 0;
    if (name == 0 || !require_feature(gl_feature::mipmap_generation, "texture::generate_mipmaps()"))
        return false;
    // The direct call works on the name and leaves the bindings alone. Where the driver does not
    // offer it, the texture has to be bound first, and the target ends up unbound.
    if (glGenerateTextureMipmap != nullptr) {
        glGenerateTextureMipmap(name);
    } else {
        glBindTexture(target_, name);
        glGenerateMipmap(target_);
        glBindTexture(target_, 0);
    }
    return true;
}

bool texture::upload_mipmaps(const std::uint8_t* rgba, std::int32_t width, std::int32_t height)
{
    if (!supports_mipmaps(get_type())) {
        KELO_ASSERT(false, "Texture type does not support mipmapping.");
        return false;
    }
    // The picture must have exactly the size of level 0, since the smaller levels are derived from
    // it and GL needs every level to fit the base size.
    if (!is_valid() || rgba == nullptr || width != data_->width || height != data_->height)
        return false;
    bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    mipmap_level level{width, height, {}};
    const std::uint8_t* above = rgba;
    // Level 0 is not uploaded here, so it must already hold the picture. The loop ends after the 1
    // by 1 level; a texture that is 1 by 1 to begin with uploads nothing and still succeeds.
    for (GLint index = 1; level.width > 1 || level.height > 1; ++index) {
        // The pointer above refers to the pixels of the current level from the second round on.
        // The call finishes reading them before the assignment replaces them, and the pointer is
        // then moved to the new pixels.
        level = next_mipmap_level(above, level.width, level.height);
        glTexImage2D(target_, index, static_cast<GLint>(data_->internal_format), level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.pixels.data());
        above = level.pixels.data();
    }
    glBindTexture(target_, 0);
    return true;
}

// Copies a rectangle of the current read buffer into level 0, resizing the texture to fit. The
// last two arguments are not used.
void texture::read_pixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::uint32_t internal_format, std::uint32_t, std::uint32_t)
{
    allocate(width, height, internal_format);
    if (width <= 0 || height <= 0)
        return;
    bind();
    // The source rectangle starts at (x, y) in the framebuffer but lands at (0, 0) in the texture.
    // The copy stays on the GPU.
    glCopyTexSubImage2D(target_, 0, 0, 0, x, y, data_->width, data_->height);
    glBindTexture(target_, 0);
    glDisable(target_);
}

void texture::allocate_2d(std::int32_t width_p, std::int32_t height_p, const void* pixels, std::uint32_t format,
                          std::uint32_t internal_format, std::uint32_t type, bool force_upload)
{
    if (!KELO_ASSERT(width_p > 0 && height_p > 0))
        return;
    // Set before bind, which asserts it.
    data_valid_ = true;
    glEnable(target_);

    const bool matches = data_->valid_ && data_->width == width_p && data_->height == height_p &&
                         data_->depth == 1 && data_->internal_format == internal_format;
    // With force_upload a null pointer still reaches glTexSubImage2D. While a pixel unpack buffer
    // is bound, GL reads that pointer as offset 0 in the buffer, not as an address.
    const bool upload = pixels != nullptr || force_upload;
    const auto upload_pixels = [&] {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(target_, 0, 0, 0, width_p, height_p, format, type, pixels);
    };

    if (!matches) {
        bool from_pool = false;
        if (data_->pooled && tex_cache_recycler_on()) {
            if (tex_manager* pool = tex_manager::instance()) {
                // Only a name of this context means a texture here.
                if (auto kept = pool->take(width_p, height_p, 1, internal_format, target_,
                                           gl_context::get_current_context_id())) {
                    // The pooled texture gets a record of its own, already valid, so that bind
                    // uses its name instead of generating one. Replacing data_ also lets go of the
                    // previous record.
                    auto reused = std::make_shared<tex_data>(target_, true);
                    reused->valid_ = true;
                    reused->name = kept->name;
                    reused->context_id = kept->context_id;
                    reused->internal_format = kept->internal_format;
                    reused->width = kept->width;
                    reused->height = kept->height;
                    reused->depth = kept->depth;
                    data_ = std::move(reused);
                    from_pool = true;
                }
            }
        }
        // Outside the pool path this keeps an existing name, whose storage glTexImage2D then
        // redefines, or generates one for a record that is not yet valid.
        bind();
        // A pooled texture already has storage of this shape, so only texels need sending. Without
        // an upload it still shows whatever its last user left in it.
        if (from_pool) {
            if (upload)
                upload_pixels();
        } else {
            data_->width = width_p;
            data_->height = height_p;
            data_->internal_format = internal_format;
            data_->depth = 1;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(target_, 0, static_cast<GLint>(internal_format), width_p, height_p, 0, format, type, pixels);
        }
    } else {
        bind();
        if (upload)
            upload_pixels();
    }

    // Set on every call, since a reused name may carry other settings. GL's default minifying
    // filter expects mipmaps, and a texture with only level 0 would be incomplete under it;
    // GL_LINEAR needs level 0 alone.
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(target_, 0);
    glDisable(target_);
}

void texture::draw_quad(float x, float y, float quad_width, float quad_height, bool push_ortho, bool flip,
                        bool rectangle_family)
{
    if (!data_ || !data_->valid_)
        return;
    if (rectangle_family)
        KELO_ASSERT(width() > 0 && height() > 0);
    if (push_ortho)
        push_unit_ortho();
    enable();
    bind();

    const auto corners = get_corner_coords(rectangle_family, vertical_flip_, flip);
    // Rectangle textures are addressed in texels, 2D textures from 0 to 1. For a 640 by 480
    // rectangle texture the corner (1, 1) becomes (640, 480).
    const float s_scale = rectangle_family ? static_cast<float>(data_->width) : 1.0f;
    const float t_scale = rectangle_family ? static_cast<float>(data_->height) : 1.0f;
    // Same corner order as get_corner_coords, which is also the order a triangle strip needs. A
    // unit quad at the origin gives (0, 0), (0, 1), (1, 0), (1, 1), two triangles sharing the
    // middle pair.
    const float xs[4] = {x, x, x + quad_width, x + quad_width};
    const float ys[4] = {y, y + quad_height, y, y + quad_height};

    // One quad for the whole GL thread, refilled on every draw.
    static gl_vertex_array<vertex_t2f_v2f> quad(false);
    if (quad.get_count() != 4)
        quad.init(4, GL_STREAM_DRAW);
    vertex_t2f_v2f* vertices = quad.map_buffer();
    for (int i = 0; i < 4; ++i)
        vertices[i] = {corners[i].s * s_scale, corners[i].t * t_scale, xs[i], ys[i]};
    quad.unmap_buffer();
    quad.draw_arrays(GL_TRIANGLE_STRIP, 0, 4);
    if (rectangle_family)
        KELO_GL_ASSERT();

    glBindTexture(target_, 0);
    glDisable(target_);
    if (push_ortho)
        pop_unit_ortho();
}

// Draws the source over the whole of this texture. The source may be of another kind, because its
// own draw picks the coordinates and applies its vertical flip.
void texture::copy_through_framebuffer(texture& source, bool skip_matching_allocation)
{
    if (!source.is_valid())
        return;
    const std::int32_t width = source.width();
    const std::int32_t height = source.height();
    const std::uint32_t internal_format = source.get_data()->internal_format;
    const bool matching = is_valid() && this->width() == width && this->height() == height &&
                          data_->internal_format == internal_format;
    framebuffer target_buffer(0, true);
    // Skipping leaves a matching texture's parameters untouched. Otherwise allocate runs even on a
    // match, which keeps the storage but sets filters and wrapping again. Storage must exist
    // before the texture is attached.
    if (!(skip_matching_allocation && matching))
        allocate(width, height, nullptr, GL_RGB, internal_format, GL_UNSIGNED_BYTE);
    target_buffer.bind();
    target_buffer.attach_texture(*this, 0, 0);
    // The viewport has the texture's size, so the unit quad drawn below covers each texel once.
    target_buffer.push_viewport(0, 0, width, height);
    // The current colour multiplies the texture under GL's default texture environment; white
    // leaves the texels as they are.
    glColor4f(1, 1, 1, 1);
    source.draw(0, 0, 1, 1, true, false, false);
    target_buffer.pop_viewport();
    target_buffer.unbind();
}

void texture::set_matrix(bool reset, bool scale_to_texels)
{
    glMatrixMode(GL_TEXTURE);
    // Without the reset, the scaling below multiplies onto whatever texture matrix is already
    // there.
    if (reset)
        glLoadIdentity();
    if (scale_to_texels) {
        const auto width_f = static_cast<float>(width());
        const auto height_f = static_cast<float>(height());
        // GL applies the last matrix call first, so t is scaled and then shifted: t' = height -
        // height * t. At height 480, t = 0 gives 480, 0.25 gives 360 and 1 gives 0.
        if (vertical_flip_) {
            glTranslatef(0, height_f, 0);
            glScalef(width_f, -height_f, 1);
        } else {
            glScalef(width_f, height_f, 1);
        }
    }
    // Leaves the modelview matrix selected whatever mode was current before, so callers should not
    // count on theirs surviving.
    glMatrixMode(GL_MODELVIEW);
}

void texture::reset_matrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// texture_2d

texture_2d::texture_2d(bool pooled) : texture(GL_TEXTURE_2D, pooled) {}

// The last argument is ignored: a 2D texture with null pixels only gets storage, never a forced
// upload.
void texture_2d::allocate(std::int32_t width, std::int32_t height, const void* pixels, std::uint32_t format,
                          std::uint32_t internal_format, std::uint32_t type, bool)
{
    allocate_2d(width, height, pixels, format, internal_format, type, false);
}

// Only the last flag flips; the unnamed one before it has no effect here or in texture_rect.
void texture_2d::draw(float x, float y, float width, float height, bool push_ortho, bool, bool flip)
{
    draw_quad(x, y, width, height, push_ortho, flip, false);
}

void texture_2d::copy_from(texture& source)
{
    copy_through_framebuffer(source, false);
}

void texture_2d::set_texture_matrix(bool reset)
{
    set_matrix(reset, false);
}

void texture_2d::reset_texture_matrix()
{
    reset_matrix();
}

std::unique_ptr<texture> texture_2d::clone() const
{
    return std::make_unique<texture_2d>(*this);
}

// texture_rect

texture_rect::texture_rect(bool pooled) : texture(GL_TEXTURE_RECTANGLE, pooled) {}

void texture_rect::allocate(std::int32_t width, std::int32_t height, const void* pixels, std::uint32_t format,
                            std::uint32_t internal_format, std::uint32_t type, bool force_upload)
{
    allocate_2d(width, height, pixels, format, internal_format, type, force_upload);
}

void texture_rect::draw(float x, float y, float width, float height, bool push_ortho, bool, bool flip)
{
    draw_quad(x, y, width, height, push_ortho, flip, true);
}

void texture_rect::copy_from(texture& source)
{
    copy_through_framebuffer(source, true);
}

// Scales coordinates from 0 to 1 up to texels, so callers can use the same coordinates as for a 2D
// texture.
void texture_rect::set_texture_matrix(bool reset)
{
    set_matrix(reset, true);
}

void texture_rect::reset_texture_matrix()
{
    reset_matrix();
}

std::unique_ptr<texture> texture_rect::clone() const
{
    return std::make_unique<texture_rect>(*this);
}

// texture_tiled

texture_tiled::texture_tiled(bool pooled) : texture_2d(pooled) {}

// Overridden so that a copy made through a base pointer stays a tiled texture.
std::unique_ptr<texture> texture_tiled::clone() const
{
    return std::make_unique<texture_tiled>(*this);
}

// The whole width when no tile count is set. The division drops the remainder: 100 texels in 3
// tiles give 33. The height is divided by the same count.
std::int32_t texture_tiled::get_tile_width() const
{
    return tile_count_ == 0 ? width() : static_cast<std::int32_t>(width() / static_cast<std::int64_t>(tile_count_));
}

std::int32_t texture_tiled::get_tile_height() const
{
    return tile_count_ == 0 ? height()
                            : static_cast<std::int32_t>(height() / static_cast<std::int64_t>(tile_count_));
}

// Free functions

template <unsigned N>
void read_pixels(std::int32_t x, std::int32_t y, std::int32_t width_, std::int32_t height_, picture<N>& image,
                 std::uint32_t format)
{
    if (!KELO_ASSERT(width_ > 0 && height_ > 0))
        return;
    // A format of another pixel size would write past the picture's rows.
    if (!KELO_ASSERT(format_components(format) == static_cast<int>(N),
                     "read_pixels : the format does not give the picture's bytes per pixel."))
        return;
    // A picture that already has the right size is written in place; otherwise it is replaced, and
    // its old pixels are lost even if creating the new one fails.
    if (image.get_pixels() == nullptr || image.get_width() != static_cast<std::uint32_t>(width_) ||
        image.get_height() != static_cast<std::uint32_t>(height_)) {
        image = picture<N>();
        if (!image.create(width_, height_))
            return;
    }
    // Rows are written without padding. With GL's default alignment of 4, a 5-pixel row of 3-byte
    // pixels would take 16 bytes instead of 15 and shift the following rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width_, height_, format, GL_UNSIGNED_BYTE, image.get_pixels());
}

// The template's body is in this source file, so other sources can link only against these two
// sizes.
template void read_pixels<3>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, picture<3>&, std::uint32_t);
template void read_pixels<4>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, picture<4>&, std::uint32_t);

// Draws with whatever texture the caller has bound and enabled, with coordinates from 0 to 1.
void draw_textured_quad(float x, float y, float width, float height, std::uint32_t mode, bool push_ortho, bool flip)
{
    if (push_ortho)
        push_unit_ortho();
    // The corners run around the outline, which suits GL_QUADS or GL_TRIANGLE_FAN; a triangle
    // strip would need the last two exchanged.
    const GLfloat positions[8] = {x, y, x + width, y, x + width, y + height, x, y + height};
    const GLfloat plain[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // The corners (x + width, y) and (x, y + height) keep their coordinates and the other two
    // trade theirs, which mirrors the picture about the diagonal between the kept corners.
    const GLfloat flipped[8] = {1, 1, 1, 0, 0, 0, 0, 1};
    const GLubyte indices[4] = {0, 1, 2, 3};
    // While an array buffer is bound, GL takes the pointers below as offsets into it instead of
    // addresses of these local arrays. The function pointer is null where buffers are unsupported.
    if (glBindBuffer != nullptr)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, flip ? flipped : plain);
    glDrawElements(mode, 4, GL_UNSIGNED_BYTE, indices);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (push_ortho)
        pop_unit_ortho();
}

}  // namespace kelo::gl
