#include "kelo/log_message_reader.h"

#include "kelo/xml_tag_reader.h"

#include <charconv>
#include <sstream>

namespace kelo {

namespace {

// The number the text holds, blanks around it allowed; false otherwise.
template <class T>
bool parse_number(const std::string& text, T& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
        --end;
    T parsed{};
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || stop != end || begin == end)
        return false;
    value = parsed;
    return true;
}

}  // namespace

log_message read_log_message(const std::string& text)
{
    log_message message;
    std::istringstream stream(text);
    xml_tag_reader reader(stream);
    std::string value;
    // Numbers are read as text first: a stream that fails on a bad number
    // would lose every element after it.
    reader.bind_handler("id", [&] {
        reader.get_value(value);
        parse_number(value, message.id);
    });
    reader.bind_handler("time", [&] {
        reader.get_value(value);
        std::istringstream date_text(value);
        date_time date;
        if (date_text >> date)
            message.date = date;
    });
    reader.bind_handler("level", [&] {
        reader.get_value(value);
        std::int32_t level = 0;
        if (parse_number(value, level))
            message.level = static_cast<log_level>(level);
    });
    reader.bind("module", message.module);
    reader.bind("message", message.message);
    reader.bind("server_name", message.server_name);
    reader.end();
    return message;
}

}  // namespace kelo
