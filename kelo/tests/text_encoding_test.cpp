/*
 * Pins down how text moves between Windows-1252 and UTF-8, and how texts of unknown encoding are
 * read, shortened and cut. Most tests run a table of byte strings through one or two functions and
 * name the failing row in the message. The rule behind many rows is that a text counts as UTF-8
 * only as a whole, and is otherwise taken byte by byte as Windows-1252.
 */
#include "kelo/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::text_encoding {
namespace {

// Each row is checked in both directions, so it may only hold pairs that convert back without
// loss. Bytes 0x80 to 0x9F matter most here: 0x80 becomes U+20AC, three bytes in UTF-8, while the
// undefined 0x81 becomes U+0081.
TEST(text_encoding, windows_1252_and_utf8_correspond)
{
    struct case_ {
        const char* windows_1252;
        const char* utf8;
    };
    const case_ cases[] = {
        {"plain ascii", "plain ascii"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80 5", "\xE2\x82\xAC 5"},          // euro sign
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},      // Y with diaeresis, both cases
        {"\x81", "\xC2\x81"},                  // undefined byte kept as its control
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windows_1252_to_utf8(c.windows_1252), c.utf8) << c.utf8;
        EXPECT_EQ(utf8_to_windows_1252(c.utf8), c.windows_1252) << c.utf8;
    }
}

TEST(text_encoding, every_byte_survives_a_round_trip)
{
    // Starts at 1, so the NUL byte is left out. The loop variable is an int because an unsigned
    // char could never reach 256 and the loop would not end.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8_to_windows_1252(windows_1252_to_utf8(all)), all);
}

// A well-formed character outside Windows-1252 gives one question mark however many bytes it has,
// while malformed input gives one for each bad byte. So the four-byte emoji becomes a single mark,
// but the three bytes of the encoded surrogate become three.
TEST(text_encoding, what_windows_1252_cannot_hold_becomes_a_question_mark)
{
    struct case_ {
        const char* utf8;
        const char* windows_1252;
    };
    // The literal "a\xFF" "b" is split because a hex escape takes in all hex digits that follow,
    // and b is one of them.
    const case_ cases[] = {
        {"\xE4\xB8\xAD", "?"},             // a CJK character
        {"\xF0\x9F\x98\x80!", "?!"},       // an emoji
        {"\xC3", "?"},                     // truncated sequence
        {"\xC0\xAF", "??"},                // overlong slash
        {"\xED\xA0\x80", "???"},           // a surrogate
        {"a\xFF" "b", "a?b"},              // not UTF-8 at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_to_windows_1252(c.utf8), c.windows_1252) << c.utf8;
}

TEST(text_encoding, code_points_of_single_bytes)
{
    EXPECT_EQ(windows_1252_code_point(0x41), U'A');
    EXPECT_EQ(windows_1252_code_point(0x80), U'\u20AC');
    EXPECT_EQ(windows_1252_code_point(0x81), char32_t(0x81));
    EXPECT_EQ(windows_1252_code_point(0x9F), U'\u0178');
    EXPECT_EQ(windows_1252_code_point(0xE9), U'\u00E9');
}

// One invalid byte changes the reading of the whole text: C3 BC alone is one character, but C3 BC
// E9 is three, since E9 starts a sequence that never ends. The encoded surrogate ED A0 80 likewise
// falls back to three characters, the last of them the euro sign for 0x80.
TEST(text_encoding, a_text_reads_as_utf8_only_when_all_its_bytes_are_valid_utf8)
{
    struct case_ {
        const char* text;
        std::u32string characters;
    };
    const case_ cases[] = {
        {"plain", U"plain"},
        {"\xC3\xBCn\xC3\xAF", U"\u00FCn\u00EF"},           // UTF-8
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u20AC\U0001F600"},  // three and four bytes
        {"\xFCn\xEF", U"\u00FCn\u00EF"},                     // Windows-1252
        {"\x80 5", U"\u20AC 5"},
        {"\xC3\xBC\xE9", U"\u00C3\u00BC\u00E9"},            // one bad byte: all of it Windows-1252
        {"\xC0\xAF", U"\u00C0\u00AF"},                       // overlong
        {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},           // surrogate
        {"\xC3", U"\u00C3"},                                   // cut short
        {"", U""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(characters(c.text), c.characters) << c.text;
        // The offsets must follow the same choice of encoding as the characters: one start for
        // each character, then the text's length in bytes as a closing entry.
        const std::vector<std::size_t> offsets = character_offsets(c.text);
        ASSERT_EQ(offsets.size(), c.characters.size() + 1) << c.text;
        EXPECT_EQ(offsets.back(), std::string(c.text).size());
    }
    EXPECT_TRUE(is_valid_utf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(is_valid_utf8("\xE9t\xE9"));
    // The two-byte character starts at 1, so b starts at 3, and 4 is the end of the text.
    EXPECT_EQ(character_offsets("a\xC3\xA9" "b"), (std::vector<std::size_t>{0, 1, 3, 4}));
}

// The choice of encoding looks at the whole text, not just its end. C3 A9 E9 is not valid UTF-8,
// so only E9 goes, and what remains happens to be valid.
TEST(text_encoding, removing_the_last_character_takes_a_whole_utf8_sequence)
{
    struct case_ {
        const char* text;
        const char* shorter;
    };
    const case_ cases[] = {
        {"ab", "a"},
        {"a\xC3\xA9", "a"},
        {"a\xE2\x82\xAC", "a"},
        {"a\xE9", "a"},          // Windows-1252: one byte
        {"\xC3\xA9\xE9", "\xC3\xA9"},  // not UTF-8 as a whole: one byte
        {"", ""},
    };
    for (const auto& c : cases) {
        // A copy, since the function shortens the string it is given.
        std::string text = c.text;
        remove_last_character(text);
        EXPECT_EQ(text, c.shorter) << c.text;
    }
}

// Both functions return a number of bytes, at most the limit: one counts from the start, the other
// from the end. They differ when the characters have different widths. With F0 9F 98 80 C3 A9 and
// a limit of 5, the start keeps the four-byte character (4), while the last five bytes would begin
// inside it, so the end keeps only the two-byte one (2). Bytes that form no UTF-8 sequence are cut
// exactly at the limit.
TEST(text_encoding, a_texts_start_or_end_kept_within_a_limit_never_splits_a_utf8_character)
{
    struct case_ {
        const char* what;
        const char* text;
        std::size_t limit;
        std::size_t start;  // utf8_cut_length
        std::size_t end;    // utf8_tail_length
    };
    const case_ cases[] = {
        {"it fits", "abc", 3, 3, 3},
        {"ascii", "abcdef", 4, 4, 4},
        {"between two-byte characters", "\xC3\xA9\xC3\xA9\xC3\xA9", 4, 4, 4},
        {"inside two-byte characters", "\xC3\xA9\xC3\xA9\xC3\xA9", 3, 2, 2},
        {"inside a three-byte one, after its first byte", "\xE2\x82\xAC\xE2\x82\xAC", 4, 3, 3},
        {"inside a three-byte one, after its second byte", "\xE2\x82\xAC\xE2\x82\xAC", 5, 3, 3},
        {"inside a four-byte one, after its first byte", "a\xF0\x9F\x98\x80" "b", 2, 1, 1},
        {"inside a four-byte one, after its second byte", "a\xF0\x9F\x98\x80" "b", 3, 1, 1},
        {"inside a four-byte one, after its third byte", "a\xF0\x9F\x98\x80" "b", 4, 1, 1},
        {"after a four-byte one", "a\xF0\x9F\x98\x80" "b", 5, 5, 5},
        {"inside a two-byte one after a four-byte one", "\xF0\x9F\x98\x80\xC3\xA9", 5, 4, 2},
        {"inside a three-byte one after a four-byte one", "\xF0\x9F\x98\x80\xE2\x82\xAC", 6, 4, 3},
        {"nothing whole fits", "\xF0\x9F\x98\x80", 2, 0, 0},
        {"Windows-1252 bytes where the limit falls", "\xE9\xE9\xE9\xE9", 3, 3, 3},
        {"stray continuation bytes where the limit falls", "\x82\x82\x82\x82\x82", 2, 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_cut_length(c.text, c.limit), c.start) << c.what;
        EXPECT_EQ(utf8_tail_length(c.text, c.limit), c.end) << c.what;
    }
}

// The reverse of windows_1252_code_point: the result tells whether a byte exists, and the byte
// comes back through the second argument. After a false result only the return value is checked,
// so nothing is promised here about the byte.
TEST(text_encoding, bytes_of_characters_windows_1252_holds)
{
    unsigned char byte = 0;
    EXPECT_TRUE(windows_1252_byte(U'\u20AC', byte));
    EXPECT_EQ(byte, 0x80);
    EXPECT_TRUE(windows_1252_byte(U'?', byte));
    EXPECT_EQ(byte, '?');
    EXPECT_TRUE(windows_1252_byte(char32_t(0x81), byte));
    EXPECT_EQ(byte, 0x81);
    EXPECT_FALSE(windows_1252_byte(char32_t(0x80), byte));  // a C1 control Windows-1252 spends on the euro
    EXPECT_FALSE(windows_1252_byte(U'\u0416', byte));
}

}  // namespace
}  // namespace kelo::text_encoding
