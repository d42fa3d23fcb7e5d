#include "kelo/log_line.h"

#include "kelo/text_encoding.h"

namespace kelo {

std::string make_log_line(const log_message& message)
{
    std::string line = message.date.get_date_string();
    line += " - ";
    line += message.date.get_time_string();
    line += " - ";
    if (!message.server_name.empty()) {
        line += message.server_name;
        if (!message.source.empty()) {
            line += " (from ";
            line += message.source;
            line += ')';
        }
        line += " - ";
    }
    line += '[';
    line += message.module;
    line += "] - ";
    line += log_level_to_string(message.level);
    line += " : ";
    line += message.message;
    return line;
}

namespace {

void append_hex_escape(std::string& out, unsigned char byte)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0x0f];
}

void append_escaped(std::string& out, char c)
{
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

// Bytes from 0x80 up stay only within well-formed UTF-8 sequences.
std::string escape_to_utf8(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80 ? 1 : text_encoding::utf8_sequence_length(text, i);
        if (length == 0)
            append_hex_escape(escaped, byte);
        else if (length == 1)
            append_escaped(escaped, text[i]);
        else
            escaped.append(text.substr(i, length));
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

std::string quote_outside(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return escape_control_characters(text);
    return escape_control_characters(text.substr(0, limit)) + "...";
}

std::string quote_file_text(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return escape_to_utf8(text);
    return escape_to_utf8(text.substr(0, limit)) + "...";
}

}  // namespace kelo
