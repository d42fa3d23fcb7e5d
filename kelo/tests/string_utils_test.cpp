/*
 * Pins the exact results of the string helpers, mostly with tables of inputs and expected outputs:
 * joining and cutting paths, splitting, lower-casing, formatting, and converting numbers to text
 * and back. Many rows sit at a point where the behaviour changes, such as a root path, a length
 * limit or an overflow. The table loops add the row's input or expected text to a failure, so the
 * row can be found. The last test checks bit_field, whose out-of-range calls show in the captured
 * log as well as in their results.
 */
#include "kelo/bit_field.h"
#include "kelo/string_utils.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using kelo::test::log_capture;
namespace su = kelo::string_utils;

TEST(make_path, joins_file_paths_with_a_slash)
{
    struct case_ {
        const char* dir;
        const char* name;
        const char* ext;
        const char* out;
    };
    // Trailing separators of either kind collapse into one slash. An empty directory adds none, so
    // the name stays relative, while "/" keeps its slash and stays the root.
    const case_ cases[] = {
        {"", "log", ".txt", "log.txt"},
        {"logs//", "a", ".b", "logs/a.b"},
        {"logs\\", "a", ".b", "logs/a.b"},
        {"/", "a", "", "/a"},
        {"./logs/", "log_x", ".txt", "./logs/log_x.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::make_path(c.dir, c.name, c.ext), c.out) << c.dir;
}

TEST(make_profiler_path, joins_with_a_backslash_whatever_the_platform)
{
    EXPECT_EQ(kelo::make_profiler_path("", "host"), "host");
    EXPECT_EQ(kelo::make_profiler_path("host", "main"), "host\\main");
    // A backslash already at the end is not doubled.
    EXPECT_EQ(kelo::make_profiler_path("host\\main\\", "draw"), "host\\main\\draw");
    // The trailing slash is taken off and a backslash put in its place.
    EXPECT_EQ(kelo::make_profiler_path("/", "a"), "\\a");
}

TEST(split, drops_empty_pieces_and_keeps_delimiters_on_request)
{
    using v = std::vector<std::string>;
    EXPECT_EQ(su::split("a..b", '.', false), (v{"a", "b"}));
    // With the last argument true, each piece keeps the delimiter that ends it. The leading "." is
    // then a piece of its own, not an empty one, so it is not dropped.
    EXPECT_EQ(su::split(".a.", '.', true), (v{".", "a."}));
    EXPECT_EQ(su::split("", '.', false), v{});
    EXPECT_EQ(su::split("...", '.', false), v{});
    EXPECT_EQ(kelo::split("x|y", '|', false), (v{"x", "y"}));
}

TEST(path_cutting, extensions_file_names_and_separators)
{
    // The cut is made at the last dot wherever it stands: "archive.tar.gz" loses only ".gz",
    // ".profile" loses everything, and "old.dir/file" is cut inside its folder name.
    const std::pair<const char*, const char*> extensions[] = {
        {"archive.tar.gz", "archive.tar"}, {"name", "name"}, {".profile", ""}, {"old.dir/file", "old"}};
    for (const auto& [in, out] : extensions)
        EXPECT_EQ(su::remove_extension(in), out) << in;

    // Both kinds of separator end the folder part. Without the extension the result is as if the
    // cut at the last dot came first: "/usr/share/a.b/c" becomes "/usr/share/a", whose file name
    // is "a".
    EXPECT_EQ(kelo::extract_file_name("C:/skins\\button.png", false), "button");
    EXPECT_EQ(kelo::extract_file_name("C:/skins\\button.png", true), "button.png");
    // The extension search crosses separators, as remove_extension does.
    EXPECT_EQ(kelo::extract_file_name("/usr/share/a.b/c", false), "a");
    EXPECT_EQ(kelo::extract_file_name("plain.txt", false), "plain");
    EXPECT_EQ(kelo::extract_file_name("plain.txt", true), "plain.txt");

    EXPECT_EQ(kelo::find_first_path_separator("a\\b/c"), 1u);
    EXPECT_EQ(kelo::find_first_path_separator("ab/c\\"), 2u);
    EXPECT_EQ(kelo::find_first_path_separator("abc"), std::string::npos);
    EXPECT_EQ(kelo::find_first_path_separator(""), std::string::npos);

    EXPECT_EQ(su::remove_trailing_separators("a/\\/"), "a");
    // Nothing is kept for a root here, unlike in make_path, where "/" still yields a leading
    // slash.
    EXPECT_EQ(su::remove_trailing_separators("//"), "");
}

TEST(to_lower, only_ascii_letters_change)
{
    EXPECT_EQ(su::to_lower("WS-07 Host"), "ws-07 host");
    // In Latin-1 these bytes are an upper and a lower case letter, so a conversion that followed
    // such a locale would change the first one.
    EXPECT_EQ(su::to_lower("\xC9t\xE9"), "\xC9t\xE9");
}

TEST(format, short_and_long_results_are_complete)
{
    // With the closing NUL these need 128 and 129 bytes, so they fall on either side of a 128-byte
    // buffer.
    const std::string s127(127, 'x');
    const std::string s128(128, 'y');
    EXPECT_EQ(su::format("%s", s127.c_str()), s127);
    EXPECT_EQ(su::format("%s", s128.c_str()), s128);
    EXPECT_EQ(su::format("%d-%s-%.2f", 7, "a", 1.5), "7-a-1.50");
    const std::string huge(100000, 'z');
    EXPECT_EQ(su::format("<%s>", huge.c_str()), "<" + huge + ">");
}

// Sets the sign, quiet bit and payload of a NaN exactly, which arithmetic or a plain literal would
// not guarantee.
double with_bits(std::uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

TEST(to_string_number, fixed_texts_and_non_finite_forms)
{
    struct case_ {
        double value;
        int precision;
        const char* out;
    };
    // A negative precision gives printf's default of six decimals. For a NaN the top bit gives the
    // sign and the highest fraction bit tells quiet from signalling; a negative quiet NaN with no
    // other fraction bit set gets the "(ind)" form, and setting the lowest bit as well turns it
    // into plain "-nan". 1e20 takes 21 characters and fits, while 1e40 would take 41 and gives an
    // empty text.
    const case_ cases[] = {
        {-1.5, 2, "-1.50"},
        {2.0, -1, "2.000000"},
        {0.125, 2, "0.12"},  // printf rounds the exact binary value half to even
        {-0.0, 1, "-0.0"},
        {1e20, 0, "100000000000000000000"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {-std::numeric_limits<double>::infinity(), 2, "-inf"},
        {with_bits(0x7FF8000000000000ull), 2, "nan"},
        {with_bits(0xFFF8000000000000ull), 2, "-nan(ind)"},
        {with_bits(0xFFF8000000000001ull), 2, "-nan"},
        {with_bits(0x7FF0000000000001ull), 2, "nan(snan)"},
        {with_bits(0xFFF0000000000001ull), 2, "-nan(snan)"},
        {1e40, 0, ""},  // more than 32 characters
        {1.0, 1000000000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(su::to_string(c.value, c.precision), c.out) << c.out;
}

TEST(to_string_value, default_stream_forms)
{
    // 47624 is above 32767 and 4000000000 above 2147483647, so a detour through a signed type of
    // the same width would print a negative number.
    EXPECT_EQ(su::to_string<unsigned short>(47624), "47624");
    EXPECT_EQ(su::to_string<unsigned int>(4000000000u), "4000000000");
    EXPECT_EQ(su::to_string(100.0), "100");
    // Without a precision the stream default applies: six significant digits and no trailing
    // zeros.
    EXPECT_EQ(su::to_string(0.1234567), "0.123457");
    EXPECT_EQ(su::to_string<const char*>("text"), "text");
}

TEST(parse_number, a_whole_number_with_blanks_around_it_and_nothing_else)
{
    struct case_ {
        const char* text;
        std::optional<int> value;
    };
    // Blanks, including a carriage return, are accepted only around the number. A minus sign is
    // allowed but a plus is not, and a value too large for int gives no result, not a truncated
    // one.
    const case_ cases[] = {
        {"42", 42},            {" \t42\r ", 42},     {"-7", -7},
        {"", std::nullopt},    {" \t", std::nullopt}, {"4 2", std::nullopt},
        {"42x", std::nullopt}, {"+42", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(su::parse_number<int>(c.text), c.value) << '"' << c.text << '"';
}

TEST(bit_field, bits_in_range_and_contract_out_of_range)
{
    log_capture capture;
    // 63 has bits 0 to 5 set; clearing bit 5 takes away 32 and leaves 31.
    kelo::bit_field<std::uint32_t> field(63);
    field.set_bit_value(5, false);
    EXPECT_EQ(field.get_value(), 31u);
    EXPECT_TRUE(field.get_bit_value(0));
    EXPECT_FALSE(field.get_bit_value(5));
    field.set_bit_value(31, true);
    EXPECT_TRUE(field.get_bit_value(31));
    // Calls within range log nothing. Taking the messages here also makes the later count start
    // from zero.
    EXPECT_TRUE(capture.take().empty());

    const auto before = field.get_value();
    // Bit 31 is the last valid one, so 32 is just past the end and -1 just before the start. Each
    // of the three calls logs one message and leaves the value unchanged.
    EXPECT_FALSE(field.get_bit_value(32));
    field.set_bit_value(32, true);
    field.set_bit_value(-1, true);
    EXPECT_EQ(field.get_value(), before);
    const auto texts = capture.take_texts();
    // Stops the test here on a wrong count, since the texts are indexed next.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("Assertion: bit < (int)sizeof( type ) * 8\nMsg: bit_field::get_bit_value : invalid bit index"),
              std::string::npos);
    EXPECT_NE(texts[1].find("Msg: bit_field::set_bit_value : invalid bit index"), std::string::npos);
}

}  // namespace
