/*
 * Resolves a name into address, host number and broadcast address.
 */
#include "kelo/network/host_info.h"

#include "kelo/network/address_resolver.h"
#include "kelo/network/ipv4_address.h"

namespace kelo::network {

void host_info::resolve(const std::string& name)
{
    const auto found = resolve_ipv4(name);
    if (!found) {
        address_ = "-1";
        host_number_ = -1;
        return;
    }
    address_ = ipv4_to_string(*found);
    host_number_ = static_cast<std::int32_t>(*found & 0xFFu);
    broadcast_address_ = ipv4_to_string(*found | 0xFFu);
}

}  // namespace kelo::network
