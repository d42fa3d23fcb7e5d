#include "kelo/network/host_info.h"

#include "kelo/network/ipv4_address.h"
#include "kelo/network/name_lookup.h"

#include <algorithm>
#include <sstream>

namespace kelo::network {

namespace {

bool looks_dotted(const std::string& name)
{
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
           std::count(name.begin(), name.end(), '.') == 3;
}

}  // namespace

void host_info::resolve(const std::string& name)
{
    if (looks_dotted(name)) {
        address_ = name;
    } else {
        const auto found = lookup_host_ipv4(name);
        if (!found) {
            address_ = "-1";
            host_number_ = -1;
            return;
        }
        address_ = ipv4_to_string(*found);
    }
    const auto last_dot = address_.rfind('.');
    std::istringstream number(address_.substr(last_dot + 1));
    host_number_ = 0;
    number >> host_number_;
    broadcast_address_ = address_.substr(0, last_dot + 1) + "255";
}

}  // namespace kelo::network
