/*
 * Turns the text of one log message into a record by registering a target for each element name
 * with a tag reader, then calling its end(). Texts are bound straight to the record's fields,
 * while id, time and level pass through one shared buffer and are assigned only if they parse.
 */
#include "kelo/log_message_reader.h"

#include "kelo/string_utils.h"
#include "kelo/xml_tag_reader.h"

#include <sstream>

namespace kelo {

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
        if (const auto id = string_utils::parse_number<decltype(message.id)>(value))
            message.id = *id;
    });
    reader.bind_handler("time", [&] {
        reader.get_value(value);
        std::istringstream date_text(value);
        // Extracted into a local, so a date that fails to read leaves message.date at its default.
        date_time date;
        if (date_text >> date)
            message.date = date;
    });
    reader.bind_handler("level", [&] {
        reader.get_value(value);
        if (const auto level = string_utils::parse_number<std::int32_t>(value))
            message.level = static_cast<log_level>(*level);
    });
    reader.bind("module", message.module);
    reader.bind("message", message.message);
    reader.bind("server_name", message.server_name);
    reader.end();
    return message;
}

}  // namespace kelo
