/*
 * Tests how a mesh writes its settings as a <mesh_network> block and reads them back: destinations
 * per host, port and multicast group. The helpers saved and load_text move the block through
 * string streams, so results are compared as exact text. Host addresses and disabled flags come
 * from set_servers, not from the block. The last test loads into a running mesh and needs real
 * loopback sockets.
 */
#include "kelo/network/mesh_network.h"

#include "kelo/network/tests/support/loopback.h"
#include "kelo/tests/support/grouping_locale.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kelo::network::test {
namespace {

// The exact text a save must give, each tag and value on its own line. C appears only as a
// destination of A and has no server element, so a name outside the host table must survive too.
const std::string two_hosts_block =
    "<mesh_network>\n"
    "<server>\n<name>\nA\n</name>\n<destinations>\nB\n</destinations>\n<destinations>\nC\n</destinations>\n</server>\n"
    "<server>\n<name>\nB\n</name>\n</server>\n"
    "<port>\n47624\n</port>\n"
    "<multicast_ip>\n236.10.10.19\n</multicast_ip>\n"
    "</mesh_network>\n";

std::vector<server_info> two_hosts()
{
    return {{"A", "127.0.0.1", false}, {"B", "127.0.0.2", false}};
}

std::string saved(const mesh_network& mesh)
{
    std::ostringstream out;
    mesh.save(out);
    return out.str();
}

void load_text(mesh_network& mesh, const std::string& text)
{
    std::istringstream in(text);
    mesh.load(in);
}

TEST(mesh_network_settings, saves_hosts_in_name_order_then_port_and_group)
{
    mesh_network mesh(47624);
    mesh.set_servers("A", two_hosts());
    // C is enabled before B on purpose: the saved block must list B first, in name order rather
    // than order of entry.
    mesh.set_destination_enabled("A", "C", true);
    mesh.set_destination_enabled("A", "B", true);
    mesh.set_multicast_ip("236.10.10.19");
    EXPECT_EQ(saved(mesh), two_hosts_block);
}

TEST(mesh_network_settings, loading_a_saved_block_restores_destinations_port_and_group)
{
    // Port 1000 differs from the 47624 in the block, so the later check can only pass if the load
    // replaced it.
    mesh_network mesh(1000);
    mesh.set_servers("A", two_hosts());
    // An entry the block does not contain, set up to show that loading replaces a host's
    // destinations instead of adding to them.
    mesh.set_destination_enabled("B", "A", true);
    load_text(mesh, two_hosts_block);
    EXPECT_TRUE(mesh.has_destination("A", "B"));
    EXPECT_TRUE(mesh.has_destination("A", "C"));
    // The block names B with no destination: its set is replaced.
    EXPECT_FALSE(mesh.has_destination("B", "A"));
    EXPECT_EQ(mesh.get_port(), 47624);
    EXPECT_EQ(mesh.get_multicast_ip(), "236.10.10.19");
    // Addresses and disabled flags are not part of the block.
    EXPECT_EQ(mesh.get_address("B"), "127.0.0.2");
    EXPECT_FALSE(mesh.is_disabled("B"));
    EXPECT_EQ(saved(mesh), two_hosts_block);
}

TEST(mesh_network_settings, names_with_markup_characters_round_trip_escaped)
{
    // Holds "<", "&" and a line break, which would otherwise be taken for markup or for the end of
    // the value's line.
    const std::string odd = "x<y & z\nw";
    mesh_network mesh(47624);
    mesh.set_servers("A", {{"A", "127.0.0.1", false}, {odd, "127.0.0.2", false}});
    mesh.set_destination_enabled("A", odd, true);
    const std::string text = saved(mesh);
    EXPECT_NE(text.find("<destinations>\nx&lt;y &amp; z&#xA;w\n</destinations>\n"), std::string::npos);

    mesh_network copy(1);
    // The copy knows the same hosts but has no destinations, so A's link to the odd name can only
    // come from the loaded text.
    copy.set_servers("A", {{"A", "127.0.0.1", false}, {odd, "127.0.0.2", false}});
    load_text(copy, text);
    EXPECT_TRUE(copy.has_destination("A", odd));
    EXPECT_EQ(saved(copy), text);
}

TEST(mesh_network_settings, an_unknown_host_is_added_disabled_without_address)
{
    mesh_network mesh(47624);
    mesh.set_servers("A", two_hosts());
    // C has a server element of its own but is not in the host table, so loading must create it.
    load_text(mesh,
              "<mesh_network>\n"
              "<server>\n<name>\nA\n</name>\n<destinations>\nC\n</destinations>\n</server>\n"
              "<server>\n<name>\nC\n</name>\n<destinations>\nA\n</destinations>\n</server>\n"
              "<port>\n47624\n</port>\n"
              "</mesh_network>\n");
    EXPECT_EQ(mesh.get_server_names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(mesh.is_disabled("C"));
    EXPECT_EQ(mesh.get_address("C"), "");
    EXPECT_TRUE(mesh.has_destination("C", "A"));
    // Never a target: sending to C is not possible.
    mesh.set_port(free_port());
    mesh.start();
    // A's only destination is C, and a disabled host is no target, so A has nobody to send to.
    EXPECT_FALSE(mesh.is_sending());
    mesh.stop();
}

TEST(mesh_network_settings, hosts_only_loading_created_keep_their_names_through_save_and_load)
{
    // A settings file read at start, before set_servers names any host.
    const std::string file =
        "<mesh_network>\n"
        "<server>\n<name>\nA\n</name>\n<destinations>\nC\n</destinations>\n</server>\n"
        "<server>\n<name>\nC\n</name>\n<destinations>\nA\n</destinations>\n</server>\n"
        "<port>\n47624\n</port>\n"
        "<multicast_ip>\n236.10.10.19\n</multicast_ip>\n"
        "</mesh_network>\n";
    mesh_network mesh(1000);
    // With no host table yet, A and C are both created by the load; saving must still write them
    // under their names.
    load_text(mesh, file);
    const std::string first = saved(mesh);
    EXPECT_EQ(first, file);

    // A second mesh takes the first one's output, so a name lost in either direction would show as
    // a difference.
    mesh_network again(1000);
    load_text(again, first);
    EXPECT_TRUE(again.has_destination("C", "A"));
    EXPECT_EQ(saved(again), first);
}

TEST(mesh_network_settings, the_port_is_saved_readable_whatever_the_streams_locale)
{
    mesh_network mesh(47624);
    mesh.set_servers("A", two_hosts());
    std::ostringstream out;
    // A locale that groups digits would put a separator inside 47624, and the port could not be
    // read back.
    out.imbue(kelo::test::grouping_locale());
    mesh.save(out);
    EXPECT_NE(out.str().find("<port>\n47624\n</port>\n"), std::string::npos) << out.str();

    mesh_network copy(1000);
    load_text(copy, out.str());
    EXPECT_EQ(copy.get_port(), 47624);
}

TEST(mesh_network_settings, another_element_changes_nothing_but_still_tells_the_listeners)
{
    mesh_network mesh(47624);
    mesh.set_servers("A", two_hosts());
    mesh.set_destination_enabled("A", "B", true);
    const std::string before = saved(mesh);
    int servers_heard = 0;
    int targets_heard = 0;
    // Connected after the set-up calls, so the counters hear the load alone.
    const auto servers = mesh.servers_changed.connect([&] { ++servers_heard; });
    const auto targets = mesh.targets_changed.connect([&] { ++targets_heard; });

    // The element carries a port of its own; taking that 1 by mistake would change the saved block
    // compared below.
    std::istringstream in("<profiler>\n<port>\n1\n</port>\n</profiler>\n");
    mesh.load(in);
    // The stream is back at its start, so another reader can still take the element.
    EXPECT_EQ(in.tellg(), 0);
    EXPECT_EQ(saved(mesh), before);
    EXPECT_EQ(servers_heard, 1);
    EXPECT_EQ(targets_heard, 1);
}

TEST(mesh_network_settings, an_empty_group_is_unicast_and_a_missing_one_keeps_the_group)
{
    mesh_network mesh(47624);
    mesh.set_multicast_ip("236.10.10.19");
    load_text(mesh, "<mesh_network>\n<port>\n47625\n</port>\n</mesh_network>\n");
    EXPECT_EQ(mesh.get_multicast_ip(), "236.10.10.19");
    EXPECT_EQ(mesh.get_port(), 47625);
    // The element is present with an empty line as its value, which clears the group. The load
    // above had no such element and left the group alone.
    load_text(mesh, "<mesh_network>\n<port>\n47624\n</port>\n<multicast_ip>\n\n</multicast_ip>\n</mesh_network>\n");
    EXPECT_EQ(mesh.get_multicast_ip(), "");
    EXPECT_NE(saved(mesh).find("<multicast_ip>\n\n</multicast_ip>\n"), std::string::npos);
}

TEST(mesh_network_settings, a_port_outside_1_to_65535_is_refused_and_the_rest_still_read)
{
    // Just outside the range on the low side, above it, negative, no number, empty, and a number
    // with trailing text. A fresh mesh for each keeps the cases apart.
    for (const char* refused : {"0", "70000", "-1", "port", "", "47624x"}) {
        mesh_network mesh(47624);
        kelo::test::log_capture log;
        load_text(mesh, std::string("<mesh_network>\n<port>\n") + refused +
                            "\n</port>\n<multicast_ip>\n239.1.2.3\n</multicast_ip>\n</mesh_network>\n");
        EXPECT_EQ(mesh.get_port(), 47624) << refused;
        // The group follows the refused port in the block, so reading it shows that the load went
        // on.
        EXPECT_EQ(mesh.get_multicast_ip(), "239.1.2.3") << refused;
        EXPECT_EQ(log.count_containing("is not a port from 1 to 65535; the port stays 47624."), 1) << refused;
    }
    mesh_network mesh(47624);
    // Spaces around the number are accepted, and 65535 is the highest port allowed.
    load_text(mesh, "<mesh_network>\n<port>\n 65535 \n</port>\n</mesh_network>\n");
    EXPECT_EQ(mesh.get_port(), 65535);
    // No port at all keeps the one there is.
    load_text(mesh, "<mesh_network>\n</mesh_network>\n");
    EXPECT_EQ(mesh.get_port(), 65535);
}

TEST(mesh_network_settings, a_group_outside_224_0_0_0_over_4_is_refused)
{
    for (const char* refused : {"10.0.0.1", "255.255.255.255", "240.0.0.1", "236.10.10", "all"}) {
        mesh_network mesh(47624);
        mesh.set_multicast_ip("236.10.10.19");
        kelo::test::log_capture log;
        load_text(mesh, std::string("<mesh_network>\n<multicast_ip>\n") + refused +
                            "\n</multicast_ip>\n</mesh_network>\n");
        EXPECT_EQ(mesh.get_multicast_ip(), "236.10.10.19") << refused;
        EXPECT_EQ(log.count_containing("is no multicast group"), 1) << refused;
    }
}

TEST(mesh_network_settings, loading_restarts_a_running_mesh_on_the_new_port)
{
    const std::uint16_t old_port = free_port();
    const std::uint16_t new_port = free_port();
    mesh_network mesh(old_port);
    // Connected before the start, so no datagram can arrive unheard.
    datagram_collector collector(mesh);
    mesh.start();
    load_text(mesh, "<mesh_network>\n<port>\n" + std::to_string(new_port) + "\n</port>\n</mesh_network>\n");
    EXPECT_TRUE(mesh.is_running());
    // This mesh has no host table and so accepts any source; only the port decides whether the
    // text arrives.
    loopback_sender("127.0.0.2").send("after the load", new_port, "127.0.0.1");
    EXPECT_TRUE(collector.wait_for_text("after the load"));
}

}  // namespace
}  // namespace kelo::network::test
