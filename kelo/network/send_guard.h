#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kelo::network {

// A process-wide check of where datagrams go, for test programs: once a
// handler is installed, every send must stay on the host (127.0.0.0/8, and a
// multicast group only through the loopback interface with TTL 0). Any other
// send is refused before it reaches the network and the handler is told why.
using send_refusal_handler = std::function<void(const std::string& reason)>;

// An empty handler lifts the guard. Install it before sockets send.
void set_send_guard(send_refusal_handler handler);
bool is_send_guard_active();

// True when a datagram to the destination may leave through a socket with
// this multicast interface and TTL (addresses in host order). Calls the
// handler and returns false otherwise.
bool send_guard_allows(std::uint32_t destination, std::uint32_t multicast_interface, std::int32_t multicast_ttl);

}  // namespace kelo::network
