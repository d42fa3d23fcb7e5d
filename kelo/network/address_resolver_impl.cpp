/*
 * Tries the strict address form first and asks the look-up only for text that can't be a mistyped
 * address.
 */
#include "kelo/network/address_resolver.h"

#include "kelo/network/ipv4_address.h"
#include "kelo/network/name_lookup.h"

#include <algorithm>

namespace kelo::network {

namespace {

bool digits_and_points_only(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

}  // namespace

std::optional<std::uint32_t> resolve_ipv4(const std::string& name)
{
    return resolve_ipv4(name, lookup_host_ipv4);
}

std::optional<std::uint32_t> resolve_ipv4(const std::string& name, const name_lookup& lookup)
{
    if (name.empty())
        return std::nullopt;
    if (const auto address = parse_ipv4(name))
        return address;
    // "1.2.3" fails parse_ipv4 and stops here, while "node7" goes on. An empty std::function would
    // throw when called.
    if (digits_and_points_only(name) || !lookup)
        return std::nullopt;
    return lookup(name);
}

}  // namespace kelo::network
