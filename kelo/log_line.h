#pragma once

#include "kelo/log_message.h"

#include <string>
#include <string_view>

namespace kelo {

// The line of a message in the log file and on standard output, without a
// line feed: "2026/12/12 - 06:11:34 - host - [global] - INFO : text". A
// message from another host shows its true source beside the name it claims:
// "name (from 127.0.0.2)". A local text keeps its line breaks.
std::string make_log_line(const log_message& message);

// The text on one line that cannot pass for another: "\\" as "\\\\", line
// feed, carriage return and tab as "\\n", "\\r" and "\\t", every other
// control byte as "\\xHH". Bytes from 0x80 up stay as they are.
std::string escape_control_characters(std::string_view text);

// A text from outside (a file, a program's answer, another host) as a line
// may quote it: at most `limit` bytes of it, escaped as above, with "..."
// when cut, so it can neither flood a line nor forge one.
std::string quote_outside(std::string_view text, std::size_t limit);

// A text read from a file (which may hold any bytes) as a line may quote
// it: as quote_outside, and every byte that is not part of well-formed
// UTF-8 as "\\xHH" too, so a UTF-8 log file stays UTF-8.
std::string quote_file_text(std::string_view text, std::size_t limit);

}  // namespace kelo
