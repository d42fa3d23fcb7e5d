#include "kelo/font/font.h"

#include <gtest/gtest.h>

namespace {

// A font whose advances are chosen by the test, so the arithmetic is exact.
kelo::font make_font(float scale)
{
    auto atlas = std::make_shared<kelo::glyph_atlas>();
    atlas->line_height = 15;
    for (auto& g : atlas->glyphs)
        g.advance = 10.5f;
    atlas->glyphs['i'].advance = 4.75f;
    atlas->glyphs['.'].advance = 3.4f;
    return kelo::font("test", 32, scale, true, atlas);
}

TEST(font, widths_truncate_after_every_character_and_then_after_scaling)
{
    const kelo::font unscaled = make_font(1.0f);
    EXPECT_EQ(unscaled.get_text_width(""), 0);
    EXPECT_EQ(unscaled.get_text_width("a"), 10);
    EXPECT_EQ(unscaled.get_text_width("ai"), 14);    // 10 + 4.75
    EXPECT_EQ(unscaled.get_text_width("aai"), 24);   // 10, 20, 24.75
    EXPECT_EQ(unscaled.get_text_width("..."), 9);    // 3, 6, 9
    const kelo::font half = make_font(0.5f);
    EXPECT_EQ(half.get_text_width("aai"), 12);
    EXPECT_EQ(half.get_text_width("a"), 5);
    EXPECT_EQ(half.get_text_width("i"), 2);
    EXPECT_FLOAT_EQ(half.get_char_width('a'), 5.25f);
    EXPECT_EQ(half.get_line_height(), 7);
}

TEST(font, fitting_keeps_the_longest_prefix_that_fits_with_the_suffix)
{
    const kelo::font f = make_font(1.0f);
    struct case_ {
        const char* text;
        int max_width;
        const char* out;
        int out_width;
        bool shortened;
    };
    const case_ cases[] = {
        {"aaaa", 40, "aaaa", 40, false},  // exactly fits
        {"aaaa", 100, "aaaa", 40, false},
        {"", 5, "", 0, false},
        {"aaaa", 39, "aa...", 30, true},  // 9 + 10.5 + 10.5 = 30; a third would make 40.5
        {"aaaa", 30, "aa...", 30, true},
        {"aaiaa", 35, "aai...", 34, true},  // 9 + 21 + 4.75 = 34.75
        {"aaaa", 20, "a...", 19, true},
        {"aaaa", 10, "...", 9, true},   // only the suffix
        {"aaaa", 9, "", 0, true},      // not even the suffix
        {"aaaa", 0, "", 0, true},
    };
    for (const auto& c : cases) {
        std::string out = "untouched";
        std::int32_t width = -1;
        EXPECT_EQ(f.fit_text(c.text, c.max_width, out, width, "..."), c.shortened) << c.text << " " << c.max_width;
        EXPECT_EQ(out, c.out) << c.text << " " << c.max_width;
        EXPECT_EQ(width, c.out_width) << c.text << " " << c.max_width;
    }
}

}  // namespace
