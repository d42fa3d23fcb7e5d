/*
 * Checks how address text becomes an IPv4 number: strict quads are read directly, other text made
 * of digits and points is refused, and the rest goes to a name look-up. The first test passes its
 * own look-up, which records each name it is asked for, so it needs no name service; the second
 * uses the system's.
 */
#include "kelo/network/address_resolver.h"

#include "kelo/network/ipv4_address.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using kelo::network::resolve_ipv4;

TEST(address_resolver, one_rule_for_quads_shorthand_and_names)
{
    // Values are in host order: 0x0A000001 is 10.0.0.1.
    const std::map<std::string, std::uint32_t> names = {
        {"alpha", 0x0A000001u}, {"host.example.org", 0x0A000002u}, {"1.2.3.x", 0x0A000003u}};
    std::vector<std::string> looked_up;
    const kelo::network::name_lookup lookup = [&](const std::string& name) -> std::optional<std::uint32_t> {
        looked_up.push_back(name);
        const auto found = names.find(name);
        return found == names.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
    };

    struct case_ {
        const char* text;
        const char* address;  // "" for none
        bool looked_up;
    };
    const case_ cases[] = {
        {"127.0.0.1", "127.0.0.1", false},
        {"10.001.2.3", "10.1.2.3", false},
        {"0.0.0.0", "0.0.0.0", false},
        {"255.255.255.255", "255.255.255.255", false},
        // Digits and points that are no quad: refused, never looked up.
        {"1.2.3", "", false},
        {"127.1", "", false},
        {"999.1.2.3", "", false},
        {"1.2.3.4.5", "", false},
        {"...", "", false},
        {"", "", false},
        // Names, with or without points, are looked up.
        {"alpha", "10.0.0.1", true},
        {"host.example.org", "10.0.0.2", true},
        {"1.2.3.x", "10.0.0.3", true},
        {"unknown", "", true},
        {" 127.0.0.1", "", true},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the record holds only this text's look-up.
        looked_up.clear();
        const auto address = resolve_ipv4(c.text, lookup);
        EXPECT_EQ(address ? kelo::network::ipv4_to_string(*address) : std::string(), c.address) << c.text;
        EXPECT_EQ(looked_up, c.looked_up ? std::vector<std::string>{c.text} : std::vector<std::string>{}) << c.text;
    }
}

TEST(address_resolver, the_system_look_up_finds_localhost_and_refuses_numeric_forms)
{
    // 0x7F000001 is 127.0.0.1. The forms below are hexadecimal and octal spellings of that same
    // address, which C library look-ups commonly accept.
    EXPECT_EQ(resolve_ipv4("localhost"), 0x7F000001u);
    for (const char* text : {"0x7f.0.0.1", "0x7f000001", "017700000001"})
        EXPECT_EQ(resolve_ipv4(text), std::nullopt) << text;
}

}  // namespace
