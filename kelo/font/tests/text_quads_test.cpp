/*
 * Checks the vertices written for a short text against values worked out by hand, once for a
 * scaled distance-field font and once for a plain one. Both tests share a handmade atlas, so no
 * font file or GL context is needed.
 */
#include "kelo/font/text_quads.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct vertex {
    float s, t, x, y;
};

// Two glyphs with chosen metrics in a 160 x 320 atlas.
kelo::font field_font(bool field, float scale)
{
    auto atlas = std::make_shared<kelo::glyph_atlas>();
    atlas->line_height = 37;
    atlas->width = 160;
    atlas->height = 320;
    kelo::glyph& a = atlas->glyphs['A'];
    // Cell at (10, 40), glyph 20 x 24, bearings 1 and 23, advance 21.5, bitmap 36 x 40. The bitmap
    // is 8 larger than the glyph on each side; an inset of 7 leaves the one pixel by which the
    // quad reaches out.
    a = {'A', 'A', 10, 40, 20, 24, 1, 23, 21.5f, 36, 40};
    atlas->glyphs[' '] = {' ', ' ', 0, 0, 0, 0, 0, 0, 10, 0, 0};
    return kelo::font("test", 32, scale, field, atlas);
}

TEST(text_quads, a_distance_field_glyph_reaches_a_pixel_out_scaled_with_inset_coordinates)
{
    std::vector<vertex> v(12);
    const kelo::font f = field_font(true, 0.5f);
    kelo::write_text_quads(f, {&f.get_glyph('A'), &f.get_glyph('A')}, v.data());
    // left (0 + 1 - 1) * 0.5, right (1 + 20 + 1) * 0.5,
    // top (32 - 23 - 37 - 1) * 0.5, bottom (-28 + 24 + 1) * 0.5
    const float s0 = (10 + 7) / 160.0f;
    const float s1 = (10 + 36 - 7) / 160.0f;
    const float t0 = (40 + 7) / 320.0f;
    const float t1 = (40 + 40 - 7) / 320.0f;
    const vertex first[6] = {{s0, t0, 0, -14.5f}, {s0, t1, 0, -1.5f},  {s1, t0, 11, -14.5f},
                             {s0, t1, 0, -1.5f},  {s1, t1, 11, -1.5f}, {s1, t0, 11, -14.5f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].s, first[i].s) << i;
        EXPECT_FLOAT_EQ(v[i].t, first[i].t) << i;
        EXPECT_FLOAT_EQ(v[i].x, first[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, first[i].y) << i;
    }
    // The second glyph starts one advance further, before scaling.
    EXPECT_FLOAT_EQ(v[6].x, (21.5f + 1 - 1) * 0.5f);
}

TEST(text_quads, plain_glyphs_take_texels_unscaled_and_blanks_are_empty)
{
    std::vector<vertex> v(12);
    const kelo::font f = field_font(false, 1.0f);
    kelo::write_text_quads(f, {&f.get_glyph(' '), &f.get_glyph('A')}, v.data());
    // All six corners coincide, so the space covers no pixels but still takes its six vertices.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, v[0].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, v[0].y) << i;
    }
    EXPECT_FLOAT_EQ(v[6].x, 11);  // 10 + 1
    EXPECT_FLOAT_EQ(v[6].y, -28);
    EXPECT_FLOAT_EQ(v[6].s, 10);
    // Vertex 10 is the second quad's bottom right corner: s = 10 + 36, t = 40 + 40.
    EXPECT_FLOAT_EQ(v[10].s, 46);
    EXPECT_FLOAT_EQ(v[10].t, 80);
    EXPECT_FLOAT_EQ(v[10].x, 31);
    EXPECT_FLOAT_EQ(v[10].y, -4);
}

}  // namespace
