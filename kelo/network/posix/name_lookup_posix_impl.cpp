/*
 * Turns a host name into one IPv4 address in host order by asking the system's resolver, once
 * empty and numeric text has been turned away.
 */
#include "kelo/network/name_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kelo::network {

std::optional<std::uint32_t> lookup_host_ipv4(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    // Numeric shorthand would turn a typo into some other host.
    in_addr numeric{};
    if (::inet_aton(name.c_str(), &numeric) != 0)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing the same address once per protocol.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &results) != 0 || !results)
        return std::nullopt;
    std::optional<std::uint32_t> address;
    for (const addrinfo* entry = results; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            break;
        }
    }
    ::freeaddrinfo(results);
    return address;
}

}  // namespace kelo::network
