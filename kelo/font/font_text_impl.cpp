/*
 * Lays a text out once into a vertex buffer that can then be drawn without asking the font again.
 * The constructor turns the text into glyphs, whose pixels the atlas renders on the way, writes
 * six vertices per glyph into the mapped buffer, and groups them by atlas page into runs. The
 * glyphs have to be prepared first, because rendering settles the page and cell of a character
 * outside the fixed grid.
 */
#include "kelo/font/font_text.h"

#include "kelo/font/font.h"
#include "kelo/font/text_quads.h"
#include "kelo/gl/gl.h"
#include "kelo/text_encoding.h"

#include <algorithm>

namespace kelo {

namespace {

// The glyphs of the text in its order, each rendered into the atlas.
std::vector<const glyph*> prepared_glyphs(glyph_atlas& atlas, const std::string& text)
{
    // These pointers survive later additions: the atlas keeps its records in a fixed array and in
    // an unordered_map, which does not move its elements.
    std::vector<const glyph*> glyphs;
    glyphs.reserve(text.size());
    for (char32_t c : text_encoding::characters(text))
        glyphs.push_back(&atlas.prepare(c));
    return glyphs;
}

// Brings the quads of each page together, in the text's order within a
// page, so each page is one draw; the runs in drawing order.
std::vector<font_text::page_run> group_by_page(const std::vector<const glyph*>& glyphs, gl::vertex_t2f_v2f* vertices)
{
    constexpr std::uint32_t per_glyph = 6;
    const auto count = static_cast<std::uint32_t>(glyphs.size());
    const std::int32_t first_page = glyphs.front()->page;
    if (std::all_of(glyphs.begin(), glyphs.end(), [first_page](const glyph* g) { return g->page == first_page; }))
        return {{first_page, 0, count * per_glyph}};

    // Glyphs on pages 0, 1, 0 give the order 0, 2, 1 and the runs {0, 0, 12} and {1, 12, 6}.
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&glyphs](std::uint32_t a, std::uint32_t b) { return glyphs[a]->page < glyphs[b]->page; });
    // The quads are moved from a copy, since moving them in place would overwrite some not yet
    // read.
    const std::vector<gl::vertex_t2f_v2f> in_text_order(vertices, vertices + count * per_glyph);
    std::vector<font_text::page_run> runs;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::copy_n(&in_text_order[order[i] * per_glyph], per_glyph, vertices + i * per_glyph);
        const std::int32_t page = glyphs[order[i]]->page;
        if (runs.empty() || runs.back().page != page)
            runs.push_back({page, i * per_glyph, 0});
        runs.back().count += per_glyph;
    }
    return runs;
}

}  // namespace

font_text::font_text(const font& f, const std::string& text)
{
    if (text.empty())
        return;
    std::vector<const glyph*> glyphs = prepared_glyphs(*f.get_atlas(), text);
    auto quads = std::make_shared<quad_array>(false);
    quads->init(static_cast<std::uint32_t>(glyphs.size() * 6), GL_STREAM_DRAW);
    if (gl::vertex_t2f_v2f* vertices = quads->map_buffer()) {
        write_text_quads(f, glyphs, vertices);
        runs_ = group_by_page(glyphs, vertices);
    }
    quads->unmap_buffer();

    text_ = text;
    atlas_ = f.get_atlas();
    quads_ = std::move(quads);
    scale_ = f.get_scale();
    distance_field_ = f.is_distance_field();
}

}  // namespace kelo
