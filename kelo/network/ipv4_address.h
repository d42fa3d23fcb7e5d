#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelo::network {

// IPv4 addresses as 32-bit numbers in host order (127.0.0.1 is 0x7F000001).

// A strict dotted quad: four decimal numbers from 0 to 255, nothing else.
// Shorthand forms ("127.1", hexadecimal parts) are refused, so a typo never
// turns into some other host.
std::optional<std::uint32_t> parse_ipv4(const std::string& text);

// "a.b.c.d".
std::string ipv4_to_string(std::uint32_t address);

constexpr std::uint32_t ipv4_any = 0u;
constexpr std::uint32_t ipv4_limited_broadcast = 0xFFFFFFFFu;

// 127.0.0.0/8: never leaves the host.
constexpr bool is_loopback(std::uint32_t address) { return (address >> 24) == 127u; }
// 224.0.0.0/4.
constexpr bool is_multicast(std::uint32_t address) { return (address >> 28) == 0xEu; }

}  // namespace kelo::network
