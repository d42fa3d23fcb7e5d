#pragma once

#include <cstdint>
#include <string>

namespace kelo::network {

// Socket failures are named with the Winsock codes the logs have always
// shown; the platform layer maps its own error numbers onto them.
namespace socket_error {
constexpr std::int32_t interrupted = 10004;
constexpr std::int32_t access = 10013;
constexpr std::int32_t fault = 10014;
constexpr std::int32_t invalid = 10022;
constexpr std::int32_t pipe = 10032;
constexpr std::int32_t would_block = 10035;
constexpr std::int32_t in_progress = 10036;
constexpr std::int32_t not_socket = 10038;
constexpr std::int32_t message_size = 10040;
constexpr std::int32_t not_supported = 10045;
constexpr std::int32_t address_in_use = 10048;
constexpr std::int32_t address_not_available = 10049;
constexpr std::int32_t network_down = 10050;
constexpr std::int32_t network_unreachable = 10051;
constexpr std::int32_t network_reset = 10052;
constexpr std::int32_t connection_aborted = 10053;
constexpr std::int32_t connection_reset = 10054;
constexpr std::int32_t no_buffers = 10055;
constexpr std::int32_t is_connected = 10056;
constexpr std::int32_t not_connected = 10057;
constexpr std::int32_t shut_down = 10058;
constexpr std::int32_t timed_out = 10060;
constexpr std::int32_t connection_refused = 10061;
constexpr std::int32_t host_unreachable = 10065;
constexpr std::int32_t not_initialised = 10093;
}  // namespace socket_error

// "KELO_SOCKET_ERROR_" and the code's suffix. Any other code gives
// "WSA_UNKNOWN_ERROR : " and the code, and prints "Default error : " and the
// code on standard output.
std::string socket_error_name(std::int32_t code);

// The code of the calling thread's last failed socket call (0 for none).
std::int32_t get_last_socket_error();
void set_last_socket_error(std::int32_t code);

}  // namespace kelo::network
