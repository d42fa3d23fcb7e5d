#pragma once

#include "kelo/log_message.h"

#include <string>

namespace kelo {

// The line of a message in the log file and on standard output, without a
// line feed: "2026/12/12 - 06:11:34 - host - [global] - INFO : text". A
// message from another host shows its true source beside the name it claims:
// "name (from 127.0.0.2)". A local text keeps its line breaks. Texts from
// outside reach a message quoted (kelo/outside_text.h).
std::string make_log_line(const log_message& message);

}  // namespace kelo
