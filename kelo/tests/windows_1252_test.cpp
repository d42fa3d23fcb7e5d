#include "kelo/system/windows_1252.h"

#include <gtest/gtest.h>

namespace {

TEST(windows_1252, utf8_text_becomes_code_page_bytes_and_unmappable_characters_are_dropped)
{
    struct case_ {
        const char* utf8;
        std::string expected;
    };
    const case_ cases[] = {
        {"abc", "abc"},
        {"", ""},
        {"\xC3\xA9", "\xE9"},                  // e acute
        {"\xC3\xBF", "\xFF"},                  // y diaeresis, the last byte
        {"\xC2\xA0", "\xA0"},                  // no-break space
        {"\xE2\x82\xAC", "\x80"},              // euro sign
        {"\xE2\x80\x99", "\x92"},              // right single quote
        {"\xC5\xB8", "\x9F"},                  // Y diaeresis
        {"\xC2\x81", ""},                      // a C1 control has no byte
        {"\xE4\xB8\xAD", ""},                  // CJK: no byte
        {"\xF0\x9F\x98\x80", ""},              // emoji: no byte
        {"a\xC3\xA9z", "a\xE9z"},
        {"\xA9x", "x"},                        // stray continuation byte
        {"\xC3", ""},                          // cut sequence
        {"\xC3x", "x"},                        // broken sequence keeps the next character
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::utf8_to_windows_1252(c.utf8), c.expected) << c.utf8;
}

}  // namespace
