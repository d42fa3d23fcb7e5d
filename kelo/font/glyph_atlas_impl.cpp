/*
 * Keeps the glyph pixels of one font at one raster size and fills them in as characters are
 * needed. A request goes through lookup, which finds or measures the record, and prepare then has
 * render_into_page fetch the bitmap from the prerenderer or the source, choose its place and copy
 * it into a page. Grid characters already have their cell, while others get theirs from
 * place_extra at the moment they are rendered. Each copy widens the page's dirty rows, which tell
 * the upload what has changed.
 */
#include "kelo/font/glyph_atlas.h"

#include "kelo/font/atlas_upload.h"
#include "kelo/font/glyph_prerenderer.h"
#include "kelo/log_stream.h"
#include "kelo/text_encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kelo {

namespace {

// Packed glyphs keep a texel apart, so no filtering reads a neighbour.
constexpr std::int32_t packing_gap = 1;

// Writes a bitmap's grey values into all four channels from (x, y), at most
// width x rows of it.
void copy_into_page(const glyph_bitmap& bitmap, std::int32_t width, std::int32_t rows, atlas_page& page,
                    std::int32_t page_width, std::int32_t x, std::int32_t y)
{
    for (std::int32_t row = 0; row < rows; ++row) {
        // Four bytes per pixel: on a page 160 wide, (10, 20) starts at byte (20 * 160 + 10) * 4 =
        // 12840. The source steps by the bitmap's full width, so a cut glyph loses its right edge
        // and is not skewed.
        const std::size_t first = (static_cast<std::size_t>(y + row) * static_cast<std::size_t>(page_width) +
                                   static_cast<std::size_t>(x)) * 4;
        std::uint8_t* target = page.pixels.data() + first;
        const std::uint8_t* source = bitmap.grey.data() + static_cast<std::size_t>(row) * bitmap.width;
        for (std::int32_t column = 0; column < width; ++column)
            std::memset(target + static_cast<std::size_t>(column) * 4, source[column], 4);
    }
    page.mark_dirty(y, y + rows);
}

}  // namespace

atlas_page::~atlas_page()
{
    release_atlas_texture(texture);
}

void atlas_page::mark_dirty(std::int32_t top, std::int32_t bottom)
{
    if (top >= bottom)
        return;
    // An empty range is replaced, not merged, or its zeros would pull the top to row 0. After [5,
    // 7), marking [10, 12) gives [5, 12), with the untouched rows between them included.
    if (dirty_top >= dirty_bottom) {
        dirty_top = top;
        dirty_bottom = bottom;
        return;
    }
    dirty_top = std::min(dirty_top, top);
    dirty_bottom = std::max(dirty_bottom, bottom);
}

// The constructor and destructor are defined here because the header only declares
// glyph_prerenderer, and unique_ptr needs the complete type to delete it.
glyph_atlas::glyph_atlas() = default;

glyph_atlas::~glyph_atlas() = default;

glyph& glyph_atlas::lookup(char32_t code_point)
{
    unsigned char byte = 0;
    if (text_encoding::windows_1252_byte(code_point, byte))
        return glyphs[byte];
    const auto found = extra_.find(code_point);
    if (found != extra_.end())
        return found->second;
    glyph g;
    g.c = static_cast<std::int32_t>(code_point);
    g.code_point = static_cast<std::int32_t>(code_point);
    // A character the font cannot give keeps an empty record: no width,
    // nothing drawn.
    if (source == nullptr || !source->measure(code_point, g)) {
        // A failed measure may have filled in some fields, so the record starts over. Marking it
        // rendered keeps prepare from trying to draw it.
        g = glyph{};
        g.c = static_cast<std::int32_t>(code_point);
        g.code_point = static_cast<std::int32_t>(code_point);
        g.rendered = true;
    }
    return extra_.emplace(code_point, g).first->second;
}

const glyph& glyph_atlas::find(char32_t code_point)
{
    return lookup(code_point);
}

const glyph& glyph_atlas::prepare(char32_t code_point)
{
    glyph& g = lookup(code_point);
    if (!g.rendered)
        render_into_page(g);
    return g;
}

void glyph_atlas::prepare_all()
{
    for (int c = 0; c < 256; ++c)
        prepare(text_encoding::windows_1252_code_point(static_cast<unsigned char>(c)));
    // Rendering adds nothing to extra_, so the iteration stays valid.
    for (auto& [code_point, g] : extra_)
        if (!g.rendered)
            render_into_page(g);
}

atlas_page& glyph_atlas::page(std::int32_t index)
{
    while (static_cast<std::int32_t>(pages.size()) <= index) {
        auto added = std::make_unique<atlas_page>();
        added->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        pages.push_back(std::move(added));
    }
    return *pages[static_cast<std::size_t>(index)];
}

bool glyph_atlas::place_extra(glyph& g)
{
    // Cut to the page size, a glyph is sure to fit at the start of an empty page, so one new page
    // is enough.
    const std::int32_t w = std::min(g.bitmap_width, width);
    const std::int32_t h = std::min(g.bitmap_rows, height);
    if (last_page_ == 0) {
        last_page_ = 1;
        next_x_ = next_y_ = row_height_ = 0;
    }
    // On a page 160 wide with the next place at x = 150, a glyph 12 wide would end at 162. It
    // starts a new row instead, and if the old row was 20 high, that row begins 21 lower.
    if (next_x_ + w > width) {
        next_x_ = 0;
        next_y_ += row_height_ + packing_gap;
        row_height_ = 0;
    }
    if (next_y_ + h > height) {
        ++last_page_;
        next_x_ = next_y_ = row_height_ = 0;
    }
    g.page = last_page_;
    g.cell_x = static_cast<float>(next_x_);
    g.cell_y = static_cast<float>(next_y_);
    next_x_ += w + packing_gap;
    row_height_ = std::max(row_height_, h);
    return w == g.bitmap_width && h == g.bitmap_rows;
}

void glyph_atlas::render_into_page(glyph& g)
{
    // Set before anything can fail, so a character without pixels is not tried again for every
    // text.
    g.rendered = true;
    const auto code_point = static_cast<char32_t>(g.code_point);
    const bool in_grid = &g >= glyphs.data() && &g < glyphs.data() + glyphs.size();
    glyph_bitmap bitmap;
    const bool rendered_ahead = in_grid && prerenderer != nullptr && prerenderer->take(code_point, bitmap);
    const bool rendered = rendered_ahead || (source != nullptr && source->render(code_point, bitmap));
    // Just the bitmap size is cleared: the advance stays, so a blank character still takes its
    // space in the line.
    if (!rendered || width <= 0 || height <= 0 || bitmap.width <= 0 || bitmap.rows <= 0) {
        g.bitmap_width = 0;
        g.bitmap_rows = 0;
        return;
    }
    // place_extra reads the full size from the record, so the cut size is stored after it has run.
    g.bitmap_width = bitmap.width;
    g.bitmap_rows = bitmap.rows;
    bool whole = true;
    if (in_grid) {
        // The grid was sized from measured bitmaps, which the renderer
        // keeps to; a font that does not gets its glyph cut to the cell.
        whole = bitmap.width <= cell_width && bitmap.rows <= cell_height;
        g.bitmap_width = std::min(bitmap.width, cell_width);
        g.bitmap_rows = std::min(bitmap.rows, cell_height);
    } else {
        whole = place_extra(g);
        g.bitmap_width = std::min(bitmap.width, width);
        g.bitmap_rows = std::min(bitmap.rows, height);
    }
    if (!whole && !warned_clipped_) {
        warned_clipped_ = true;
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(g.code_point));
        WARNING << "glyph_atlas : the character " << name << " of " << path
                << " is larger than its place in the atlas and is drawn cut";
    }
    copy_into_page(bitmap, g.bitmap_width, g.bitmap_rows, page(g.page), width, static_cast<std::int32_t>(g.cell_x),
                   static_cast<std::int32_t>(g.cell_y));
}

}  // namespace kelo
