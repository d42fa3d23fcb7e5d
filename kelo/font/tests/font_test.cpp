/*
 * Checks how strings are measured and shortened, using a font over a hand-filled atlas so that
 * each expected width follows from the advances set in font_of_scale(). Text that is valid UTF-8
 * is counted by character, and other text byte by byte as Windows-1252. Characters outside the
 * atlas's grid are measured through its glyph_source, which the last test replaces with a
 * recording one to see how far a text is read.
 */
#include "kelo/font/font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A font whose advances are chosen by the test, so the arithmetic is exact.
kelo::font font_of_scale(float scale)
{
    auto atlas = std::make_shared<kelo::glyph_atlas>();
    atlas->line_height = 15;
    // The fractions matter: whole advances would hide where the truncation happens.
    for (auto& g : atlas->glyphs)
        g.advance = 10.5f;
    atlas->glyphs['i'].advance = 4.75f;
    atlas->glyphs['.'].advance = 3.4f;
    atlas->glyphs[0xFC].advance = 6.25f;  // u with diaeresis
    atlas->glyphs[0xE9].advance = 7.5f;   // e with acute
    return kelo::font("test", 32, scale, true, atlas);
}

// The running width loses its fraction after each character: for "aai" it goes 10, 20.5 to 20,
// 24.75 to 24, where a plain sum of 25.75 would give 25. The scale is applied to that result, so
// half of 24 is 12.
TEST(font, widths_truncate_after_every_character_and_then_after_scaling)
{
    const kelo::font unscaled = font_of_scale(1.0f);
    EXPECT_EQ(unscaled.get_text_width(""), 0);
    EXPECT_EQ(unscaled.get_text_width("a"), 10);
    EXPECT_EQ(unscaled.get_text_width("ai"), 14);    // 10 + 4.75
    EXPECT_EQ(unscaled.get_text_width("aai"), 24);   // 10, 20, 24.75
    EXPECT_EQ(unscaled.get_text_width("..."), 9);    // 3, 6, 9
    const kelo::font half = font_of_scale(0.5f);
    EXPECT_EQ(half.get_text_width("aai"), 12);
    EXPECT_EQ(half.get_text_width("a"), 5);
    EXPECT_EQ(half.get_text_width("i"), 2);
    // The width of a single character is scaled but not truncated.
    EXPECT_FLOAT_EQ(half.get_char_width('a'), 5.25f);
    EXPECT_EQ(half.get_line_height(), 7);
}

// The suffix is measured first, as 9, and the advances are then added with their fractions; only
// the reported width is truncated, so "a..." at 19.5 gives 19.
TEST(font, fitting_keeps_the_longest_prefix_that_fits_with_the_suffix)
{
    const kelo::font f = font_of_scale(1.0f);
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
        // The starting values show that both outputs are written even when the result is empty.
        std::string out = "untouched";
        std::int32_t width = -1;
        EXPECT_EQ(f.fit_text(c.text, c.max_width, out, width, "..."), c.shortened) << c.text << " " << c.max_width;
        EXPECT_EQ(out, c.out) << c.text << " " << c.max_width;
        EXPECT_EQ(width, c.out_width) << c.text << " " << c.max_width;
    }
}

// A name with accented letters in Windows-1252 and the same name in UTF-8.
const char* const windows_1252_name = "\xFCn\xEF \xE7\xF8" "d\xE9";
// Both literals are split before the d, a hex digit that would otherwise be read as part of the
// escape in front of it.
const char* const utf8_name = "\xC3\xBCn\xC3\xAF \xC3\xA7\xC3\xB8" "d\xC3\xA9";

// One bad sequence turns the whole string into bytes: in the last text the final E9 lacks its
// continuation, so the valid pair at the start counts as two characters and the running width goes
// 10, 20, 24, 31.
TEST(font, a_utf8_text_measures_as_its_characters_and_any_other_as_windows_1252_bytes)
{
    const kelo::font f = font_of_scale(1.0f);
    EXPECT_EQ(f.get_text_width(utf8_name), f.get_text_width(windows_1252_name));
    EXPECT_EQ(f.get_text_width("\xC3\xBC"), 6);  // one character, not two
    EXPECT_EQ(f.get_text_width("\xFC"), 6);
    // Not UTF-8 (a lone lead byte): each byte is its Windows-1252 character.
    EXPECT_EQ(f.get_text_width("\xC3\xBCi\xE9"), 10 + 10 + 4 + 7);
    EXPECT_FLOAT_EQ(f.get_character_width(U'\u00FC'), f.get_char_width(0xFC));
}

TEST(font, fitting_a_utf8_text_keeps_whole_characters)
{
    const kelo::font f = font_of_scale(1.0f);
    std::string out;
    std::int32_t width = 0;
    // 9 for the dots, then 6.25 for the u: "u..." fits 16, "un..." does not.
    EXPECT_TRUE(f.fit_text(utf8_name, 16, out, width, "..."));
    EXPECT_EQ(out, "\xC3\xBC...");
    EXPECT_EQ(width, 15);
    // The shortened text stays in the encoding it came in.
    EXPECT_TRUE(f.fit_text(windows_1252_name, 16, out, width, "..."));
    EXPECT_EQ(out, "\xFC...");
}

// Gives every character beyond the atlas's grid 8 pixels and writes down
// which ones it was asked to measure.
class recording_source final : public kelo::glyph_source {
public:
    explicit recording_source(std::vector<char32_t>& measured) : measured_(measured) {}
    bool measure(char32_t code_point, kelo::glyph& out) override
    {
        measured_.push_back(code_point);
        out.advance = 8.0f;
        return true;
    }
    bool render(char32_t, kelo::glyph_bitmap&) override { return false; }

private:
    // The atlas owns the source, so the list lives outside it, where the test can still read it,
    // and must outlive the font.
    std::vector<char32_t>& measured_;
};

TEST(font, fitting_reads_a_long_text_only_as_far_as_it_measures_and_keeps_it)
{
    const std::string cjk = "\xE4\xB8\xAD";  // U+4E2D, outside Windows-1252: measured on first use
    struct case_ {
        const char* what;
        std::string text;
        int max_width;
        std::string out;
        int out_width;
        bool shortened;
        std::vector<char32_t> measured;
    };
    const case_ cases[] = {
        {"a long ASCII head", std::string(1000000, 'a') + cjk, 30, "aa...", 30, true, {}},
        {"a tail that is not UTF-8", "aaaa" + cjk + "\xFF", 30, "aa...", 30, true, {}},
        {"a character within the width", "aa" + cjk, 100, "aa" + cjk, 28, false, {0x4E2D}},
        {"a character kept", "aa" + cjk + "aaaa", 40, "aa" + cjk + "...", 38, true, {0x4E2D}},  // 9 + 21 + 8
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char32_t> measured;
        // A new font for each case: a character measured earlier would be remembered and missing
        // from the list.
        const kelo::font f = font_of_scale(1.0f);
        // The font shares its atlas, so a source set after construction is still used.
        f.get_atlas()->source = std::make_unique<recording_source>(measured);
        std::string out;
        std::int32_t width = -1;
        EXPECT_EQ(f.fit_text(c.text, c.max_width, out, width, "..."), c.shortened);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(width, c.out_width);
        EXPECT_EQ(measured, c.measured) << "the characters past what the fit needs are not read";
    }
}

}  // namespace
