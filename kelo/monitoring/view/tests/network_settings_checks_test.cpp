/*
 * Checks the text rules for the multicast address and the port with tables of inputs and expected
 * answers. Addresses are read strictly, while a port may have a leading blank or trailing letters
 * as long as its number is in range.
 */
#include "kelo/monitoring/view/network_settings_checks.h"

#include <gtest/gtest.h>

namespace kelo::monitoring {

TEST(network_settings_checks, only_four_plain_bytes_inside_the_multicast_range_are_a_group)
{
    struct case_ {
        const char* text;
        bool address;
        bool group;
    };
    const case_ cases[] = {
        {"239.255.255.255", true, true},
        {"224.0.0.0", true, true},
        {"236.10.10.19", true, true},
        {"240.0.0.1", true, false},
        {"223.255.255.255", true, false},
        {"127.0.0.1", true, false},
        {"224.0.0.256", false, false},
        {"224.0.0", false, false},
        {"224.0.0.1.5", false, false},
        {"0.0.0.0", false, false},
        {"", false, false},
        {" 224.1.1.1", false, false},
        {"224.1.1.1 ", false, false},
        {"224..0.0.1", false, false},
        {".224.0.0.1", false, false},
        {"224.0.0.1.", false, false},
        {"224.0.0.01", false, false},
        {"224.+1.0.1", false, false},
        {"224.0.0.99999999999999", false, false},
        {"a.b.c.d", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_ipv4_address(c.text), c.address) << '"' << c.text << '"';
        EXPECT_EQ(is_valid_multicast_address(c.text), c.group) << '"' << c.text << '"';
    }
}

TEST(network_settings_checks, ports_outside_5000_to_65534_are_refused)
{
    struct case_ {
        const char* text;
        int port;  // 0: refused
    };
    const case_ cases[] = {
        {"5000", 5000},   {"65534", 65534}, {"47624", 47624}, {" 6000", 6000},  {"6000abc", 6000},
        {"4999", 0},      {"65535", 0},     {"abc", 0},       {"", 0},          {"-5000", 0},
        {"0", 0},         {"99999999999999999999", 0},
    };
    for (const auto& c : cases) {
        const auto port = parse_settings_port(c.text);
        // 0 can stand for a refusal because it lies below 5000. In the other branch value_or(0)
        // turns an unexpected refusal into a plain mismatch.
        if (c.port == 0)
            EXPECT_FALSE(port.has_value()) << '"' << c.text << '"';
        else
            EXPECT_EQ(port.value_or(0), c.port) << '"' << c.text << '"';
    }
}

}  // namespace kelo::monitoring
