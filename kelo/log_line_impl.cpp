#include "kelo/log_line.h"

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

std::string escape_control_characters(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                escaped += "\\x";
                escaped += hex[byte >> 4];
                escaped += hex[byte & 0x0f];
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

std::string quote_outside(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return escape_control_characters(text);
    return escape_control_characters(text.substr(0, limit)) + "...";
}

}  // namespace kelo
