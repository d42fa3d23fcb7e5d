/*
 * Translates numeric socket error codes into the names used in logs and keeps the last code of
 * each thread. The platform code stores a code with set_last_socket_error; the same thread reads
 * it back and passes it to socket_error_name for the text.
 */
#include "kelo/network/socket_error.h"

#include <iostream>

namespace kelo::network {

namespace {

// One value per thread, so a failure on one thread cannot overwrite the code another is about to
// read.
thread_local std::int32_t last_error = 0;

// Gives nullptr for a code outside the table, which is how the caller knows to use its fallback
// text.
const char* suffix_of(std::int32_t code)
{
    switch (code) {
    case socket_error::interrupted: return "INTR";
    case socket_error::access: return "ACCES";
    case socket_error::fault: return "FAULT";
    case socket_error::invalid: return "INVAL";
    case socket_error::pipe: return "PIPE";
    case socket_error::would_block: return "WOULDBLOCK";
    case socket_error::in_progress: return "INPROGRESS";
    case socket_error::not_socket: return "NOTSOCK";
    case socket_error::message_size: return "MSGSIZE";
    case socket_error::not_supported: return "OPNOTSUPP";
    case socket_error::address_in_use: return "ADDRINUSE";
    case socket_error::address_not_available: return "ADDRNOTAVAIL";
    case socket_error::network_down: return "NETDOWN";
    case socket_error::network_unreachable: return "NETUNREACH";
    case socket_error::network_reset: return "NETRESET";
    case socket_error::connection_aborted: return "CONNABORTED";
    case socket_error::connection_reset: return "CONNRESET";
    case socket_error::no_buffers: return "NOBUFS";
    case socket_error::is_connected: return "ISCONN";
    case socket_error::not_connected: return "NOTCONN";
    case socket_error::shut_down: return "SHUTDOWN";
    case socket_error::timed_out: return "TIMEDOUT";
    case socket_error::connection_refused: return "CONNREFUSED";
    case socket_error::host_unreachable: return "HOSTUNREACH";
    case socket_error::not_initialised: return "NOTINITIALISED";
    default: return nullptr;
    }
}

}  // namespace

// For example, 10035 gives "KELO_SOCKET_ERROR_WOULDBLOCK", while 5 is not in the table and gives
// "WSA_UNKNOWN_ERROR : 5".
std::string socket_error_name(std::int32_t code)
{
    if (const char* suffix = suffix_of(code))
        return std::string("KELO_SOCKET_ERROR_") + suffix;
    std::cout << "Default error : " << code << std::endl;
    return "WSA_UNKNOWN_ERROR : " + std::to_string(code);
}

std::int32_t get_last_socket_error()
{
    return last_error;
}

void set_last_socket_error(std::int32_t code)
{
    last_error = code;
}

}  // namespace kelo::network
