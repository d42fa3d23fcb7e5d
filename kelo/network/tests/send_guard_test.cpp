#include "kelo/network/send_guard.h"

#include "kelo/network/ipv4_address.h"
#include "kelo/network/socket_udp.h"
#include "kelo/network/tests/support/loopback.h"
#include "kelo/network/tests/support/loopback_only.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo::network {
namespace {

// Every test of this program runs with the guard: a send that could leave
// the host fails the test instead of going out.
testing::Environment* const loopback_only =
    testing::AddGlobalTestEnvironment(new kelo::network::test::loopback_only_environment);

// Swaps in a handler that only counts, for the tests of the guard itself.
class counting_guard {
public:
    counting_guard()
    {
        set_send_guard([this](const std::string& reason) { reasons.push_back(reason); });
    }
    ~counting_guard()
    {
        loopback_only->SetUp();
    }
    std::vector<std::string> reasons;
};

std::uint32_t ip(const char* text)
{
    return *parse_ipv4(text);
}

TEST(send_guard, only_destinations_that_stay_on_the_host_pass)
{
    counting_guard guard;
    struct case_ {
        const char* destination;
        const char* multicast_interface;
        std::int32_t ttl;
        bool allowed;
    };
    const case_ cases[] = {
        {"127.0.0.1", "0.0.0.0", 1, true},
        {"127.255.255.254", "0.0.0.0", 64, true},
        {"10.1.2.3", "127.0.0.1", 0, false},
        {"192.168.1.255", "0.0.0.0", 1, false},
        {"255.255.255.255", "127.0.0.1", 0, false},
        {"128.0.0.1", "0.0.0.0", 1, false},
        {"239.192.47.1", "127.0.0.2", 0, true},
        {"239.192.47.1", "127.0.0.1", 1, false},
        {"239.192.47.1", "0.0.0.0", 0, false},
        {"236.10.10.19", "192.168.1.4", 0, false},
    };
    for (const auto& c : cases) {
        guard.reasons.clear();
        EXPECT_EQ(send_guard_allows(ip(c.destination), ip(c.multicast_interface), c.ttl), c.allowed)
            << c.destination << " via " << c.multicast_interface << " ttl " << c.ttl;
        EXPECT_EQ(guard.reasons.size(), c.allowed ? 0u : 1u) << c.destination;
    }
}

TEST(send_guard, a_socket_never_sends_what_the_guard_refuses)
{
    using namespace kelo::network::test;
    const std::uint16_t port = free_port();
    socket_udp receiver;
    receiver.bind(port, "127.0.0.1");
    receiver.set_socket_mode(socket_udp::mode_non_blocking);

    counting_guard guard;
    socket_udp sender;
    const std::string text = "outside";
    sender.send(text.data(), static_cast<std::int32_t>(text.size()), port, "10.1.2.3");
    // A group through the default interface with the default TTL could reach the network.
    sender.send(text.data(), static_cast<std::int32_t>(text.size()), port, test_group);
    ASSERT_EQ(guard.reasons.size(), 2u);
    EXPECT_NE(guard.reasons[0].find("10.1.2.3"), std::string::npos);
    EXPECT_NE(guard.reasons[1].find("TTL 1"), std::string::npos);

    // Loopback still works under the guard.
    sender.send(text.data(), static_cast<std::int32_t>(text.size()), port, "127.0.0.1");
    char buffer[64];
    receiver.set_socket_mode(socket_udp::mode_blocking);
    EXPECT_EQ(receiver.receive(buffer, sizeof(buffer)), static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(guard.reasons.size(), 2u);
}

}  // namespace
}  // namespace kelo::network
