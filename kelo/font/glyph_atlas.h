#pragma once

#include "kelo/outside_text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelo {

namespace gl {
class texture;
}  // namespace gl

class glyph_prerenderer;

// Where one character sits in its atlas, and how it is placed: pixels of
// the raster size, FreeType's 26.6 values divided by 64.
struct glyph {
    std::int32_t c = 0;  // its byte in Windows-1252 text, or its code point beyond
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
    std::int32_t page = 0;  // the atlas page holding its pixels
    bool rendered = false;  // its pixels are in its cell (or it has none to put there)
};

// A glyph's grey coverage or distance field, rows top first.
struct glyph_bitmap {
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::vector<std::uint8_t> grey;  // rows * width
};

// Where glyphs come from: a font file opened at one raster size. Measuring
// is cheap; rendering (a distance field above all) is what costs, so the
// atlas renders a character only when text with it is first laid out.
class glyph_source {
public:
    virtual ~glyph_source() = default;
    // The character's metrics and the size its bitmap will have; false
    // when the font cannot load it.
    virtual bool measure(char32_t code_point, glyph& out) = 0;
    // The character's pixels; false when there are none to draw (a blank
    // character, or one the font cannot render).
    virtual bool render(char32_t code_point, glyph_bitmap& out) = 0;
};

// The GL texture a page was uploaded to, and the id of the context it
// belongs to (gl_context::get_id): an id, so that a release arriving after
// the context is gone finds nothing to touch.
struct atlas_texture {
    std::shared_ptr<gl::texture> texture;
    std::uint64_t context_id = 0;
};

// One texture's worth of glyph pixels: RGBA, first row at the top, each grey
// in all four channels. The rows written since its texture last got them
// are [dirty_top, dirty_bottom).
struct atlas_page {
    std::vector<std::uint8_t> pixels;
    std::int32_t dirty_top = 0;
    std::int32_t dirty_bottom = 0;
    mutable atlas_texture texture;  // set by upload_atlas_page

    atlas_page() = default;
    atlas_page(const atlas_page&) = delete;
    atlas_page& operator=(const atlas_page&) = delete;
    // The texture is deleted with its own context current.
    ~atlas_page();

    void mark_dirty(std::int32_t top, std::int32_t bottom);
};

// The characters of one font file at one raster size. The 256 characters
// of Windows-1252 text have fixed cells in a 16 x 16 grid on the first page,
// sized by the largest of their bitmaps; other characters, as UTF-8 text
// brings them, are packed in rows on further pages of the same size. Every
// character is measured up front; its pixels are rendered when text with
// it is first laid out (prepare). Fonts of several scales share one atlas.
// Main thread.
struct glyph_atlas {
    // The font file: its folder and name are the system's or the user's.
    outside_text path;
    std::int32_t raster_size = 0;
    bool distance_field = false;
    std::int32_t line_height = 0;  // whole pixels
    std::int32_t cell_width = 0;
    std::int32_t cell_height = 0;
    std::int32_t width = 0;  // of every page: 16 cells, 0 when no glyph has pixels
    std::int32_t height = 0;
    std::array<glyph, 256> glyphs{};  // by byte of Windows-1252 text
    std::vector<std::unique_ptr<atlas_page>> pages;
    std::unique_ptr<glyph_source> source;  // null: nothing more is rendered
    // Renders characters of the grid ahead of need; null: none.
    std::unique_ptr<glyph_prerenderer> prerenderer;

    glyph_atlas();
    glyph_atlas(const glyph_atlas&) = delete;
    glyph_atlas& operator=(const glyph_atlas&) = delete;
    ~glyph_atlas();

    // The glyph that draws a character: a Windows-1252 one's cell, else the
    // character's own record, measured on first use (an empty record when
    // the font cannot load it). The reference stays valid.
    const glyph& find(char32_t code_point);
    // The same, with its pixels rendered into its page.
    const glyph& prepare(char32_t code_point);
    // Renders every character not rendered yet (tests, tools).
    void prepare_all();

private:
    glyph& lookup(char32_t code_point);
    void render_into_page(glyph& g);
    bool place_extra(glyph& g);
    atlas_page& page(std::int32_t index);

    std::unordered_map<char32_t, glyph> extra_;
    // Packing of the pages after the first: the next free place and the
    // height of the row being filled.
    std::int32_t next_x_ = 0;
    std::int32_t next_y_ = 0;
    std::int32_t row_height_ = 0;
    std::int32_t last_page_ = 0;
    bool warned_clipped_ = false;
};

}  // namespace kelo
