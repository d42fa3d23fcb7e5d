#pragma once

#include <string>

namespace kelo::platform {

// "err=<code> (0x<CODE>) " followed by the system's text for an error number.
std::string error_string(int code);
// error_string of the calling thread's last error (errno).
std::string last_error_string();

}  // namespace kelo::platform
