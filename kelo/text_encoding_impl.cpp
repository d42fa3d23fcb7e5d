/*
 * Converts text between Windows-1252 and UTF-8 and finds where characters begin in text that may
 * be either. One strict decoder, utf8_sequence, sits beneath the validity check, the cutting and
 * the splitting into characters, so they agree on what counts as well formed. Functions that read
 * text of unknown encoding ask is_valid_utf8 first and otherwise take one character per byte.
 * Nothing but a constant table is shared, so calls may come in any order.
 */
#include "kelo/text_encoding.h"

#include <cstdint>
#include <optional>

namespace kelo::text_encoding {

namespace {

// Code points of the bytes 0x80 to 0x9F; the others equal their byte.
constexpr char32_t high_controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here because the codes come from windows_1252_code_point, whose largest
// is 0x2122; a code above 0xFFFF would not fit this form. For example 0x20AC becomes E2 82 AC:
// 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C.
void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A result of '?' is ambiguous, since it stands both for the question mark itself and for a
// character without a byte; windows_1252_byte tells the two apart. Codes 0x80 to 0x9F go through
// the table: 0x81 is found at index 1 and keeps its value, while 0x80 is not in it and gives '?'.
char to_byte(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<char>(code);
    for (int i = 0; i < 32; ++i)
        if (high_controls[i] == code)
            return static_cast<char>(0x80 + i);
    return '?';
}

// The length of the well-formed UTF-8 sequence at i and its character; 0
// for a malformed one (overlong forms and surrogates included).
std::size_t utf8_sequence(std::string_view text, std::size_t i, char32_t& code)
{
    // The caller must ensure i < text.size(), as this byte is read unchecked. When the result is
    // 0, code may hold a partial value and must be ignored.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80) {
        length = 1;
        code = lead;
    } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
        // Leads 0xC0 and 0xC1 are excluded above because they could only encode values below 0x80,
        // so this length needs no overlong check at the end.
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead. A continuation
    // byte in lead position also ends here, with length still 0.
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // The lead alone cannot rule these out: E0 80 AF passes the loop but decodes to 0x2F, which is
    // below 0x800 and thus overlong.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return 0;
    return length;
}

// A well-formed UTF-8 sequence that a cut before byte `cut` would split.
struct split_sequence {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Steps back over continuation bytes to the nearest other byte, then decodes there. In 61 E2 82 AC
// with cut 3, the byte one back is 82 and two back is E2; its length 3 exceeds 2, so the result is
// start 1, length 3. A sequence ending exactly at the cut is not split.
std::optional<split_sequence> sequence_across(std::string_view text, std::size_t cut)
{
    // A sequence is at most 4 bytes, so one that spans the cut begins in the 3 bytes before it.
    for (std::size_t back = 1; back <= 3 && back <= cut; ++back) {
        const std::size_t start = cut - back;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            continue;
        char32_t code = 0;
        const std::size_t length = start < text.size() ? utf8_sequence(text, start, code) : 0;
        if (length > back)
            return split_sequence{start, length};
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

char32_t windows_1252_code_point(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? high_controls[byte - 0x80] : char32_t(byte);
}

std::string windows_1252_to_utf8(const std::string& text)
{
    std::string out;
    // Only a lower bound, since bytes from 0x80 up grow to two or three.
    out.reserve(text.size());
    for (char c : text)
        append_utf8(out, windows_1252_code_point(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8_to_windows_1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence(text, i, code);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        out += to_byte(code);
        i += length;
    }
    return out;
}

bool windows_1252_byte(char32_t code_point, unsigned char& byte)
{
    const char converted = to_byte(code_point);
    // On failure byte is left unchanged.
    if (converted == '?' && code_point != U'?')
        return false;
    byte = static_cast<unsigned char>(converted);
    return true;
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t at)
{
    char32_t code = 0;
    return utf8_sequence_length(text, at, code);
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t at, char32_t& code)
{
    return at < text.size() ? utf8_sequence(text, at, code) : 0;
}

std::size_t utf8_cut_length(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    const std::optional<split_sequence> split = sequence_across(text, limit);
    return split ? split->start : limit;
}

std::size_t utf8_tail_length(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    const std::optional<split_sequence> split = sequence_across(text, text.size() - limit);
    // The split sequence is dropped whole from the front of the tail. For E2 82 AC 61 and limit 2
    // the cut is at 2, inside the first sequence, so 4 - (0 + 3) = 1 byte is kept.
    return split ? text.size() - (split->start + split->length) : limit;
}

bool is_valid_utf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = utf8_sequence(text, i, code);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::u32string characters(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    // The encoding is decided once for the whole text, so one stray byte changes how the rest
    // reads: C3 A9 is one character, but C3 A9 FF is three.
    if (!is_valid_utf8(text)) {
        for (char c : text)
            out += windows_1252_code_point(static_cast<unsigned char>(c));
        return out;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        // The length cannot be 0 after the check above, so the loop always advances.
        i += utf8_sequence(text, i, code);
        out += code;
    }
    return out;
}

std::vector<std::size_t> character_offsets(const std::string& text)
{
    std::vector<std::size_t> offsets;
    offsets.reserve(text.size() + 1);
    const bool utf8 = is_valid_utf8(text);
    std::size_t i = 0;
    while (i < text.size()) {
        offsets.push_back(i);
        char32_t code = 0;
        // Must choose the encoding as characters() does, or offsets and characters would not line
        // up. For 61 E2 82 AC the offsets are 0, 1 and the closing 4.
        i += utf8 ? utf8_sequence(text, i, code) : 1;
    }
    offsets.push_back(text.size());
    return offsets;
}

void remove_last_character(std::string& text)
{
    if (text.empty())
        return;
    // Text that is not UTF-8 as a whole reads byte by byte.
    const std::size_t shorter = text.size() - 1;
    // A limit one byte short of the end falls inside a final multi-byte sequence, and the cut then
    // moves back to its start; after a final ASCII byte, just that byte goes.
    text.erase(is_valid_utf8(text) ? utf8_cut_length(text, shorter) : shorter);
}

}  // namespace kelo::text_encoding
