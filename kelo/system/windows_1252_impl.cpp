/*
 * Converts UTF-8 to Windows-1252 in one pass: the lead byte sets a sequence's length and first
 * bits, the continuation bytes add six bits each, and to_byte looks up the finished code point.
 * Whatever has no byte is left out without a replacement character, so the output can be shorter
 * than the text.
 */
#include "kelo/system/windows_1252.h"

#include <cstdint>

namespace kelo {

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char32_t high_block[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of a code point, or -1.
int to_byte(char32_t code_point)
{
    // ASCII and 0xA0 to 0xFF have the same numbers in both. The gap between them goes to the
    // table, where U+20AC at index 0 gives byte 0x80.
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF))
        return static_cast<int>(code_point);
    for (int i = 0; i < 32; ++i)
        if (high_block[i] != 0 && high_block[i] == code_point)
            return 0x80 + i;
    return -1;
}

}  // namespace

std::string utf8_to_windows_1252(std::string_view utf8)
{
    std::string out;
    // Enough for any input, since an output byte uses up at least one input byte.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        int length = 0;
        char32_t code_point = 0;
        if (lead < 0x80) {
            length = 1;
            code_point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code_point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code_point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code_point = lead & 0x07;
        } else {
            ++i;  // a stray continuation byte or an invalid lead
            continue;
        }
        if (i + length > utf8.size()) {
            break;
        }
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                // Skips just the bytes before the one that did not fit, which is then read as a
                // new lead: E2 41 loses E2 but keeps 'A'.
                length = k;
                break;
            }
            // For E2 82 AC the value goes 0x02, 0x82, 0x20AC.
            code_point = (code_point << 6) | (next & 0x3F);
        }
        i += length;
        if (!valid)
            continue;
        const int byte = to_byte(code_point);
        // Zero is a valid byte, so a NUL in the text is kept.
        if (byte >= 0)
            out.push_back(static_cast<char>(byte));
    }
    return out;
}

}  // namespace kelo
