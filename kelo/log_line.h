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

// A text from outside as a box on screen may show it: at most `limit` bytes
// of it, escaped as above. A longer text loses its middle, shown as "...":
// its start and its end stay, so a path keeps its file name. A cut never
// splits a UTF-8 character. Bytes from 0x80 up stay, so that a name in
// Windows-1252 is drawn as such.
std::string quote_outside(std::string_view text, std::size_t limit);

// The one form in which the log writes a text from outside (a path, the
// file chooser's answer, a datagram, a file's text, another host's names):
// at most `limit` bytes of it, with "..." when cut (never inside a UTF-8
// character), as one line of valid UTF-8 that reads back unambiguously.
// It is escape_control_characters, and also every byte that is not part of
// well-formed UTF-8 as "\\xHH" and the C1 controls and the line and
// paragraph separators as "\\u0085", "\\u2028" and "\\u2029": they would
// break the line in a reader of UTF-8.
std::string quote_for_log(std::string_view text, std::size_t limit);

// The bounds the log quotes with: a path as long as the system takes one,
// and a name (a host, a module, a setting's value).
inline constexpr std::size_t quoted_path_limit = 4096;
inline constexpr std::size_t quoted_name_limit = 256;

// A file path as the log writes it: quote_for_log with quoted_path_limit.
std::string quote_path(std::string_view path);

}  // namespace kelo
