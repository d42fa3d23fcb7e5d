#include "kelo/font/font_rasterizer.h"

#include "kelo/kelo_assert.h"
#include "kelo/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace kelo {

namespace {

FT_Library as_library(void* library)
{
    return static_cast<FT_Library>(library);
}

// One glyph of the face as rendered, kept so that characters sharing a
// glyph (the control characters all show the missing-glyph box) and the
// two passes over the characters render it once.
struct rendered_glyph {
    bool loaded = false;
    bool rendered = false;       // there is a bitmap to place
    bool without_outline = false;  // blank glyphs: nothing to render a field from
    FT_Glyph_Metrics metrics{};
    unsigned width = 0;
    unsigned rows = 0;
    std::vector<std::uint8_t> grey;  // rows * width
};

rendered_glyph render_glyph(FT_Face face, FT_UInt index, bool distance_field)
{
    rendered_glyph out;
    // Distance fields are rendered from the outline; a bitmap rendered
    // first would give the coarser field of the bitmap.
    const FT_Int32 flags = distance_field ? FT_LOAD_NO_BITMAP : FT_LOAD_RENDER;
    const FT_Error err = FT_Load_Glyph(face, index, flags);
    if (!KELO_ASSERT(err == 0))
        return out;
    const FT_GlyphSlot slot = face->glyph;
    out.loaded = true;
    out.metrics = slot->metrics;
    out.without_outline = slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points == 0;
    if (distance_field && FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0)
        return out;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        return out;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.rendered = true;
    out.width = bitmap.width;
    out.rows = bitmap.rows;
    out.grey.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* source = bitmap.buffer + static_cast<std::size_t>(row) * static_cast<std::size_t>(pitch);
        for (unsigned column = 0; column < bitmap.width; ++column) {
            std::uint8_t grey = source[column];
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                grey = (source[column / 8] & (0x80 >> (column % 8))) != 0 ? 255 : 0;
            out.grey[static_cast<std::size_t>(row) * bitmap.width + column] = grey;
        }
    }
    return out;
}

// Writes a glyph's grey values into all four channels of its cell.
void copy_into_cell(const rendered_glyph& glyph, glyph_atlas& atlas, int cell_x, int cell_y)
{
    for (unsigned row = 0; row < glyph.rows; ++row) {
        const std::size_t first = (static_cast<std::size_t>(cell_y) + row) * static_cast<std::size_t>(atlas.width) +
                                  static_cast<std::size_t>(cell_x);
        std::uint8_t* target = atlas.pixels.data() + first * 4;
        for (unsigned column = 0; column < glyph.width; ++column)
            std::memset(target + static_cast<std::size_t>(column) * 4,
                        glyph.grey[static_cast<std::size_t>(row) * glyph.width + column], 4);
    }
}

}  // namespace

font_rasterizer::font_rasterizer()
{
    FT_Library library = nullptr;
    if (!KELO_ASSERT(FT_Init_FreeType(&library) == 0))
        return;
    library_ = library;
    // The spread the text quads' insets are made for, whatever the default.
    FT_UInt spread = distance_field_spread;
    FT_Property_Set(library, "sdf", "spread", &spread);
}

font_rasterizer::~font_rasterizer()
{
    if (library_ != nullptr)
        FT_Done_FreeType(as_library(library_));
}

std::shared_ptr<glyph_atlas> font_rasterizer::rasterize(const std::string& path, int size, bool distance_field)
{
    if (library_ == nullptr || size <= 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(as_library(library_), path.c_str(), 0, &face) != 0)
        return nullptr;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }

    auto atlas = std::make_shared<glyph_atlas>();
    atlas->path = path;
    atlas->raster_size = size;
    atlas->distance_field = distance_field;
    atlas->line_height = static_cast<std::int32_t>(face->size->metrics.height >> 6);

    // Each character's glyph, rendered once per glyph of the face.
    std::map<FT_UInt, rendered_glyph> by_index;
    std::array<const rendered_glyph*, 256> of_char{};
    int cell_width = 0;
    int cell_height = 0;
    float digit_advance = 0;
    for (int c = 0; c < 256; ++c) {
        const auto code_point = text_encoding::windows_1252_code_point(static_cast<unsigned char>(c));
        const FT_UInt index = FT_Get_Char_Index(face, code_point);
        auto found = by_index.find(index);
        if (found == by_index.end())
            found = by_index.emplace(index, render_glyph(face, index, distance_field)).first;
        const rendered_glyph& g = found->second;
        of_char[static_cast<std::size_t>(c)] = &g;
        if (!g.loaded || (distance_field && !g.rendered))
            continue;
        cell_width = std::max(cell_width, static_cast<int>(g.width));
        cell_height = std::max(cell_height, static_cast<int>(g.rows));
        if (c >= '0' && c <= '9')
            digit_advance = std::max(digit_advance, static_cast<float>(g.metrics.horiAdvance) / 64.0f);
    }
    if (cell_width * cell_height < 1) {
        FT_Done_Face(face);
        return atlas;
    }

    atlas->cell_width = cell_width;
    atlas->cell_height = cell_height;
    atlas->width = 16 * cell_width;
    atlas->height = 16 * cell_height;
    atlas->pixels.assign(static_cast<std::size_t>(atlas->width) * static_cast<std::size_t>(atlas->height) * 4, 0);

    for (int c = 0; c < 256; ++c) {
        const rendered_glyph& r = *of_char[static_cast<std::size_t>(c)];
        // A character without a field keeps its place on the line only when
        // it is blank (a space, the no-break space).
        const bool blank = std::isspace(c) != 0 || r.without_outline;
        if (!r.loaded || (distance_field && !r.rendered && !blank))
            continue;
        glyph& g = atlas->glyphs[static_cast<std::size_t>(c)];
        g.c = c;
        g.code_point = static_cast<std::int32_t>(text_encoding::windows_1252_code_point(static_cast<unsigned char>(c)));
        g.cell_x = static_cast<float>((c % 16) * cell_width);
        g.cell_y = static_cast<float>((c / 16) * cell_height);
        g.width = static_cast<float>(r.metrics.width) / 64.0f;
        g.height = static_cast<float>(r.metrics.height) / 64.0f;
        g.bearing_x = static_cast<float>(r.metrics.horiBearingX) / 64.0f;
        g.bearing_y = static_cast<float>(r.metrics.horiBearingY) / 64.0f;
        // Digits share the widest digit's advance, so numbers keep their columns.
        g.advance = c >= '0' && c <= '9' ? digit_advance : static_cast<float>(r.metrics.horiAdvance) / 64.0f;
        g.bitmap_width = static_cast<std::int32_t>(r.width);
        g.bitmap_rows = static_cast<std::int32_t>(r.rows);
        copy_into_cell(r, *atlas, static_cast<int>(g.cell_x), static_cast<int>(g.cell_y));
    }
    FT_Done_Face(face);
    return atlas;
}

}  // namespace kelo
