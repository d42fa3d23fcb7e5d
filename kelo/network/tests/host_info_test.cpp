#include "kelo/network/host_info.h"

#include <gtest/gtest.h>

namespace {

using kelo::network::host_info;

TEST(host_info, a_dotted_quad_is_taken_without_a_look_up)
{
    host_info host;
    host.resolve("10.1.2.3");
    EXPECT_EQ(host.get_address(), "10.1.2.3");
    EXPECT_EQ(host.get_broadcast_address(), "10.1.2.255");
    EXPECT_EQ(host.get_host_number(), 3);
}

TEST(host_info, a_name_is_looked_up)
{
    host_info host;
    host.resolve("localhost");
    EXPECT_EQ(host.get_address(), "127.0.0.1");
    EXPECT_EQ(host.get_broadcast_address(), "127.0.0.255");
    EXPECT_EQ(host.get_host_number(), 1);
}

TEST(host_info, three_numbers_are_a_name_and_shorthand_for_an_address)
{
    // Two points: not a dotted quad, so the resolver reads it (as 1.2.0.3).
    host_info host;
    host.resolve("1.2.3");
    EXPECT_EQ(host.get_address(), "1.2.0.3");
    EXPECT_EQ(host.get_host_number(), 3);
}

TEST(host_info, an_unresolvable_name_gives_minus_one_and_keeps_the_broadcast_address)
{
    host_info host;
    host.resolve("10.1.2.3");
    host.resolve("");
    EXPECT_EQ(host.get_address(), "-1");
    EXPECT_EQ(host.get_host_number(), -1);
    EXPECT_EQ(host.get_broadcast_address(), "10.1.2.255");
}

}  // namespace
