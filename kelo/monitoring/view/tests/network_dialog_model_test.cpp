/*
 * Exercises the functions behind the network dialog on a real mesh_network: check box rows, the
 * toggles that come back from them, the address and port fields, and the settings file. The
 * string_id that make_server_rows gives a row is the same "host destination" text that
 * apply_server_toggle takes, so both sides must keep one format. The tests compare what a function
 * answers with what the network's own getters then report. The last test carries the settings
 * through a file from one manager to another.
 */
#include "kelo/monitoring/view/network_dialog_model.h"

#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/shared_thread_map.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/monitoring/view/network_settings_checks.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/network/mesh_network.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <mutex>

namespace kelo::monitoring {

using kelo::network::mesh_network;
using kelo::network::server_info;

namespace {

// A stopped mesh network that knows A (this host), B (sends here) and C
// (disabled, does not send here).
void three_hosts(mesh_network& mesh)
{
    mesh.set_servers("A", {{"A", "127.0.0.1", false}, {"B", "127.0.0.2", false}, {"C", "127.0.0.3", true}});
    // Sender first, receiver second: B sends to A, the pair that has_destination("B", "A") and the
    // row id "B A" name in the same order.
    mesh.set_destination_enabled("B", "A", true);
}

}  // namespace

TEST(network_dialog_model, one_check_box_per_host_with_the_local_one_marked)
{
    mesh_network mesh(47624);
    three_hosts(mesh);
    const auto rows = make_server_rows(mesh);
    ASSERT_EQ(rows.size(), 3u);
    // The local mark goes into the label alone. The id keeps the plain host name, so it still
    // splits into A and A.
    EXPECT_EQ(rows[0].label, "(local) A");
    EXPECT_EQ(rows[0].string_id, "A A");
    EXPECT_TRUE(rows[0].value);
    EXPECT_EQ(rows[1].label, "B");
    EXPECT_EQ(rows[1].string_id, "B A");
    EXPECT_TRUE(rows[1].value);
    EXPECT_FALSE(rows[1].disabled);
    EXPECT_EQ(rows[2].label, "C");
    EXPECT_FALSE(rows[2].value);
    EXPECT_TRUE(rows[2].disabled);
}

TEST(network_dialog_model, string_ids_split_into_host_and_destination)
{
    struct case_ {
        const char* id;
        const char* server;
        const char* destination;
    };
    // Blanks before, between and after the words are skipped. A missing word leaves its field
    // empty, so "B" gives the host B and no destination.
    const case_ cases[] = {{"B A", "B", "A"}, {"  B   A ", "B", "A"}, {"B", "B", ""}, {"", "", ""}};
    for (const auto& c : cases) {
        const auto toggle = parse_server_toggle(c.id);
        EXPECT_EQ(toggle.server, c.server) << c.id;
        EXPECT_EQ(toggle.destination, c.destination) << c.id;
    }
}

TEST(network_dialog_model, unchecking_a_host_stops_its_data_and_drops_it_from_the_tree)
{
    mesh_network mesh(47624);
    three_hosts(mesh);
    view_data data;
    test::merge(data, "B", 10, R"([{"n":"1","c":[{"n":"Draw"}]}])");
    test::merge(data, "A", 10, R"([{"n":"2","c":[{"n":"Net"}]}])");
    ASSERT_EQ(data.root->children.size(), 2u);

    // False tells the caller that nothing is left to do: B is remote, its destination is cleared
    // here, and its entry leaves both the hosts map and the tree.
    EXPECT_FALSE(apply_server_toggle(mesh, data, "B A", false));
    EXPECT_FALSE(mesh.has_destination("B", "A"));
    EXPECT_EQ(data.hosts.count("B"), 0u);
    ASSERT_EQ(data.root->children.size(), 1u);
    EXPECT_EQ(data.root->children[0]->path, "A");

    // The local host's box switches local profiling (the caller's part).
    EXPECT_TRUE(apply_server_toggle(mesh, data, "A A", false));
    // Unchecking A drops its entry as well, and B went before, so no host remains.
    EXPECT_TRUE(data.hosts.empty());
    EXPECT_TRUE(apply_server_toggle(mesh, data, "A A", true));
}

TEST(network_dialog_model, a_refused_address_or_port_leaves_the_network_and_restores_the_label)
{
    mesh_network mesh(47624);
    // Read before the first attempt, so the loop compares with the group in force and needs no
    // fixed default.
    const std::string group = mesh.get_multicast_ip();
    // One address above the multicast range, one with an empty part, one with a leading blank and
    // one with three parts.
    for (const char* text : {"240.0.0.1", "224..0.0.1", " 224.1.1.1", "224.0.0"}) {
        const auto answer = apply_multicast_address(mesh, text);
        EXPECT_FALSE(answer.accepted) << text;
        EXPECT_EQ(answer.message, invalid_multicast_address_text);
        // The label gets the value still in force, which replaces the refused text in the dialog.
        EXPECT_EQ(answer.label_text, group);
        EXPECT_EQ(mesh.get_multicast_ip(), group);
    }
    const auto taken = apply_multicast_address(mesh, "239.255.255.255");
    EXPECT_TRUE(taken.accepted);
    EXPECT_TRUE(taken.message.empty());
    EXPECT_EQ(mesh.get_multicast_ip(), "239.255.255.255");

    // One below the lowest port, one above the highest, and a text without a number.
    for (const char* text : {"4999", "65535", "abc"}) {
        const auto answer = apply_port(mesh, text);
        EXPECT_FALSE(answer.accepted) << text;
        EXPECT_EQ(answer.message, invalid_port_text);
        EXPECT_EQ(answer.label_text, "47624");
        EXPECT_EQ(mesh.get_port(), 47624);
    }
    for (const int port : {5000, 65534}) {
        const auto answer = apply_port(mesh, std::to_string(port));
        EXPECT_TRUE(answer.accepted);
        EXPECT_EQ(answer.label_text, std::to_string(port));
        EXPECT_EQ(mesh.get_port(), port);
    }
}

class network_settings_file_test : public kelo::monitoring::test::records_folder_test {};

TEST_F(network_settings_file_test, settings_saved_by_one_view_load_into_another)
{
    auto saved = std::make_shared<profiler_network_manager>(std::make_shared<shared_thread_map>());
    three_hosts(saved->get_mesh_network());
    saved->get_mesh_network().set_port(5123);
    saved->get_mesh_network().set_multicast_ip("239.1.2.3");
    // Saving takes the view's lock as an argument and loading does not. No other thread runs here,
    // so a local mutex will do.
    std::recursive_mutex view_lock;
    const std::string file = path("net.kv");
    ASSERT_TRUE(save_view_settings(view_lock, *saved, file));
    const std::string text = kelo::test::read_text_file(file);
    // With a start position of 0, rfind can match at the beginning alone, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("<profiler_network_manager>\n<network>\n", 0), 0u) << text;

    // A fresh manager, so the values checked below must have come from the file.
    auto loaded = std::make_shared<profiler_network_manager>(std::make_shared<shared_thread_map>());
    ASSERT_TRUE(load_view_settings(*loaded, file));
    const mesh_network& mesh = loaded->get_mesh_network();
    EXPECT_EQ(mesh.get_server_names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(mesh.has_destination("B", "A"));
    EXPECT_TRUE(mesh.is_disabled("C"));
    EXPECT_EQ(mesh.get_port(), 5123);
    EXPECT_EQ(mesh.get_multicast_ip(), "239.1.2.3");

    // A cancelled chooser gives no path: nothing is read.
    EXPECT_FALSE(load_view_settings(*loaded, ""));
}

}  // namespace kelo::monitoring
