#pragma once

#include "kelo/font/font.h"
#include "kelo/font/font_rasterizer.h"

#include <vector>

namespace kelo {

// Writes two triangles per glyph (6 vertices) that draw it with the font's
// atlas, the pen starting at 0 and moving by each glyph's advance, the top
// of the line at size - bearing - line height. Distance-field quads reach
// one pixel beyond the glyph, are scaled, and take normalised texture
// coordinates inset to the same place in the field; plain quads take texels.
// A glyph without pixels (a space) gets an empty quad. Vertex is any record
// with float members s, t, x and y.
template <class Vertex>
void write_text_quads(const font& f, const std::vector<const glyph*>& glyphs, Vertex* out)
{
    const glyph_atlas& atlas = *f.get_atlas();
    const bool field = f.is_distance_field();
    const float scale = f.get_scale();
    const float inset = static_cast<float>(font_rasterizer::distance_field_spread - 1);
    const float atlas_width = static_cast<float>(atlas.width > 0 ? atlas.width : 1);
    const float atlas_height = static_cast<float>(atlas.height > 0 ? atlas.height : 1);
    float pen = 0;
    for (const glyph* each : glyphs) {
        const glyph& g = *each;
        float left = pen + g.bearing_x;
        float right = left + g.width;
        float top = static_cast<float>(f.get_size()) - g.bearing_y - static_cast<float>(atlas.line_height);
        float bottom = top + g.height;
        float s0 = g.cell_x;
        float s1 = g.cell_x + static_cast<float>(g.bitmap_width);
        float t0 = g.cell_y;
        float t1 = g.cell_y + static_cast<float>(g.bitmap_rows);
        if (field) {
            left = (left - 1) * scale;
            right = (right + 1) * scale;
            top = (top - 1) * scale;
            bottom = (bottom + 1) * scale;
            s0 = (s0 + inset) / atlas_width;
            s1 = (s1 - inset) / atlas_width;
            t0 = (t0 + inset) / atlas_height;
            t1 = (t1 - inset) / atlas_height;
        }
        if (g.bitmap_width == 0 || g.bitmap_rows == 0) {
            right = left;
            bottom = top;
        }
        const Vertex quad[6] = {
            {s0, t0, left, top},  {s0, t1, left, bottom},  {s1, t0, right, top},
            {s0, t1, left, bottom}, {s1, t1, right, bottom}, {s1, t0, right, top},
        };
        for (const Vertex& v : quad)
            *out++ = v;
        pen += g.advance;
    }
}

}  // namespace kelo
