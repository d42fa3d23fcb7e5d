/*
 * Pins down the text form of IPv4 addresses and the edges of the loopback and multicast ranges.
 * Parsed values are in host order, with the first number of the quad in the highest byte.
 */
#include "kelo/network/ipv4_address.h"

#include <gtest/gtest.h>

namespace kelo::network {
namespace {

TEST(ipv4_address, only_strict_dotted_quads_parse)
{
    struct case_ {
        const char* text;
        bool parses;
        std::uint32_t value;
    };
    const case_ cases[] = {
        {"127.0.0.1", true, 0x7F000001u},
        {"0.0.0.0", true, 0u},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"236.10.10.19", true, 0xEC0A0A13u},
        {"", false, 0},
        {"127.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"256.0.0.1", false, 0},
        {"1.2.3.", false, 0},
        {".1.2.3", false, 0},
        {"1..2.3", false, 0},
        {"0x7f.0.0.1", false, 0},
        {"1.2.3.4 ", false, 0},
        {" 1.2.3.4", false, 0},
        {"1.2.3.1000", false, 0},
        {"-1", false, 0},
        {"host.example.org", false, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_ipv4(c.text);
        EXPECT_EQ(parsed.has_value(), c.parses) << '"' << c.text << '"';
        if (parsed && c.parses) {
            EXPECT_EQ(*parsed, c.value) << c.text;
            // Text and number convert both ways here because the accepted cases have no leading
            // zeros.
            EXPECT_EQ(ipv4_to_string(*parsed), c.text);
        }
    }
}

TEST(ipv4_address, loopback_and_multicast_ranges_end_where_they_should)
{
    EXPECT_TRUE(is_loopback(*parse_ipv4("127.0.0.0")));
    EXPECT_TRUE(is_loopback(*parse_ipv4("127.255.255.255")));
    EXPECT_FALSE(is_loopback(*parse_ipv4("126.255.255.255")));
    EXPECT_FALSE(is_loopback(*parse_ipv4("128.0.0.0")));
    EXPECT_TRUE(is_multicast(*parse_ipv4("224.0.0.0")));
    EXPECT_TRUE(is_multicast(*parse_ipv4("239.255.255.255")));
    EXPECT_FALSE(is_multicast(*parse_ipv4("223.255.255.255")));
    EXPECT_FALSE(is_multicast(*parse_ipv4("240.0.0.0")));
}

}  // namespace
}  // namespace kelo::network
