/*
 * Builds one log line by joining date, time, host, module, level and text in a fixed order; the
 * caller adds the line feed.
 */
#include "kelo/log_line.h"

namespace kelo {

std::string make_log_line(const log_message& message)
{
    std::string line = message.date.get_date_string();
    line += " - ";
    line += message.date.get_time_string();
    line += " - ";
    // Without a server name the source is left out too.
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

}  // namespace kelo
