#pragma once

#include <cstdint>

// Shared by the BSD socket code of this folder only.
namespace kelo::network::posix {

// The Winsock-style code (socket_error.h) of an errno value; a value without
// a counterpart is passed through unchanged.
std::int32_t to_socket_error(int errno_value);

// Records errno as the calling thread's last socket error and returns it.
std::int32_t record_last_error();

}  // namespace kelo::network::posix
