#pragma once

#include <cstdint>
#include <string>

namespace kelo::network {
class lockable;
}

// Shared by the BSD socket code of this folder only.
namespace kelo::network::posix {

// The Winsock-style code (socket_error.h) of an errno value; a value without
// a counterpart is passed through unchanged.
std::int32_t to_socket_error(int errno_value);

// Records errno as the calling thread's last socket error and returns it.
std::int32_t record_last_error();

// Right after a failed call: records errno, then has the object log the text
// followed by the error's name, at ERROR.
void report_failure(lockable& object, const std::string& text);

}  // namespace kelo::network::posix
