/*
 * Loads an installed font into an atlas and checks what the rasteriser promises about it: a grid
 * of 16 by 16 cells, metrics for each byte of Windows-1252, and pixels made on demand. Each test
 * takes a path from dejavu(), passes it to rasterize() with a size and a flag for distance fields
 * or plain coverage, and asserts the returned pointer before using it. Advances and bitmap sizes
 * can be read at once, but pages stay empty until prepare() or prepare_all(), so tests that look
 * at pixels call one of these first. A null atlas is how rasterize() reports failure.
 */
#include "kelo/font/font_lookup.h"
#include "kelo/font/font_rasterizer.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using kelo::font_rasterizer;

// DejaVu Sans is installed with the build's dependencies.
std::string dejavu()
{
    // ASSERT macros return void and cannot be used in a function returning a string, so a missing
    // font is recorded here and the caller goes on to its own check of the atlas.
    const std::string path = kelo::font_lookup::find_installed_file("DejaVuSans.ttf");
    EXPECT_FALSE(path.empty()) << "fonts-dejavu-core is not installed";
    return path;
}

TEST(font_rasterizer, distance_fields_reach_the_spread_beyond_each_glyph_and_fill_its_cell)
{
    font_rasterizer rasterizer;
    const auto atlas = rasterizer.rasterize(dejavu(), 32, true);
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->distance_field);
    EXPECT_EQ(atlas->width, 16 * atlas->cell_width);
    EXPECT_EQ(atlas->height, 16 * atlas->cell_height);
    EXPECT_GT(atlas->line_height, 32);

    const kelo::glyph& a = atlas->glyphs['A'];
    EXPECT_EQ(a.c, 'A');
    // 'A' is 65, so its cell is in column 65 % 16 = 1 and row 65 / 16 = 4.
    EXPECT_EQ(a.cell_x, ('A' % 16) * atlas->cell_width);
    EXPECT_EQ(a.cell_y, ('A' / 16) * atlas->cell_height);
    // The field reaches out by the spread on both sides, hence twice the spread; the tolerance of
    // 2 absorbs rounding the fractional outline to whole pixels.
    EXPECT_NEAR(a.bitmap_width, a.width + 2 * font_rasterizer::distance_field_spread, 2);
    EXPECT_NEAR(a.bitmap_rows, a.height + 2 * font_rasterizer::distance_field_spread, 2);

    // Far outside the outline the field is empty; at the stem of an 'l' it
    // is inside (above one half).
    atlas->prepare('A');
    atlas->prepare('l');
    ASSERT_EQ(atlas->pages.size(), 1u);
    // Pixels take four bytes, with alpha at offset 3.
    auto alpha = [&](int x, int y) {
        return atlas->pages[0]->pixels[(static_cast<std::size_t>(y) * atlas->width + x) * 4 + 3];
    };
    // The corner of the cell lies far from an 'A', which is narrow at its top.
    EXPECT_EQ(alpha(static_cast<int>(a.cell_x), static_cast<int>(a.cell_y)), 0);
    const kelo::glyph& l = atlas->glyphs['l'];
    EXPECT_GT(alpha(static_cast<int>(l.cell_x) + l.bitmap_width / 2, static_cast<int>(l.cell_y) + l.bitmap_rows / 2),
              128);
}

TEST(font_rasterizer, digits_share_the_widest_advance)
{
    font_rasterizer rasterizer;
    for (bool field : {true, false}) {
        const auto atlas = rasterizer.rasterize(dejavu(), 20, field);
        ASSERT_NE(atlas, nullptr);
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_EQ(atlas->glyphs[static_cast<unsigned char>(digit)].advance, atlas->glyphs['0'].advance) << digit;
        // Without this check, digits that all had an advance of zero would pass the comparison
        // above.
        EXPECT_GT(atlas->glyphs['0'].advance, 0);
    }
}

TEST(font_rasterizer, bytes_of_windows_1252_text_load_their_unicode_characters)
{
    font_rasterizer rasterizer;
    const auto atlas = rasterizer.rasterize(dejavu(), 32, true);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->glyphs[128].code_point, 0x20AC);  // euro sign
    EXPECT_GT(atlas->glyphs[128].bitmap_width, 0);
    // Windows-1252 assigns no character to 0x81, so the byte keeps its own value as code point.
    EXPECT_EQ(atlas->glyphs[129].code_point, 0x81);
    EXPECT_EQ(atlas->glyphs[0x9F].code_point, 0x178);
    EXPECT_EQ(atlas->glyphs[0xE9].code_point, 0xE9);
}

TEST(font_rasterizer, blank_characters_keep_their_advance_without_pixels)
{
    font_rasterizer rasterizer;
    const auto atlas = rasterizer.rasterize(dejavu(), 32, true);
    ASSERT_NE(atlas, nullptr);
    // These are the space and the no-break space.
    for (unsigned char blank : {0x20, 0xA0}) {
        EXPECT_GT(atlas->glyphs[blank].advance, 0) << int(blank);
        EXPECT_EQ(atlas->glyphs[blank].bitmap_width, 0) << int(blank);
    }
}

TEST(font_rasterizer, nothing_is_rendered_before_text_asks_for_it)
{
    font_rasterizer rasterizer;
    const auto atlas = rasterizer.rasterize(dejavu(), 32, true);
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->pages.empty());
    EXPECT_FALSE(atlas->glyphs['A'].rendered);
    EXPECT_GT(atlas->glyphs['A'].advance, 0);  // measuring needs no rendering

    atlas->prepare('A');
    ASSERT_EQ(atlas->pages.size(), 1u);
    EXPECT_TRUE(atlas->glyphs['A'].rendered);
    EXPECT_FALSE(atlas->glyphs['B'].rendered);
    // Only the rows of A's cell were written.
    const kelo::atlas_page& page = *atlas->pages[0];
    // The dirty range includes its top row and excludes its bottom one: it starts at the cell's
    // first row and ends just past the bitmap's last.
    EXPECT_EQ(page.dirty_top, static_cast<int>(atlas->glyphs['A'].cell_y));
    EXPECT_EQ(page.dirty_bottom, static_cast<int>(atlas->glyphs['A'].cell_y) + atlas->glyphs['A'].bitmap_rows);
}

// The cells are laid out from measured sizes before anything is rendered:
// text stays as it was drawn when every glyph was rendered up front only if
// each rendered bitmap has the size measured for it.
TEST(font_rasterizer, every_rendered_glyph_has_the_size_measured_for_it)
{
    font_rasterizer rasterizer;
    struct case_ {
        int size;
        bool field;
    };
    for (const case_ c : {case_{32, true}, case_{16, false}, case_{11, false}}) {
        const auto atlas = rasterizer.rasterize(dejavu(), c.size, c.field);
        ASSERT_NE(atlas, nullptr);
        // A copy is needed, since prepare_all() works on the atlas's own glyphs and a reference
        // would compare them with themselves.
        const auto measured = atlas->glyphs;
        // The atlas warns when it has to cut a bitmap to its cell, so an empty log shows that
        // nothing was cut.
        kelo::test::log_capture capture;
        atlas->prepare_all();
        EXPECT_TRUE(capture.take().empty()) << c.size;
        int drawn = 0;
        for (int ch = 0; ch < 256; ++ch) {
            const kelo::glyph& g = atlas->glyphs[static_cast<std::size_t>(ch)];
            EXPECT_EQ(g.bitmap_width, measured[static_cast<std::size_t>(ch)].bitmap_width) << ch << " at " << c.size;
            EXPECT_EQ(g.bitmap_rows, measured[static_cast<std::size_t>(ch)].bitmap_rows) << ch << " at " << c.size;
            EXPECT_LE(g.bitmap_width, atlas->cell_width);
            EXPECT_LE(g.bitmap_rows, atlas->cell_height);
            drawn += g.bitmap_width > 0;
        }
        // Blank glyphs match their measured size trivially; this makes sure that most of the 256
        // slots really had something to draw.
        EXPECT_GT(drawn, 180) << c.size;
    }
}

TEST(font_rasterizer, characters_beyond_windows_1252_are_rendered_on_a_page_of_their_own)
{
    font_rasterizer rasterizer;
    const auto atlas = rasterizer.rasterize(dejavu(), 32, true);
    ASSERT_NE(atlas, nullptr);
    // The same letter through its byte or its code point.
    EXPECT_EQ(&atlas->find(U'\u00E9'), &atlas->glyphs[0xE9]);
    // Addresses are compared, so both ways must lead to the same slot and not to equal copies:
    // U+20AC is kept at byte 0x80.
    EXPECT_EQ(&atlas->find(U'\u20AC'), &atlas->glyphs[0x80]);

    const kelo::glyph& zhe = atlas->prepare(U'\u0416');  // Cyrillic capital ZHE
    EXPECT_EQ(zhe.code_point, 0x416);
    EXPECT_GT(zhe.advance, 0);
    // Page 0 belongs to the grid and has its place in the list even though no grid glyph was
    // prepared here.
    EXPECT_EQ(zhe.page, 1);
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(atlas->pages[1]->pixels.size(), atlas->pages[0]->pixels.size());
    const auto alpha = [&](int x, int y) {
        return atlas->pages[1]->pixels[(static_cast<std::size_t>(y) * atlas->width + x) * 4 + 3];
    };
    EXPECT_GT(alpha(static_cast<int>(zhe.cell_x) + zhe.bitmap_width / 2, static_cast<int>(zhe.cell_y) + zhe.bitmap_rows / 2),
              128);
    EXPECT_EQ(&atlas->prepare(U'\u0416'), &zhe) << "rendered once, kept";
}

TEST(font_rasterizer, plain_glyphs_are_their_coverage_at_the_asked_size)
{
    font_rasterizer rasterizer;
    const auto atlas = rasterizer.rasterize(dejavu(), 16, false);
    ASSERT_NE(atlas, nullptr);
    EXPECT_FALSE(atlas->distance_field);
    const kelo::glyph& a = atlas->prepare('A');
    // Plain coverage has no spread around it, so the bitmap is about as wide as the outline.
    EXPECT_NEAR(a.bitmap_width, a.width, 1);
    EXPECT_LT(atlas->line_height, 32);
}

TEST(font_rasterizer, what_is_not_a_font_file_gives_no_atlas)
{
    const kelo::test::temp_folder folder;
    const std::string path = folder / "not_a_font.ttf";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the rasteriser opens it.
    std::ofstream(path) << "not a font";
    font_rasterizer rasterizer;
    EXPECT_EQ(rasterizer.rasterize(path, 32, true), nullptr);
    EXPECT_EQ(rasterizer.rasterize("/nonexistent/font.ttf", 32, true), nullptr);
    // A size of zero fails in the same way, even with a usable font.
    EXPECT_EQ(rasterizer.rasterize(dejavu(), 0, true), nullptr);
}

}  // namespace
