/*
 * Converts between dotted text and host-order numbers, with the first part in the highest byte.
 */
#include "kelo/network/ipv4_address.h"

namespace kelo::network {

std::optional<std::uint32_t> parse_ipv4(const std::string& text)
{
    std::uint32_t address = 0;
    std::size_t position = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (position >= text.size() || text[position] != '.')
                return std::nullopt;
            ++position;
        }
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            value = value * 10u + static_cast<std::uint32_t>(text[position] - '0');
            ++position;
            // Tested at each digit, so value can't overflow: it is at most 2559 here. "0001" fails
            // by its fourth digit.
            if (++digits > 3 || value > 255u)
                return std::nullopt;
        }
        if (digits == 0)
            return std::nullopt;
        address = (address << 8) | value;
    }
    // Refuses what follows the fourth number, such as "1.2.3.4.5".
    if (position != text.size())
        return std::nullopt;
    return address;
}

std::string ipv4_to_string(std::uint32_t address)
{
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFFu) + '.' +
           std::to_string((address >> 8) & 0xFFu) + '.' + std::to_string(address & 0xFFu);
}

}  // namespace kelo::network
