#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelo::network {

// The first IPv4 address the system's resolver gives for a host name (host
// order); none when the name is unknown. Text the system would read as a
// numeric address ("127.1", "0x7f.1") is no name and gives none. May wait
// for the name service.
std::optional<std::uint32_t> lookup_host_ipv4(const std::string& name);

}  // namespace kelo::network
