/*
 * Checks what a host_info holds after resolve: the address, the broadcast address and the host
 * number. A failed resolve is visible as address "-1" and host number -1.
 */
#include "kelo/network/host_info.h"

#include <gtest/gtest.h>

namespace {

using kelo::network::host_info;

TEST(host_info, a_dotted_quad_is_taken_without_a_look_up)
{
    host_info host;
    host.resolve("10.1.2.3");
    EXPECT_EQ(host.get_address(), "10.1.2.3");
    // The last number is replaced by 255 and also serves as the host number, here 3.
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

TEST(host_info, numeric_shorthand_is_refused_rather_than_read_as_another_host)
{
    for (const char* text : {"1.2.3", "127.1", "0x7f.0.0.1", "999.1.2.3"}) {
        host_info host;
        host.resolve(text);
        EXPECT_EQ(host.get_address(), "-1") << text;
        EXPECT_EQ(host.get_host_number(), -1) << text;
    }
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
