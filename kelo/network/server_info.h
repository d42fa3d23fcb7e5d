#pragma once

#include "kelo/outside_text.h"

#include <cstdint>
#include <set>
#include <string>

namespace kelo::network {

// One host of the installation as the user describes it.
struct server_info {
    std::string name;
    // A dotted IPv4 address, or a host name without "." that is looked up.
    std::string address;
    // A disabled host is never sent to and never accepted as a sender.
    bool disabled = true;
};

// One entry of a mesh's host table: the host and the names it sends to.
struct server {
    server_info info;
    std::set<std::string> destinations;
};

// Where an accepted datagram came from.
struct datagram_source {
    // Dotted IPv4 address and port of the sending socket.
    std::string address;
    std::uint16_t port = 0;
    // The host of the table that has this address; empty for a mesh without
    // a host table, which accepts any source. The user named it.
    outside_text host_name;
};

}  // namespace kelo::network
