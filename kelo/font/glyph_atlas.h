#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo {

namespace gl {
class texture;
}  // namespace gl

// Where one character of the 8-bit text sits in its atlas, and how it is
// placed: pixels of the raster size, FreeType's 26.6 values divided by 64.
struct glyph {
    std::int32_t c = 0;
    std::int32_t code_point = 0;
    float cell_x = 0;
    float cell_y = 0;
    float width = 0;
    float height = 0;
    float bearing_x = 0;
    float bearing_y = 0;
    float advance = 0;
    std::int32_t bitmap_width = 0;
    std::int32_t bitmap_rows = 0;
};

// The GL texture an atlas was uploaded to, and the id of the context it
// belongs to (gl_context::get_id): an id, so that a release arriving after
// the context is gone finds nothing to touch.
struct atlas_texture {
    std::shared_ptr<gl::texture> texture;
    std::uint64_t context_id = 0;
};

// The 256 characters of one font file at one raster size, rasterised once
// into a 16 x 16 grid of cells. Measuring needs only the glyph records;
// drawing uploads the pixels. Fonts of several scales share one atlas.
struct glyph_atlas {
    std::string path;
    std::int32_t raster_size = 0;
    bool distance_field = false;
    std::int32_t line_height = 0;  // whole pixels
    std::int32_t cell_width = 0;
    std::int32_t cell_height = 0;
    std::int32_t width = 0;  // 16 cells, 0 when no glyph has pixels
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, first row at the top, each grey in all four channels
    std::array<glyph, 256> glyphs{};
    mutable atlas_texture texture;  // set by upload_atlas

    glyph_atlas() = default;
    glyph_atlas(const glyph_atlas&) = delete;
    glyph_atlas& operator=(const glyph_atlas&) = delete;
    // The texture is deleted with its own context current.
    ~glyph_atlas();
};

}  // namespace kelo
