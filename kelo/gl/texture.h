#pragma once

#include "kelo/gl/tex_data.h"
#include "kelo/picture.h"

#include <cstdint>
#include <memory>

namespace kelo::gl {

// A handle on a GL texture of one kind. Copies and clones share the GL
// texture (tex_data); its name is made on the first bind and lives until the
// last holder lets it go. A pooled texture takes a GL texture of the same
// shape from the texture pool when it allocates and gives its own back when
// released. GL thread only.
class texture {
public:
    // Kind numbers.
    static constexpr int type_2d = 1;
    static constexpr int type_3d = 2;
    static constexpr int type_rect = 4;
    static constexpr int type_rect_alt = 7;
    static constexpr int type_tiled = 8;

    virtual ~texture() = default;

    virtual int get_type() const = 0;
    virtual bool is_type(int) const { return false; }
    // Sizes the texture and uploads pixels when given (or, where the kind
    // honours it, when force_upload is set). Nothing, with a contract report,
    // for a size that is not positive.
    virtual void allocate(std::int32_t width, std::int32_t height, const void* pixels, std::uint32_t format,
                          std::uint32_t internal_format, std::uint32_t type, bool force_upload = false) = 0;
    // Draws the whole texture as a quad over the rectangle in the current
    // colour; with push_ortho the rectangle is in units of the viewport.
    virtual void draw(float x, float y, float width, float height, bool push_ortho = false, bool immediate = false,
                      bool flip = false) = 0;
    // Makes this texture a copy of the source's pixels, drawn through a framebuffer.
    virtual void copy_from(texture&) {}
    virtual void set_texture_matrix(bool) {}
    virtual void reset_texture_matrix() {}
    // A new texture of the same kind sharing the GL texture; null for a kind
    // that is not copied.
    virtual std::unique_ptr<texture> clone() const = 0;

    // Allocates without pixels unless the texture has a GL name of this size
    // and internal format already.
    void allocate(std::int32_t width, std::int32_t height, std::uint32_t internal_format);

    // Makes the GL name on first use and binds it.
    void bind();
    void enable();
    // Binds no texture and disables the target.
    void disable();

    std::uint32_t get_texture_id() const;
    std::int32_t width() const { return data_ ? data_->width : 0; }
    std::int32_t height() const { return data_ ? data_->height : 0; }
    bool is_valid() const { return data_ && data_->valid_; }
    bool is_data_valid() const { return data_valid_; }
    // Texel coordinates rather than 0..1.
    bool is_unnormalized() const;
    std::uint32_t get_target() const { return target_; }
    const std::shared_ptr<tex_data>& get_data() const { return data_; }

    // Changes the texture coordinates of draw (see get_corner_coords).
    bool get_vertical_flip() const { return vertical_flip_; }
    void set_vertical_flip(bool flip) { vertical_flip_ = flip; }

    // Lets the GL texture go and starts again from an empty one.
    void delete_data();
    // Mipmaps of the GL texture; false without a name or for a kind without them.
    bool generate_mipmaps();
    // The mipmaps made here from the texture's RGBA pixels (width x height,
    // as uploaded) and uploaded level by level. A software renderer compiles
    // and runs a generation pass for generate_mipmaps, which costs far more
    // for the many small images of a skin.
    bool upload_mipmaps(const std::uint8_t* rgba, std::int32_t width, std::int32_t height);
    // Sizes this texture to width x height and copies that part of the
    // current read framebuffer, from (x, y), into it.
    void read_pixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     std::uint32_t internal_format, std::uint32_t format, std::uint32_t type);

    // The kinds that read texel coordinates and the kinds that take mipmaps.
    static bool is_unnormalized_type(int type);
    static bool supports_mipmaps(int type);

protected:
    texture(std::uint32_t target, bool pooled);
    texture(const texture&) = default;
    texture& operator=(const texture&) = default;

    void allocate_2d(std::int32_t width_p, std::int32_t height_p, const void* pixels, std::uint32_t format,
                     std::uint32_t internal_format, std::uint32_t type, bool force_upload);
    void draw_quad(float x, float y, float width, float height, bool push_ortho, bool flip, bool rectangle_family);
    void copy_through_framebuffer(texture& source, bool skip_matching_allocation);
    void set_matrix(bool reset, bool scale_to_texels);
    void reset_matrix();

    bool vertical_flip_ = false;
    std::uint32_t target_ = 0;
    std::shared_ptr<tex_data> data_;
    bool data_valid_ = false;
};

// A 2D texture (kind 1).
class texture_2d : public texture {
public:
    explicit texture_2d(bool pooled = false);
    texture_2d(const texture_2d&) = default;
    texture_2d& operator=(const texture_2d&) = default;

    using texture::allocate;
    int get_type() const override { return type_2d; }
    bool is_type(int type) const override { return type == type_2d; }
    void allocate(std::int32_t width, std::int32_t height, const void* pixels, std::uint32_t format,
                  std::uint32_t internal_format, std::uint32_t type, bool force_upload = false) override;
    void draw(float x, float y, float width, float height, bool push_ortho = false, bool immediate = false,
              bool flip = false) override;
    void copy_from(texture& source) override;
    void set_texture_matrix(bool reset) override;
    void reset_texture_matrix() override;
    std::unique_ptr<texture> clone() const override;
};

// A rectangle texture (kind 4): texel coordinates, any size.
class texture_rect : public texture {
public:
    explicit texture_rect(bool pooled = false);
    texture_rect(const texture_rect&) = default;
    texture_rect& operator=(const texture_rect&) = default;

    using texture::allocate;
    int get_type() const override { return type_rect; }
    bool is_type(int type) const override { return type == type_rect; }
    void allocate(std::int32_t width, std::int32_t height, const void* pixels, std::uint32_t format,
                  std::uint32_t internal_format, std::uint32_t type, bool force_upload = false) override;
    void draw(float x, float y, float width, float height, bool push_ortho = false, bool immediate = false,
              bool flip = false) override;
    void copy_from(texture& source) override;
    // Scales normalised coordinates to texels (flipped with the flip flag).
    void set_texture_matrix(bool reset) override;
    void reset_texture_matrix() override;
    std::unique_ptr<texture> clone() const override;
};

// A 2D texture cut into equal tiles (kind 8): the tile count divides both
// the width and the height, so a count of 4 gives a 4 x 4 grid. Skin
// textures are shown at the size of one tile.
class texture_tiled : public texture_2d {
public:
    explicit texture_tiled(bool pooled = false);
    texture_tiled(const texture_tiled&) = default;
    texture_tiled& operator=(const texture_tiled&) = default;

    int get_type() const override { return type_tiled; }
    bool is_type(int type) const override { return type == type_tiled || type == type_2d; }
    std::unique_ptr<texture> clone() const override;

    // The size divided by the tile count; the whole size without tiles.
    std::int32_t get_tile_width() const;
    std::int32_t get_tile_height() const;
    void set_tile_count(std::uint32_t count) { tile_count_ = count; }
    std::uint32_t get_tile_count() const { return tile_count_; }

private:
    std::uint32_t tile_count_ = 1;
};

// Reads width x height pixels of the current read framebuffer from (x, y)
// into the picture, rows bottom first. The format must give as many bytes
// per pixel as the picture holds (GL_RGB, GL_BGR for RGB; GL_RGBA, GL_BGRA
// for RGBA); the picture is made this size when it is not.
template <unsigned N>
void read_pixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, picture<N>& image,
                 std::uint32_t format);

extern template void read_pixels<3>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, picture<3>&,
                                    std::uint32_t);
extern template void read_pixels<4>(std::int32_t, std::int32_t, std::int32_t, std::int32_t, picture<4>&,
                                    std::uint32_t);

// Draws the bound texture's whole area as a quad of the GL primitive mode;
// with push_ortho the rectangle is in units of the viewport.
void draw_textured_quad(float x, float y, float width, float height, std::uint32_t mode, bool push_ortho, bool flip);

}  // namespace kelo::gl
