/*
 * Drives a glyph atlas with a source whose bitmap sizes the test chooses, so placing, caching and
 * cutting can be checked to the pixel without a font file. atlas_fixture lays out the grid by
 * hand, gives the atlas a fake_source and keeps a plain pointer for changing shapes and reading
 * counters. prepare() then calls back into the source, which counts its calls and fills each
 * bitmap with the low byte of the code point, so a pixel tells which character it came from.
 */
#include "kelo/font/glyph_atlas.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using kelo::glyph;
using kelo::glyph_atlas;
using kelo::glyph_bitmap;

// Characters of chosen sizes: each renders as a block of its own grey.
class fake_source final : public kelo::glyph_source {
public:
    // Setting only the first two values, as in {30, 50}, leaves the others at -1, which means that
    // rendering gives the measured size.
    struct shape {
        int width = 0;
        int rows = 0;
        int rendered_width = -1;  // what rendering gives, when not the measured size
        int rendered_rows = -1;
    };

    bool measure(char32_t code_point, glyph& out) override
    {
        // Counted before the lookup, so questions about characters the source lacks are recorded
        // too.
        ++measured[code_point];
        const auto found = shapes.find(code_point);
        if (found == shapes.end())
            return false;
        out.advance = 10;
        out.width = static_cast<float>(found->second.width);
        out.height = static_cast<float>(found->second.rows);
        out.bitmap_width = found->second.width;
        out.bitmap_rows = found->second.rows;
        return true;
    }
    bool render(char32_t code_point, glyph_bitmap& out) override
    {
        ++rendered[code_point];
        // at() throws for a character without a shape, so the atlas must not render what could not
        // be measured.
        const shape& s = shapes.at(code_point);
        out.width = s.rendered_width >= 0 ? s.rendered_width : s.width;
        out.rows = s.rendered_rows >= 0 ? s.rendered_rows : s.rows;
        out.grey.assign(static_cast<std::size_t>(out.width * out.rows), static_cast<std::uint8_t>(code_point & 0xFF));
        return out.width > 0 && out.rows > 0;
    }

    std::map<char32_t, shape> shapes;
    std::map<char32_t, int> measured;
    std::map<char32_t, int> rendered;
};

// A grid of 16 x 16 cells of 10 x 12 pixels, as the rasteriser lays it out.
struct atlas_fixture {
    atlas_fixture()
    {
        atlas.cell_width = 10;
        atlas.cell_height = 12;
        atlas.width = 160;
        atlas.height = 192;
        auto owned = std::make_unique<fake_source>();
        // The pointer is taken before ownership moves to the atlas; it stays good as long as the
        // atlas keeps this source.
        source = owned.get();
        atlas.source = std::move(owned);
        glyph& a = atlas.glyphs['a'];
        // 'a' is 97, so its cell is in column 1 and row 6, at pixel (10, 72).
        a.code_point = 'a';
        a.cell_x = ('a' % 16) * 10;
        a.cell_y = ('a' / 16) * 12;
        a.bitmap_width = 8;
        a.bitmap_rows = 9;
        source->shapes['a'] = {8, 9};
    }
    std::uint8_t grey_at(int page, int x, int y) const
    {
        return atlas.pages[static_cast<std::size_t>(page)]->pixels[(static_cast<std::size_t>(y) * 160 + x) * 4];
    }

    glyph_atlas atlas;
    fake_source* source = nullptr;
};

TEST(glyph_atlas, a_grid_glyph_is_rendered_into_its_cell_once)
{
    atlas_fixture f;
    const glyph& a = f.atlas.prepare('a');
    EXPECT_TRUE(a.rendered);
    EXPECT_EQ(a.page, 0);
    EXPECT_EQ(f.grey_at(0, static_cast<int>(a.cell_x), static_cast<int>(a.cell_y)), 'a');
    // The bitmap is 8 wide in a cell of 10, so this is the first column past it and stays empty.
    EXPECT_EQ(f.grey_at(0, static_cast<int>(a.cell_x) + 8, static_cast<int>(a.cell_y)), 0);
    f.atlas.prepare('a');
    EXPECT_EQ(f.source->rendered['a'], 1);
    EXPECT_EQ(f.atlas.pages[0]->dirty_top, static_cast<int>(a.cell_y));
    // The end is exclusive: 72 + 9 = 81.
    EXPECT_EQ(f.atlas.pages[0]->dirty_bottom, static_cast<int>(a.cell_y) + 9);
}

TEST(glyph_atlas, characters_beyond_the_grid_are_packed_in_rows_then_on_new_pages)
{
    atlas_fixture f;
    // Forty characters of 30 x 50 pixels: five to a row (with a gap of
    // one), three rows to a page of 192.
    for (char32_t c = 0x400; c < 0x428; ++c)
        f.source->shapes[c] = {30, 50};
    std::map<std::pair<int, std::pair<int, int>>, char32_t> taken;
    // A fifth character ends at 4 * 31 + 30 = 154 of 160 and a third row at 2 * 51 + 50 = 152 of
    // 192; one more of either would not fit. Index 22, for example, lands on page 2 at (62, 51).
    for (char32_t c = 0x400; c < 0x428; ++c) {
        const glyph& g = f.atlas.prepare(c);
        const int index = static_cast<int>(c - 0x400);
        EXPECT_EQ(g.page, 1 + index / 15) << index;
        EXPECT_EQ(g.cell_x, (index % 5) * 31) << index;
        EXPECT_EQ(g.cell_y, (index % 15) / 5 * 51) << index;
        // emplace() reports false if an earlier character already took the same place.
        EXPECT_TRUE(taken.emplace(std::make_pair(g.page, std::make_pair(static_cast<int>(g.cell_x), static_cast<int>(g.cell_y))), c).second);
        // The bottom right pixel of the block shows that all of it was copied.
        EXPECT_EQ(f.grey_at(g.page, static_cast<int>(g.cell_x) + 29, static_cast<int>(g.cell_y) + 49), c & 0xFF);
    }
    // Forty characters at 15 to a page need three pages, after the one for the grid.
    EXPECT_EQ(f.atlas.pages.size(), 4u);
    EXPECT_TRUE(f.atlas.pages[0]->pixels.size() == f.atlas.pages[3]->pixels.size());
}

TEST(glyph_atlas, a_character_the_font_lacks_measures_nothing_and_draws_nothing)
{
    atlas_fixture f;
    const glyph& none = f.atlas.prepare(U'\x4E2D');
    EXPECT_EQ(none.advance, 0);
    EXPECT_EQ(none.bitmap_width, 0);
    // count() is used because operator[] would add the entry it looks for.
    EXPECT_EQ(f.source->rendered.count(U'\x4E2D'), 0u);
    f.atlas.find(U'\x4E2D');
    EXPECT_EQ(f.source->measured[U'\x4E2D'], 1) << "asked once, remembered";
}

TEST(glyph_atlas, a_bitmap_larger_than_its_place_is_cut_to_it_with_one_warning)
{
    atlas_fixture f;
    f.source->shapes['a'].rendered_width = 14;  // the grid's cells are 10 wide
    f.source->shapes[0x500] = {200, 20};        // wider than a page
    kelo::test::log_capture capture;
    EXPECT_EQ(f.atlas.prepare('a').bitmap_width, 10);
    EXPECT_EQ(f.atlas.prepare(0x500).bitmap_width, 160);
    const auto messages = capture.take();
    // Two bitmaps are cut but only the first, the 'a', is reported.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, kelo::log_level::warning);
    EXPECT_NE(messages[0].message.find("U+0061"), std::string::npos) << messages[0].message;
}

// The font's path names a folder of the system's or the user's.
TEST(glyph_atlas, the_warning_quotes_a_font_path_of_any_bytes)
{
    kelo::test::expect_one_clean_log_text_for_each(
        [](const std::string& hostile) {
            // A new atlas for each path, since an atlas that has already warned would stay silent.
            atlas_fixture f;
            f.atlas.path = kelo::outside_path("/fonts/" + hostile + ".ttf");
            // The cell is 10 wide, so this forces the cut that logs the path.
            f.source->shapes['a'].rendered_width = 14;
            f.atlas.prepare('a');
        },
        0, kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 100);
}

}  // namespace
