/*
 * Checks how text from outside the program is made fit to show. outside_text keeps the raw bytes
 * and gives a quoted form cut at the bound of its kind, which is also what a stream writes.
 * Beneath it lie the plain functions: escape_control_characters only escapes, quote_for_log keeps
 * the start of a text and makes it valid UTF-8 on one line, and quote_for_box keeps both ends.
 * Limits count bytes of the input, so the escaped result may be longer.
 */
#include "kelo/outside_text.h"

#include "kelo/log_stream.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

using kelo::outside_bound;
using kelo::outside_text;
using kelo::test::log_capture;

// A raw outside text cannot become a program string by mistake.
static_assert(!std::is_convertible_v<outside_text, std::string>);
// The wrapping has to be written out too, so a plain string never turns into an outside text
// unnoticed.
static_assert(!std::is_convertible_v<std::string, outside_text>);

TEST(outside_text, a_log_stream_writes_every_hostile_text_as_one_bounded_line_of_valid_utf8)
{
    struct case_ {
        outside_bound bound;
        std::size_t limit;
    };
    const case_ cases[] = {{outside_bound::name, kelo::quoted_name_limit},
                           {outside_bound::long_text, kelo::quoted_long_text_limit}};
    for (const auto& c : cases)
        for (const auto& hostile : kelo::test::hostile_texts()) {
            // A fresh capture for each text, so the texts taken from it belong to this one
            // message.
            log_capture capture;
            kelo::WARNING << "the text " << outside_text(hostile.text, c.bound) << " came in";
            // The allowance of 20 covers the fixed words around the quoted text, which are 17
            // characters long.
            kelo::test::expect_clean_log_texts(capture.take_texts(), hostile.what, 0,
                                               kelo::test::quoted_at_most(c.limit) + 20);
        }
}

TEST(outside_text, it_is_quoted_at_the_bound_of_its_kind_and_keeps_its_bytes)
{
    const std::string long_text(10240, 'x');
    // A text is held to the name bound unless told otherwise, while outside_path uses the long
    // one. The input is longer than either, so both results end in the cut mark.
    EXPECT_EQ(outside_text(long_text).quoted(), std::string(kelo::quoted_name_limit, 'x') + "...");
    EXPECT_EQ(kelo::outside_path(long_text).quoted(), std::string(kelo::quoted_long_text_limit, 'x') + "...");
    const outside_text forged("a\nb\xb1");
    EXPECT_EQ(forged.quoted(), "a\\nb\\xB1");
    EXPECT_EQ(forged.raw(), "a\nb\xb1");
    std::ostringstream out;
    out << forged;
    EXPECT_EQ(out.str(), "a\\nb\\xB1");
}

// Whoever throws chooses an exception's text: the log quotes it as a long text.
TEST(outside_text, an_exceptions_own_text_is_logged_quoted_as_a_long_text)
{
    kelo::test::expect_one_clean_log_text_for_each(
        [](const std::string& hostile) {
            // The fixed part "failed: " takes 8 of the 20 characters allowed on top of the quoted
            // text.
            kelo::ERROR << "failed: " << kelo::exception_text(std::runtime_error(hostile));
        },
        0, kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 20);
    const std::string long_text(10240, 'x');
    EXPECT_EQ(kelo::exception_text(std::runtime_error(long_text)).quoted(),
              std::string(kelo::quoted_long_text_limit, 'x') + "...");
    EXPECT_EQ(kelo::exception_text(std::runtime_error("a\nb")).raw(), "a\nb");
}

TEST(outside_text, escaped_text_holds_no_control_byte_and_reads_back_unambiguously)
{
    struct case_ {
        std::string in;
        const char* out;
    };
    // Only control bytes and the backslash change. Bytes from 0x80 up pass through as they are,
    // valid UTF-8 or not. The string with a null in it is given its length, 9, because a plain
    // literal would end at the null.
    const case_ cases[] = {
        {"plain text", "plain text"},
        {"a\nb", "a\\nb"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {"back\\slash\\n", "back\\\\slash\\\\n"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"\x1b[2Jdel\x7f", "\\x1B[2Jdel\\x7F"},
        {"caf\xe9 \x85", "caf\xe9 \x85"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::escape_control_characters(c.in), c.out) << c.out;
}

TEST(outside_text, an_outside_text_in_a_box_is_quoted_on_one_line_and_loses_its_middle_past_its_limit)
{
    EXPECT_EQ(kelo::quote_for_box("a\nb", 8), "a\\nb");
    EXPECT_EQ(kelo::quote_for_box("12345678", 8), "12345678");
    // The limit is split between the two ends: of nine characters with a limit of 8, the first
    // four and the last four stay and the 5 gives way to the dots.
    EXPECT_EQ(kelo::quote_for_box("123456789", 8), "1234...6789");
    EXPECT_EQ(kelo::quote_for_box("/home/user/a_long_folder/run.kvr", 20), "/home/user...er/run.kvr");
    // The limit counts the bytes quoted, before escaping.
    EXPECT_EQ(kelo::quote_for_box(std::string(4, '\0'), 2), "\\x00...\\x00");
}

TEST(outside_text, an_outside_text_in_the_log_is_valid_utf8_whatever_bytes_it_holds)
{
    struct case_ {
        std::string in;
        const char* out;
    };
    // Whole characters of two, three and four bytes pass unchanged, while each byte that belongs
    // to no valid character becomes its own \xHH. The limit of 64 is above every input, so nothing
    // is cut.
    const case_ cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"last read: '\"\xb1'", "last read: '\"\\xB1'"},
        {"caf\xe9\n", "caf\\xE9\\n"},
        // Overlong forms, surrogates and a sequence cut short are no UTF-8.
        {"\xc0\xaf \xed\xa0\x80 \xe2\x82", "\\xC0\\xAF \\xED\\xA0\\x80 \\xE2\\x82"},
        {std::string("nul\0esc\x1b del\x7f", 13), "nul\\x00esc\\x1B del\\x7F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::quote_for_log(c.in, 64), c.out) << c.out;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(outside_text, a_cut_never_splits_a_character_and_a_text_that_fits_is_not_marked_cut)
{
    const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac", smile = "\xf0\x9f\x98\x80";
    struct case_ {
        const char* what;
        std::string in;
        std::size_t limit;
        std::string out;  // the log's: its start
        std::string box;  // a box's: its start and its end
    };
    // The log form drops a character the limit would split: at 255 bytes, 127 two-byte characters
    // (254 bytes) stay. The box form keeps whole characters within the first half, and its end may
    // be a little longer: for three-byte ones at 256 that is 42 in front (126 bytes) and 43 behind
    // (129), 255 together.
    const case_ cases[] = {
        {"300 ascii", std::string(300, 'W'), 256, std::string(256, 'W') + "...",
         std::string(128, 'W') + "..." + std::string(128, 'W')},
        {"exactly the limit", std::string(256, 'W'), 256, std::string(256, 'W'), std::string(256, 'W')},
        {"one byte past", std::string(257, 'W'), 256, std::string(256, 'W') + "...",
         std::string(128, 'W') + "..." + std::string(128, 'W')},
        {"two-byte, cut between", repeated(e_acute, 200), 256, repeated(e_acute, 128) + "...",
         repeated(e_acute, 64) + "..." + repeated(e_acute, 64)},
        {"two-byte, cut inside", repeated(e_acute, 200), 255, repeated(e_acute, 127) + "...",
         repeated(e_acute, 63) + "..." + repeated(e_acute, 64)},
        {"two-byte, exactly the limit", repeated(e_acute, 128), 256, repeated(e_acute, 128),
         repeated(e_acute, 128)},
        {"three-byte, cut after one", repeated(euro, 100), 256, repeated(euro, 85) + "...",
         repeated(euro, 42) + "..." + repeated(euro, 43)},
        {"three-byte, cut after two", "a" + repeated(euro, 100), 256, "a" + repeated(euro, 85) + "...",
         "a" + repeated(euro, 42) + "..." + repeated(euro, 43)},
        {"four-byte, cut inside", "ab" + repeated(smile, 80), 256, "ab" + repeated(smile, 63) + "...",
         "ab" + repeated(smile, 31) + "..." + repeated(smile, 32)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kelo::quote_for_box(c.in, c.limit), c.box) << c.what;
        EXPECT_EQ(kelo::quote_for_log(c.in, c.limit), c.out) << c.what;
    }
    // Bytes that are no UTF-8 (a name in Windows-1252) are cut where the limit falls.
    EXPECT_EQ(kelo::quote_for_box(std::string(300, '\xe9'), 256),
              std::string(128, '\xe9') + "..." + std::string(128, '\xe9'));
    // The limit counts the two input bytes, although they come out as eight characters.
    EXPECT_EQ(kelo::quote_for_log("\xe9\xe9\xe9", 2), "\\xE9\\xE9...");
    // A sequence cut short in the text itself stays bytes, escaped.
    EXPECT_EQ(kelo::quote_for_log("ab\xc3", 3), "ab\\xC3");
    // The same three bytes as above, but here the limit splits a valid character. It is left out
    // whole and the cut is marked.
    EXPECT_EQ(kelo::quote_for_log("ab\xc3\xa9", 3), "ab...");
}

TEST(outside_text, characters_that_end_a_line_for_a_reader_of_utf8_are_escaped_and_read_back_unambiguously)
{
    struct case_ {
        std::string in;
        const char* out;
    };
    const case_ cases[] = {
        {"a\xc2\x85"
         "b",
         "a\\u0085b"},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "a\\u2028b\\u2029"},
        {"\xc2\x80 \xc2\x9b[2J \xc2\x9f \xc2\xa0", "\\u0080 \\u009B[2J \\u009F \xc2\xa0"},
        // A backslash of the text is doubled: its escapes never read as ours.
        {"\\u2028 \\xB1 \\n", "\\\\u2028 \\\\xB1 \\\\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::quote_for_log(c.in, 64), c.out) << c.out;
}

TEST(outside_text, every_hostile_text_becomes_one_bounded_line_of_valid_utf8)
{
    constexpr std::size_t limit = kelo::quoted_name_limit;
    for (const auto& hostile : kelo::test::hostile_texts()) {
        const std::string quoted = kelo::quote_for_log(hostile.text, limit);
        // At worst each byte quoted takes four ("\\xHH"), and "..." marks the cut.
        EXPECT_EQ(kelo::test::log_text_fault(quoted, 0, 4 * limit + 3), "") << hostile.what;
    }
    EXPECT_EQ(kelo::quote_for_log(std::string(10240, 'x'), limit), std::string(limit, 'x') + "...");
}

}  // namespace
