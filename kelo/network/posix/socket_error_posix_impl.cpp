/*
 * Translates errno into the socket_error codes and keeps the result as the last socket error, so
 * that callers compare against one set of values. report_failure builds on record_last_error,
 * which builds on to_socket_error. Both recording functions read errno themselves, so they rely on
 * it still holding the value of the call that failed.
 */
#include "kelo/network/posix/socket_posix.h"

#include "kelo/network/lockable.h"
#include "kelo/network/socket_error.h"

#include <cerrno>

namespace kelo::network::posix {

std::int32_t to_socket_error(int errno_value)
{
    switch (errno_value) {
    case EINTR: return socket_error::interrupted;
    case EACCES:
    case EPERM: return socket_error::access;
    case EFAULT: return socket_error::fault;
    case EINVAL: return socket_error::invalid;
    case EPIPE: return socket_error::pipe;
    case EAGAIN: return socket_error::would_block;
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two numbers differ, since a switch cannot hold the same case value
    // twice.
    case EWOULDBLOCK: return socket_error::would_block;
#endif
    case EINPROGRESS: return socket_error::in_progress;
    case ENOTSOCK:
    case EBADF: return socket_error::not_socket;
    case EMSGSIZE: return socket_error::message_size;
    case EOPNOTSUPP: return socket_error::not_supported;
    case EADDRINUSE: return socket_error::address_in_use;
    case EADDRNOTAVAIL: return socket_error::address_not_available;
    case ENETDOWN: return socket_error::network_down;
    case ENETUNREACH: return socket_error::network_unreachable;
    case ENETRESET: return socket_error::network_reset;
    case ECONNABORTED: return socket_error::connection_aborted;
    case ECONNRESET: return socket_error::connection_reset;
    case ENOBUFS:
    case ENOMEM: return socket_error::no_buffers;
    case EISCONN: return socket_error::is_connected;
    case ENOTCONN: return socket_error::not_connected;
    case ESHUTDOWN: return socket_error::shut_down;
    case ETIMEDOUT: return socket_error::timed_out;
    case ECONNREFUSED: return socket_error::connection_refused;
    case EHOSTUNREACH:
    case EHOSTDOWN: return socket_error::host_unreachable;
    default: return errno_value;
    }
}

std::int32_t record_last_error()
{
    const std::int32_t code = to_socket_error(errno);
    set_last_socket_error(code);
    return code;
}

void report_failure(lockable& object, const std::string& text)
{
    // Read before anything is logged, because logging may make system calls that change errno.
    const std::int32_t code = record_last_error();
    object.log_error(text + socket_error_name(code), log_level::error);
}

}  // namespace kelo::network::posix
