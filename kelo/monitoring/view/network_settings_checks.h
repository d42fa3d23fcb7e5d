#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelo::monitoring {

// What the network settings dialog tells the user when it refuses a value.
inline constexpr const char* invalid_multicast_address_text =
    "Invalid multicast address. Please choose from the range 224.0.0.0 to 239.255.255.255 inclusive.";
inline constexpr const char* invalid_port_text =
    "Invalid port value. Please choose from the range 5000 to 65534 inclusive.";

inline constexpr std::int32_t lowest_settings_port = 5000;
inline constexpr std::int32_t highest_settings_port = 65534;

// Four decimal numbers of 0 to 255 joined by exactly three dots, nothing
// else: no blank, no empty piece, no sign and no leading zero (a text the
// socket layer would read otherwise is refused). "0.0.0.0" is refused too.
bool is_valid_ipv4_address(const std::string& text);

// A valid address inside 224.0.0.0/4: what the mesh network can join.
bool is_valid_multicast_address(const std::string& text);

// The value of the text's leading digits (after blanks and an optional
// sign), saturated far outside the port range; 0 when there are none.
std::int64_t leading_number(const std::string& text);

// The port the text gives, or nothing when it lies outside 5000 to 65534.
std::optional<std::uint16_t> parse_settings_port(const std::string& text);

}  // namespace kelo::monitoring
