/*
 * Rewrites text from outside as one line for the log or for a box on screen. Both routes cut by
 * source bytes first and escape afterwards, so a cut cannot split an escape and the result may be
 * longer than the limit. The box route escapes only backslashes and ASCII controls; the log route
 * also decodes UTF-8 and escapes what is malformed or would break a line. For the log,
 * outside_text picks the limit from its bound.
 */
#include "kelo/outside_text.h"

#include "kelo/text_encoding.h"

#include <ostream>

namespace kelo {

namespace {

constexpr char hex[] = "0123456789ABCDEF";

void append_hex_escape(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0x0f];
}

void append_escaped(std::string& out, char c)
{
    // Compared as unsigned: where char is signed, 0xE9 would be negative and pass for a control
    // below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
        if (byte < 0x20 || byte == 0x7f)
            append_hex_escape(out, byte);
        else
            out += c;
    }
}

void append_unicode_escape(std::string& out, char32_t code)
{
    out += "\\u";
    // Four digits, highest first: 0x2028 gives 2, 0, 2, 8. The codes breaks_a_line selects all fit
    // in 16 bits.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(code >> shift) & 0x0f];
}

// Characters that end a line for some reader of UTF-8, or act on a terminal.
bool breaks_a_line(char32_t code)
{
    return (code >= 0x80 && code < 0xa0) || code == 0x2028 || code == 0x2029;
}

// One pass over the text: it runs for texts that peers on the network choose.
std::string escape_to_utf8_line(std::string_view text)
{
    std::string escaped;
    // The 3 spare bytes hold the "..." that quote_for_log may append.
    escaped.reserve(text.size() + 3);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            append_escaped(escaped, text[i++]);
            continue;
        }
        char32_t code = 0;
        const std::size_t length = text_encoding::utf8_sequence_length(text, i, code);
        if (length == 0)
            append_hex_escape(escaped, byte);
        else if (breaks_a_line(code))
            append_unicode_escape(escaped, code);
        else
            escaped.append(text.substr(i, length));
        // A malformed byte is passed alone, so the next one is tried as a fresh start and the loop
        // always advances.
        i += length == 0 ? 1 : length;
    }
    return escaped;
}

}  // namespace

std::string escape_control_characters(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
        append_escaped(escaped, c);
    return escaped;
}

std::string quote_for_box(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return escape_control_characters(text);
    // The middle goes: a path keeps its start and its file name.
    const std::size_t head = text_encoding::utf8_cut_length(text, limit / 2);
    // The tail gets what the head left over: with limit 256 and a head cut back to 127, it may
    // take 129.
    const std::size_t tail = text_encoding::utf8_tail_length(text, limit - head);
    return escape_control_characters(text.substr(0, head)) + "..." +
           escape_control_characters(text.substr(text.size() - tail));
}

std::string quote_for_log(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return escape_to_utf8_line(text);
    std::string quoted = escape_to_utf8_line(text.substr(0, text_encoding::utf8_cut_length(text, limit)));
    quoted += "...";
    return quoted;
}

std::string outside_text::quoted() const
{
    return quote_for_log(text_, bound_ == outside_bound::long_text ? quoted_long_text_limit : quoted_name_limit);
}

std::string outside_text::boxed() const
{
    return quote_for_box(text_, quoted_name_limit);
}

outside_text exception_text(const std::exception& error)
{
    return outside_long_text(error.what());
}

std::ostream& operator<<(std::ostream& out, const outside_text& text)
{
    return out << text.quoted();
}

}  // namespace kelo
