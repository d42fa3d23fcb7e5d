/*
 * Checks the text typed for a multicast address and a port. An address is split at its dots, each
 * piece is checked as a byte, and the first byte then decides whether it is multicast. A port is
 * read leniently from the leading digits and only afterwards held against the allowed range.
 */
#include "kelo/monitoring/view/network_settings_checks.h"

#include <cctype>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace kelo::monitoring {

namespace {

// The pieces between the dots, empty ones kept.
std::vector<std::string> dotted_pieces(const std::string& text)
{
    // Starts with one piece, so three dots give four pieces and "1..2" gives "1", "" and "2"; the
    // empty one is refused later by address_byte.
    std::vector<std::string> pieces(1);
    for (const char c : text) {
        if (c == '.')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

std::optional<int> address_byte(const std::string& piece)
{
    // The limit of three digits also keeps the sum below at 999 or less, so it can't overflow. "0"
    // passes, "01" does not.
    if (piece.empty() || piece.size() > 3 || (piece.size() > 1 && piece[0] == '0'))
        return std::nullopt;
    int value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 255)
        return std::nullopt;
    return value;
}

std::optional<int> first_byte_of_address(const std::string& text)
{
    if (text.empty() || text == "0.0.0.0")
        return std::nullopt;
    const std::vector<std::string> pieces = dotted_pieces(text);
    if (pieces.size() != 4)
        return std::nullopt;
    std::optional<int> first;
    for (const std::string& piece : pieces) {
        const std::optional<int> value = address_byte(piece);
        if (!value)
            return std::nullopt;
        // Only the first byte is kept, but the loop goes on so that a bad later piece still
        // refuses the whole address.
        if (!first)
            first = value;
    }
    return first;
}

}  // namespace

bool is_valid_ipv4_address(const std::string& text)
{
    return first_byte_of_address(text).has_value();
}

bool is_valid_multicast_address(const std::string& text)
{
    const std::optional<int> first = first_byte_of_address(text);
    return first && *first >= 224 && *first <= 239;
}

std::int64_t leading_number(const std::string& text)
{
    constexpr std::int64_t limit = 1'000'000'000;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), limit);
    return negative ? -value : value;
}

std::optional<std::uint16_t> parse_settings_port(const std::string& text)
{
    const std::int64_t port = leading_number(text);
    // Compared in 64 bits before the cast, because 70536 would wrap to 5000 in 16 bits and look
    // valid. "5000abc" passes as 5000, and text without digits gives 0 and is refused.
    if (port < lowest_settings_port || port > highest_settings_port)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

}  // namespace kelo::monitoring
