/*
 * Checks to_socket_error against a table of errno values and their expected codes, then with one
 * value that has no counterpart. The function is called directly, so the test opens no socket.
 */
#include "kelo/network/posix/socket_posix.h"

#include "kelo/network/socket_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kelo::network {
namespace {

TEST(socket_error, system_errors_map_to_the_names_the_logs_use)
{
    struct case_ {
        int errno_value;
        std::int32_t code;
    };
    // EAGAIN and EWOULDBLOCK both have a row: where they are the same number the second repeats
    // the first, elsewhere it covers the case compiled for it.
    const case_ cases[] = {
        {EINTR, socket_error::interrupted},
        {EAGAIN, socket_error::would_block},
        {EWOULDBLOCK, socket_error::would_block},
        {EMSGSIZE, socket_error::message_size},
        {ENETUNREACH, socket_error::network_unreachable},
        {EHOSTUNREACH, socket_error::host_unreachable},
        {EADDRINUSE, socket_error::address_in_use},
        {EADDRNOTAVAIL, socket_error::address_not_available},
        {ECONNREFUSED, socket_error::connection_refused},
        {EINVAL, socket_error::invalid},
        {EACCES, socket_error::access},
        {ENOTCONN, socket_error::not_connected},
        {EBADF, socket_error::not_socket},
    };
    for (const auto& c : cases)
        EXPECT_EQ(posix::to_socket_error(c.errno_value), c.code) << c.errno_value;
    // Without a counterpart the number passes through, and is named as unknown.
    EXPECT_EQ(posix::to_socket_error(ENOENT), ENOENT);
}

}  // namespace
}  // namespace kelo::network
