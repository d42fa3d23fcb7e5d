#pragma once

#include "kelo/network/lockable.h"

#include <cstdint>
#include <string>

namespace kelo::network {

// A host name turned into a dotted IPv4 address.
class host_info : public lockable {
public:
    std::string get_type_name() const override { return "network.host_info"; }

    // By the rule of resolve_ipv4: a dotted quad is taken as it is, any
    // other name is looked up. A name that cannot be resolved gives the
    // address "-1" and host number -1, and leaves the broadcast address.
    void resolve(const std::string& name);

    const std::string& get_address() const { return address_; }
    // The address with its last number replaced by 255.
    const std::string& get_broadcast_address() const { return broadcast_address_; }
    // The number after the last "." of the address.
    std::int32_t get_host_number() const { return host_number_; }

private:
    std::string address_;
    std::string broadcast_address_;
    std::int32_t host_number_ = 0;
};

}  // namespace kelo::network
