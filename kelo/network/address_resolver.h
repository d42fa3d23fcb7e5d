#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelo::network {

// Looks a host name up; none when the name is unknown (lookup_host_ipv4).
using name_lookup = std::function<std::optional<std::uint32_t>(const std::string& name)>;

// The one rule by which a host's name or address becomes an IPv4 address
// (host order), for the sockets, the mesh and host_info alike:
// - a strict dotted quad (parse_ipv4) is the address, without a look-up;
// - other text of digits and "." only ("1.2.3", "999.1.1.1") is refused: a
//   shorthand or a typo must never reach some other host;
// - any other text is a name, with or without ".", and is looked up;
// - empty text, refused text and a name the look-up does not know give none.
std::optional<std::uint32_t> resolve_ipv4(const std::string& name);
// The same rule with another look-up (tests).
std::optional<std::uint32_t> resolve_ipv4(const std::string& name, const name_lookup& lookup);

}  // namespace kelo::network
