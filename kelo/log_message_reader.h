#pragma once

#include "kelo/log_message.h"

#include <string>

namespace kelo {

// Reads the text another host sends for one log message: the tag-stream
// elements "id", "time" (the date's stream form), "module", "level",
// "message" and "server_name", with no enclosing element, in any order.
// Unknown elements are skipped; missing ones, and numbers that do not read,
// keep the record's defaults (id -1, 0001/01/01, level INFO, empty texts).
// The text comes from the network: nesting is bounded by the tag reader, and
// a malformed number spoils only its own element.
log_message read_log_message(const std::string& text);

}  // namespace kelo
