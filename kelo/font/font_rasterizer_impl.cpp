#include "kelo/font/font_rasterizer.h"

#include "kelo/font/glyph_prerenderer.h"
#include "kelo/kelo_assert.h"
#include "kelo/text_encoding.h"

#include <algorithm>
#include <cctype>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace kelo {

namespace {

FT_Library as_library(const std::shared_ptr<void>& library)
{
    return static_cast<FT_Library>(library.get());
}

// A FreeType library with the distance-field spread the text quads' insets
// are made for, whatever the default; null when FreeType cannot start.
std::shared_ptr<void> make_library()
{
    FT_Library library = nullptr;
    if (!KELO_ASSERT(FT_Init_FreeType(&library) == 0))
        return nullptr;
    FT_UInt spread = font_rasterizer::distance_field_spread;
    FT_Property_Set(library, "sdf", "spread", &spread);
    return std::shared_ptr<void>(library, [](void* done) { FT_Done_FreeType(static_cast<FT_Library>(done)); });
}

// The face of the file at the raster size; null when it cannot be opened or sized.
FT_Face open_face(const std::shared_ptr<void>& library, const std::string& path, int size)
{
    FT_Face face = nullptr;
    if (FT_New_Face(as_library(library), path.c_str(), 0, &face) != 0)
        return nullptr;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// What measuring tells of a character before anything is rendered.
enum class glyph_kind {
    missing,     // the font cannot load it
    blank,       // nothing to draw (a space)
    drawable,    // renders to a bitmap of the measured size
    undrawable,  // loads, but the renderer makes nothing of it
};

// One font file open at one raster size. Distance fields are rendered from
// the outline (a bitmap rendered first would give a coarser field); they
// reach the spread beyond the glyph's grid-fitted box on every side, which
// FreeType presets on the slot when it loads the outline, so a character's
// bitmap size is known without rendering it.
class freetype_glyph_source final : public glyph_source {
public:
    freetype_glyph_source(std::shared_ptr<void> library, FT_Face face, bool distance_field)
        : library_(std::move(library)), face_(face), distance_field_(distance_field)
    {
    }
    ~freetype_glyph_source() override { FT_Done_Face(face_); }
    freetype_glyph_source(const freetype_glyph_source&) = delete;
    freetype_glyph_source& operator=(const freetype_glyph_source&) = delete;

    FT_Face face() const { return face_; }

    glyph_kind measure_kind(char32_t code_point, glyph& out)
    {
        if (!load(code_point))
            return glyph_kind::missing;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Glyph_Metrics& m = slot->metrics;
        out.width = static_cast<float>(m.width) / 64.0f;
        out.height = static_cast<float>(m.height) / 64.0f;
        out.bearing_x = static_cast<float>(m.horiBearingX) / 64.0f;
        out.bearing_y = static_cast<float>(m.horiBearingY) / 64.0f;
        out.advance = static_cast<float>(m.horiAdvance) / 64.0f;
        out.bitmap_width = 0;
        out.bitmap_rows = 0;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points == 0)
            return glyph_kind::blank;
        const auto width = static_cast<std::int32_t>(slot->bitmap.width);
        const auto rows = static_cast<std::int32_t>(slot->bitmap.rows);
        if (width == 0 || rows == 0)
            return distance_field_ ? glyph_kind::undrawable : glyph_kind::blank;
        const std::int32_t padding = distance_field_ ? 2 * font_rasterizer::distance_field_spread : 0;
        out.bitmap_width = width + padding;
        out.bitmap_rows = rows + padding;
        return glyph_kind::drawable;
    }

    bool measure(char32_t code_point, glyph& out) override
    {
        const glyph_kind kind = measure_kind(code_point, out);
        return kind == glyph_kind::blank || kind == glyph_kind::drawable;
    }

    bool render(char32_t code_point, glyph_bitmap& out) override
    {
        if (!load(code_point, !distance_field_))
            return false;
        const FT_GlyphSlot slot = face_->glyph;
        if (distance_field_ && FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0)
            return false;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP)
            return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        out.width = static_cast<std::int32_t>(bitmap.width);
        out.rows = static_cast<std::int32_t>(bitmap.rows);
        out.grey.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
        const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* source =
                bitmap.buffer + static_cast<std::size_t>(row) * static_cast<std::size_t>(pitch);
            for (unsigned column = 0; column < bitmap.width; ++column) {
                std::uint8_t grey = source[column];
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    grey = (source[column / 8] & (0x80 >> (column % 8))) != 0 ? 255 : 0;
                out.grey[static_cast<std::size_t>(row) * bitmap.width + column] = grey;
            }
        }
        return out.width > 0 && out.rows > 0;
    }

private:
    bool load(char32_t code_point, bool render = false)
    {
        const FT_UInt index = FT_Get_Char_Index(face_, code_point);
        FT_Int32 flags = distance_field_ ? FT_LOAD_NO_BITMAP : FT_LOAD_DEFAULT;
        if (render)
            flags |= FT_LOAD_RENDER;
        const FT_Error err = FT_Load_Glyph(face_, index, flags);
        return KELO_ASSERT(err == 0);
    }

    std::shared_ptr<void> library_;  // outlives the face
    FT_Face face_ = nullptr;
    bool distance_field_ = false;
};

// The characters of the grid worth rendering ahead: those with pixels,
// printable ASCII first, as most text is.
std::vector<char32_t> rendering_order(const std::array<glyph_kind, 256>& kinds)
{
    std::vector<char32_t> order;
    const auto add = [&](int first, int last) {
        for (int c = first; c <= last; ++c)
            if (kinds[static_cast<std::size_t>(c)] == glyph_kind::drawable)
                order.push_back(text_encoding::windows_1252_code_point(static_cast<unsigned char>(c)));
    };
    add(0x20, 0x7E);
    add(0xA0, 0xFF);
    add(0x80, 0x9F);
    add(0x00, 0x1F);
    add(0x7F, 0x7F);
    return order;
}

}  // namespace

font_rasterizer::font_rasterizer() : library_(make_library())
{
}

font_rasterizer::~font_rasterizer() = default;

std::shared_ptr<glyph_atlas> font_rasterizer::rasterize(const std::string& path, int size, bool distance_field)
{
    if (library_ == nullptr || size <= 0)
        return nullptr;
    const FT_Face face = open_face(library_, path, size);
    if (face == nullptr)
        return nullptr;
    auto source = std::make_unique<freetype_glyph_source>(library_, face, distance_field);

    auto atlas = std::make_shared<glyph_atlas>();
    atlas->path = outside_path(path);
    atlas->raster_size = size;
    atlas->distance_field = distance_field;
    atlas->line_height = static_cast<std::int32_t>(face->size->metrics.height >> 6);

    // Every character measured; the cells fit the largest bitmap.
    std::array<glyph, 256> measured{};
    std::array<glyph_kind, 256> kinds{};
    int cell_width = 0;
    int cell_height = 0;
    float digit_advance = 0;
    for (int c = 0; c < 256; ++c) {
        const char32_t code_point = text_encoding::windows_1252_code_point(static_cast<unsigned char>(c));
        glyph& g = measured[static_cast<std::size_t>(c)];
        kinds[static_cast<std::size_t>(c)] = source->measure_kind(code_point, g);
        if (kinds[static_cast<std::size_t>(c)] != glyph_kind::drawable && kinds[static_cast<std::size_t>(c)] != glyph_kind::blank)
            continue;
        cell_width = std::max(cell_width, g.bitmap_width);
        cell_height = std::max(cell_height, g.bitmap_rows);
        if (c >= '0' && c <= '9')
            digit_advance = std::max(digit_advance, g.advance);
    }
    if (cell_width * cell_height < 1)
        return atlas;

    atlas->cell_width = cell_width;
    atlas->cell_height = cell_height;
    atlas->width = 16 * cell_width;
    atlas->height = 16 * cell_height;
    for (int c = 0; c < 256; ++c) {
        const glyph_kind kind = kinds[static_cast<std::size_t>(c)];
        // A character without a field keeps its place on the line only when
        // it is blank (a space, the no-break space).
        const bool keeps_place = kind == glyph_kind::drawable || kind == glyph_kind::blank ||
                                 (kind == glyph_kind::undrawable && std::isspace(c) != 0);
        if (!keeps_place)
            continue;
        glyph& g = atlas->glyphs[static_cast<std::size_t>(c)];
        g = measured[static_cast<std::size_t>(c)];
        g.c = c;
        g.code_point = static_cast<std::int32_t>(text_encoding::windows_1252_code_point(static_cast<unsigned char>(c)));
        g.cell_x = static_cast<float>((c % 16) * cell_width);
        g.cell_y = static_cast<float>((c / 16) * cell_height);
        // Digits share the widest digit's advance, so numbers keep their columns.
        if (c >= '0' && c <= '9')
            g.advance = digit_advance;
        g.rendered = kind != glyph_kind::drawable;
    }
    atlas->source = std::move(source);
    // Distance fields are what costs: they are rendered on a thread with a
    // FreeType of its own (one library per thread) while the program goes on.
    if (distance_field) {
        std::shared_ptr<void> library = make_library();
        const FT_Face own_face = library ? open_face(library, path, size) : nullptr;
        if (own_face != nullptr)
            atlas->prerenderer = std::make_unique<glyph_prerenderer>(
                std::make_unique<freetype_glyph_source>(std::move(library), own_face, true), rendering_order(kinds));
    }
    return atlas;
}

}  // namespace kelo
