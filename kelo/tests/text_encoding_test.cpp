#include "kelo/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kelo::text_encoding;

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
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8_to_windows_1252(windows_1252_to_utf8(all)), all);
}

TEST(text_encoding, what_windows_1252_cannot_hold_becomes_a_question_mark)
{
    struct case_ {
        const char* utf8;
        const char* windows_1252;
    };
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

}  // namespace
