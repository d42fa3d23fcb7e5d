/*
 * Runs meshes over real loopback sockets and checks who reaches whom. Hosts A, B and C stand on
 * their own 127.0.0.x addresses and share one port; make_mesh gives each the host table and the
 * sending relation, a datagram_collector gathers what it receives, and loopback_sender plays
 * sources outside any mesh. Tests that expect a datagram not to arrive send a later one that must,
 * then compare everything received. Others cover restarts, signals, locking and the reporting of
 * dropped datagrams.
 */
#include "kelo/network/mesh_network.h"

#include "kelo/network/tests/support/loopback.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelo::network::test {
namespace {

// Hosts of one installation, each on its own loopback address.
std::vector<server_info> hosts()
{
    return {
        {"A", "127.0.0.1", false},
        {"B", "127.0.0.2", false},
        {"C", "127.0.0.3", false},
    };
}

// Who sends to whom: every mesh of a test holds the same relation, as hosts
// sharing one settings file do.
using relation = std::vector<std::pair<std::string, std::string>>;

// Returns the mesh stopped, so that collectors can be connected before start(). An empty group
// leaves it on unicast.
std::unique_ptr<mesh_network> make_mesh(const std::string& local, std::uint16_t port, const relation& sends,
                                        const std::vector<server_info>& table = hosts(),
                                        const std::string& group = std::string())
{
    auto mesh = std::make_unique<mesh_network>(port);
    // The hosts must be known first: enabling a destination for an unknown sending host is
    // ignored.
    mesh->set_servers(local, table);
    for (const auto& [from, to] : sends)
        mesh->set_destination_enabled(from, to, true);
    if (!group.empty()) {
        mesh->set_multicast_ip(group);
        // The group stays on this host.
        mesh->set_multicast_ttl(0);
    }
    return mesh;
}

void send_to_mesh(mesh_network& mesh, const std::string& text)
{
    mesh.send(text.data(), text.size());
}

TEST(mesh_network, unicast_meshes_reach_each_enabled_destination_and_name_the_sender)
{
    // All three meshes use one port; their different loopback addresses keep them apart.
    const std::uint16_t port = free_port();
    const relation sends = {{"A", "B"}, {"A", "C"}, {"B", "A"}, {"C", "A"}};
    auto a = make_mesh("A", port, sends);
    auto b = make_mesh("B", port, sends);
    auto c = make_mesh("C", port, sends);
    // The collectors are connected before any mesh starts, so the first datagram cannot be lost to
    // them.
    datagram_collector at_a(*a), at_b(*b), at_c(*c);
    a->start();
    b->start();
    c->start();
    ASSERT_TRUE(a->is_sending() && b->is_sending() && c->is_sending());

    send_to_mesh(*a, "from A");
    send_to_mesh(*b, "from B");
    send_to_mesh(*c, "from C");
    // Both B and C send to A, so it gets two datagrams; the others get one each, from A.
    ASSERT_TRUE(at_a.wait_for_count(2));
    ASSERT_TRUE(at_b.wait_for_count(1));
    ASSERT_TRUE(at_c.wait_for_count(1));

    // Keyed by host name because B's and C's datagrams may arrive at A in either order.
    std::map<std::string, std::string> by_host;
    for (const auto& e : at_a.entries()) {
        by_host[e.source.host_name.raw()] = e.text;
        EXPECT_EQ(e.source.address, e.source.host_name.raw() == "B" ? "127.0.0.2" : "127.0.0.3");
    }
    EXPECT_EQ(by_host, (std::map<std::string, std::string>{{"B", "from B"}, {"C", "from C"}}));
    for (auto* collector : {&at_b, &at_c}) {
        const auto entries = collector->entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, "from A");
        EXPECT_EQ(entries[0].source.host_name.raw(), "A");
        EXPECT_EQ(entries[0].source.address, "127.0.0.1");
    }
    // C does not send to B: one more datagram from A is all B ever gets.
    send_to_mesh(*a, "again");
    ASSERT_TRUE(at_b.wait_for_text("again"));
    // The full list is compared: a datagram from C would show as an additional entry before or
    // after "again".
    EXPECT_EQ(at_b.texts(), (std::vector<std::string>{"from A", "again"}));
}

// The receiving host A and who may send to it: B is known, enabled and sends
// to A; C sends to A but is disabled; D is enabled but sends to C only;
// 127.0.0.9 belongs to no host; A's own address is A.
struct acceptance_case {
    // The address the probe is sent from; the table and relation built in check_acceptance decide
    // what A makes of it.
    const char* source;
    bool accepted;
};

const acceptance_case acceptance_cases[] = {
    {"127.0.0.2", true},
    {"127.0.0.3", false},
    {"127.0.0.4", false},
    {"127.0.0.9", false},
    {"127.0.0.1", false},
};

// Sends A one probe from each source, followed by a marker from B, which A accepts. An empty group
// tests unicast, any other the same rules over multicast.
void check_acceptance(const std::string& group)
{
    const std::uint16_t port = free_port();
    std::vector<server_info> table = hosts();
    // Index 2 is C, so C is a known host that sends to A and fails only because it is disabled.
    table[2].disabled = true;
    table.push_back({"D", "127.0.0.4", false});
    auto a = make_mesh("A", port, {{"B", "A"}, {"C", "A"}, {"D", "C"}, {"A", "A"}}, table, group);
    datagram_collector at_a(*a);
    a->start();

    const std::string destination = group.empty() ? "127.0.0.1" : group;
    // Bound to B's address, the one source that passes.
    loopback_sender marker_sender("127.0.0.2");
    std::vector<std::string> expected;
    int round = 0;
    for (const auto& c : acceptance_cases) {
        const std::string probe = std::string("probe from ") + c.source;
        loopback_sender(c.source).send(probe, port, destination);
        if (c.accepted)
            expected.push_back(probe);
        // Sent after the probe on the same path: once it is in, the probe
        // has been judged.
        const std::string marker = "marker " + std::to_string(round++);
        marker_sender.send(marker, port, destination);
        expected.push_back(marker);
        ASSERT_TRUE(at_a.wait_for_text(marker)) << c.source;
    }
    // Comparing the whole list makes a wrongly accepted probe fail the test, as it would stand
    // before its marker.
    EXPECT_EQ(at_a.texts(), expected);
    for (const auto& e : at_a.entries())
        EXPECT_EQ(e.source.host_name.raw(), "B");
}

TEST(mesh_network, unicast_accepts_only_known_enabled_hosts_that_send_to_us)
{
    check_acceptance(std::string());
}

TEST(mesh_network, multicast_accepts_only_known_enabled_hosts_that_send_to_us)
{
    check_acceptance(test_group);
}

TEST(mesh_network, a_mesh_without_a_host_table_accepts_any_source)
{
    const std::uint16_t port = free_port();
    // No set_servers call: without a host table there is nobody to check a source against and no
    // name to give it.
    mesh_network mesh(port);
    datagram_collector collector(mesh);
    mesh.start();
    loopback_sender("127.0.0.2").send("two", port, "127.0.0.1");
    loopback_sender("127.0.0.9").send("nine", port, "127.0.0.1");
    ASSERT_TRUE(collector.wait_for_count(2));
    const auto entries = collector.entries();
    // Relies on the two datagrams arriving in the order they were sent to the same loopback
    // socket.
    EXPECT_EQ(entries[0].source.address, "127.0.0.2");
    EXPECT_EQ(entries[1].source.address, "127.0.0.9");
    EXPECT_TRUE(entries[0].source.host_name.empty());
    // Receiving needs no host table, but sending does: without one there are no targets.
    EXPECT_FALSE(mesh.is_sending());
}

TEST(mesh_network, stop_while_blocked_in_receive_returns_promptly)
{
    const std::uint16_t port = free_port();
    mesh_network mesh(port);
    datagram_collector collector(mesh);
    mesh.start();
    // Once this is in, the receiver is back waiting for the next one.
    loopback_sender("127.0.0.2").send("wake", port, "127.0.0.1");
    ASSERT_TRUE(collector.wait_for_count(1));

    // Runs on another thread so that the test can limit the wait for stop() to two seconds while
    // the receiver is blocked.
    auto stopping = std::async(std::launch::async, [&] { return mesh.stop(); });
    ASSERT_EQ(stopping.wait_for(2s), std::future_status::ready);
    // stop() returns true when it ended a running mesh and false when there was nothing to stop,
    // as the second call shows.
    EXPECT_TRUE(stopping.get());
    EXPECT_FALSE(mesh.is_running());
    EXPECT_FALSE(mesh.stop());
}

TEST(mesh_network, an_empty_datagram_is_ignored_and_receiving_goes_on)
{
    const std::uint16_t port = free_port();
    mesh_network mesh(port);
    datagram_collector collector(mesh);
    mesh.start();
    loopback_sender sender("127.0.0.2");
    // A socket's receive returns 0 for an empty datagram as well as after shutdown, so the
    // receiver must not take this 0 as its signal to end.
    sender.send("", port, "127.0.0.1");
    sender.send("after", port, "127.0.0.1");
    ASSERT_TRUE(collector.wait_for_text("after"));
    // A single entry: the empty datagram was not passed on to listeners either.
    EXPECT_EQ(collector.texts(), std::vector<std::string>{"after"});
}

TEST(mesh_network, an_oversized_datagram_is_dropped_and_reported_once_per_five_seconds)
{
    const std::uint16_t port = free_port();
    mesh_network mesh(port);
    // With a limit of 1024, the 1025 bytes sent below are one too many and 1024 are just accepted.
    mesh.set_buffer_size(1024);
    // Room in the system's buffer for the whole burst.
    mesh.set_socket_buffer_size(1 << 20);
    datagram_collector collector(mesh);
    kelo::test::log_capture log;
    mesh.start();
    loopback_sender sender("127.0.0.2");
    for (int i = 0; i < 3; ++i)
        sender.send(std::string(1025, 'x'), port, "127.0.0.1");
    // Exactly the buffer's size still fits.
    const std::string full(1024, 'y');
    // Sent last, so its arrival also shows that the three oversized datagrams before it have been
    // dealt with.
    sender.send(full, port, "127.0.0.1");
    ASSERT_TRUE(collector.wait_for_count(1));
    EXPECT_EQ(collector.texts(), std::vector<std::string>{full});

    // The report is made on the receiver thread before the next datagram.
    const auto texts = log.take_texts();
    const auto reports = std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
        return text.find("Packet is too big") != std::string::npos;
    });
    // Three datagrams were dropped within five seconds, so the two later ones add no report.
    EXPECT_EQ(reports, 1);
    // The whole text is compared, including the port and the limit the mesh was given.
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "mesh_network::receiver_thread() - :" + std::to_string(port) +
                            " - Packet is too big (>1024) - Dropped.\n(Note: This issue may have been triggered "
                            "several times.)"),
              texts.end());
}

// Two meshes send 5000 numbered datagrams each to a third, and each number must arrive exactly
// once. UDP does not hold a sender back, so the producers pace themselves by what the receiver has
// already seen.
TEST(mesh_network, ten_thousand_datagrams_from_two_senders_all_arrive)
{
    constexpr int per_sender = 5000;
    // Datagrams a sender may have on the way: well below the queue's limit
    // (1024) and within the receive buffer.
    constexpr int window = 128;

    const std::uint16_t port = free_port();
    const relation sends = {{"B", "A"}, {"C", "A"}};
    auto a = make_mesh("A", port, sends);
    a->set_socket_buffer_size(1 << 20);
    auto b = make_mesh("B", port, sends);
    auto c = make_mesh("C", port, sends);

    std::mutex mutex;
    std::condition_variable changed;
    // Numbers received per sending host. The receiving side and both producers use it, and even
    // the producers' seen[name] may insert an entry, so each access takes the mutex.
    std::map<std::string, std::vector<int>> seen;
    const auto connection = a->datagram_received.connect(
        [&](const std::uint8_t* data, std::int64_t size, const datagram_source& source) {
            const std::string text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
            std::lock_guard<std::mutex> lock(mutex);
            // The text is the name, a colon and the number: "B:17" is stored as 17 under B.
            seen[source.host_name.raw()].push_back(std::stoi(text.substr(text.find(':') + 1)));
            changed.notify_all();
        });
    a->start();
    b->start();
    c->start();

    auto produce = [&](mesh_network& mesh, const std::string& name) {
        for (int i = 0; i < per_sender; ++i) {
            {
                // The inner block ends before the send, so the lock is free while sending and the
                // handler can record arrivals.
                std::unique_lock<std::mutex> lock(mutex);
                // Number 200 waits until 72 have arrived, while 0 to 128 go out without waiting.
                // The cast to int matters: i - window starts at -128, which would become a huge
                // value in an unsigned comparison.
                const auto caught_up = [&] { return static_cast<int>(seen[name].size()) >= i - window; };
                // When nothing moves before the deadline the producer gives up, and the final
                // count below reports the shortfall.
                if (!changed.wait_for(lock, deadline, caught_up))
                    return;
            }
            send_to_mesh(mesh, name + ":" + std::to_string(i));
        }
    };
    std::thread from_b(produce, std::ref(*b), "B");
    std::thread from_c(produce, std::ref(*c), "C");
    // Both producers refer to locals of this test, so they are joined before anything can leave
    // it.
    from_b.join();
    from_c.join();

    // Held to the end of the test, since everything below reads the shared map.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, deadline, [&] {
        return seen["B"].size() >= per_sender && seen["C"].size() >= per_sender;
    })) << "B " << seen["B"].size() << ", C " << seen["C"].size();
    for (const auto& name : {"B", "C"}) {
        std::vector<int> indexes = seen[name];
        // The order of arrival is not tested. Sorted, the numbers must be exactly 0 to 4999;
        // together with the count this rules out both gaps and duplicates.
        std::sort(indexes.begin(), indexes.end());
        ASSERT_EQ(indexes.size(), static_cast<std::size_t>(per_sender)) << name;
        for (int i = 0; i < per_sender; ++i)
            ASSERT_EQ(indexes[static_cast<std::size_t>(i)], i) << name;
    }
    // Two keys only: no datagram was credited to another host or to an empty name.
    EXPECT_EQ(seen.size(), 2u);
}

TEST(mesh_network, only_enabled_destinations_other_than_itself_are_targets)
{
    struct case_ {
        const char* name;
        relation sends;
        bool sending;
    };
    std::vector<server_info> table = hosts();
    table[2].disabled = true;
    // C is disabled and X is not in the table, so of all destinations named here only B can make A
    // a sender. "only others send" shows that links towards A do not count.
    const case_ cases[] = {
        {"none", {}, false},
        {"itself", {{"A", "A"}}, false},
        {"unknown host", {{"A", "X"}}, false},
        {"disabled host", {{"A", "C"}}, false},
        {"enabled host", {{"A", "B"}}, true},
        {"enabled among others", {{"A", "A"}, {"A", "C"}, {"A", "B"}}, true},
        {"only others send", {{"B", "A"}, {"C", "A"}}, false},
    };
    // The same answers are expected for unicast and for multicast.
    for (const std::string group : {"", test_group}) {
        for (const auto& c : cases) {
            // No other mesh runs: is_sending() depends on the configured targets, not on whether
            // they listen.
            auto a = make_mesh("A", free_port(), c.sends, table, group);
            a->start();
            EXPECT_EQ(a->is_sending(), c.sending) << c.name << " group " << group;
        }
    }
}

TEST(mesh_network, a_destination_change_reaches_a_running_mesh)
{
    const std::uint16_t port = free_port();
    auto a = make_mesh("A", port, {});
    a->start();
    EXPECT_FALSE(a->is_sending());
    // Takes effect at once, without a call of stop() or start() in between.
    a->set_destination_enabled("A", "B", true);
    EXPECT_TRUE(a->is_sending());
    a->set_destination_enabled("A", "B", false);
    EXPECT_FALSE(a->is_sending());
    // Unknown hosts are ignored.
    a->set_destination_enabled("X", "B", true);
    EXPECT_FALSE(a->has_destination("X", "B"));
}

TEST(mesh_network, multicast_receives_from_a_host_once_it_sends_to_us)
{
    const std::uint16_t port = free_port();
    // B sends to A in B's own table; A has not heard of it yet, C has.
    auto a = make_mesh("A", port, {}, hosts(), test_group);
    auto b = make_mesh("B", port, {{"B", "A"}}, hosts(), test_group);
    auto c = make_mesh("C", port, {{"B", "C"}}, hosts(), test_group);
    datagram_collector at_a(*a);
    datagram_collector at_b(*b);
    datagram_collector at_c(*c);
    a->start();
    b->start();
    c->start();
    ASSERT_TRUE(b->is_sending());

    // Once C has it, the group has carried it: A, no member yet, never got it.
    send_to_mesh(*b, "unheard");
    ASSERT_TRUE(at_c.wait_for_text("unheard"));
    // Only A's table changes. Naming B as a sender to A is what makes the running A take B's
    // datagrams from the group.
    a->set_destination_enabled("B", "A", true);
    send_to_mesh(*b, "heard");
    ASSERT_TRUE(at_a.wait_for_text("heard"));
    // The list is exact, so "unheard" was not delivered late either.
    EXPECT_EQ(at_a.texts(), std::vector<std::string>{"heard"});
    EXPECT_EQ(at_a.entries()[0].source.address, "127.0.0.2");
    EXPECT_EQ(at_a.entries()[0].source.host_name.raw(), "B");
    // B's own datagrams come back to it over loopback and are not its own input.
    EXPECT_TRUE(at_b.texts().empty());
}

TEST(mesh_network, a_new_port_restarts_a_running_mesh_and_only_stores_on_a_stopped_one)
{
    const std::uint16_t first = free_port();
    const std::uint16_t second = free_port();
    mesh_network mesh(first);
    // The mesh has not been started yet, so the port is stored and nothing is opened.
    mesh.set_port(second);
    EXPECT_FALSE(mesh.is_running());
    EXPECT_EQ(mesh.get_port(), second);

    datagram_collector collector(mesh);
    mesh.start();
    // Now the mesh runs on the second port, and changing back must move its socket; the datagram
    // below goes to the first port.
    mesh.set_port(first);
    EXPECT_TRUE(mesh.is_running());
    loopback_sender("127.0.0.2").send("on the new port", first, "127.0.0.1");
    EXPECT_TRUE(collector.wait_for_text("on the new port"));
}

TEST(mesh_network, a_group_must_be_a_multicast_address)
{
    mesh_network mesh(free_port());
    mesh.set_multicast_ip("236.10.10.19");
    kelo::test::log_capture log;
    // Two quads outside the multicast range, an incomplete quad and a word; after each, the
    // earlier group must still be set.
    for (const char* refused : {"10.0.0.1", "240.0.0.1", "236.10.10", "group"}) {
        mesh.set_multicast_ip(refused);
        EXPECT_EQ(mesh.get_multicast_ip(), "236.10.10.19") << refused;
    }
    // One report for each of the four refused texts.
    EXPECT_EQ(log.count_containing("is no multicast group"), 4);
    // Empty is no refused value: it takes the mesh back to unicast.
    mesh.set_multicast_ip("");
    EXPECT_EQ(mesh.get_multicast_ip(), "");
}

TEST(mesh_network, a_refused_group_of_any_bytes_is_reported_quoted)
{
    // One mesh takes all the texts in turn; each is refused as a group and must leave one log
    // text.
    mesh_network mesh(free_port());
    kelo::test::expect_one_clean_log_text_for_each([&](const std::string& hostile) { mesh.set_multicast_ip(hostile); },
                                                   0, kelo::test::quoted_at_most(kelo::quoted_name_limit) + 200);
}

TEST(mesh_network, a_new_host_table_keeps_known_destinations_and_drops_unknown_ones)
{
    mesh_network mesh(free_port());
    int changes = 0;
    const auto connection = mesh.servers_changed.connect([&] { ++changes; });
    std::vector<server_info> table = hosts();
    table.push_back({"L", "localhost", false});
    table.push_back({"M", "127.0.0.3", true});
    mesh.set_servers("A", table);
    mesh.set_destination_enabled("A", "B", true);
    mesh.set_destination_enabled("A", "C", true);
    // X is in neither table, so this link must be gone after the next set_servers.
    mesh.set_destination_enabled("A", "X", true);

    // C and M are left out, which must also remove A's link to C, while the link to B stays.
    mesh.set_servers("A", {{"A", "127.0.0.1", false}, {"B", "127.0.0.2", false}, {"L", "localhost", false}});
    // One change for each set_servers call; the three destination changes between them do not
    // raise this signal.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(mesh.get_server_name(), "A");
    EXPECT_EQ(mesh.get_server_names(), (std::vector<std::string>{"A", "B", "L"}));
    EXPECT_TRUE(mesh.has_destination("A", "B"));
    EXPECT_FALSE(mesh.has_destination("A", "C"));
    EXPECT_FALSE(mesh.has_destination("A", "X"));
    EXPECT_EQ(mesh.get_address("L"), "localhost");
    // A host that is no longer in the table reads as having no address and as disabled.
    EXPECT_EQ(mesh.get_address("C"), "");
    EXPECT_TRUE(mesh.is_disabled("C"));
    EXPECT_FALSE(mesh.is_disabled("B"));
    EXPECT_EQ(mesh.get_name_by_address("127.0.0.2"), "B");
    // A host given by name is known by its address; two hosts sharing one
    // address leave it to the last in name order.
    EXPECT_EQ(mesh.get_name_by_address("127.0.0.1"), "L");
    EXPECT_EQ(mesh.get_name_by_address("127.0.0.3"), "");
}

// A listener that needs the mesh from another thread would wait forever if
// the mesh still held its lock while it emits.
bool query_from_another_thread(mesh_network& mesh)
{
    auto names = std::async(std::launch::async, [&] { return mesh.get_server_names(); });
    // The limit of two seconds turns a lock still held during the signal into a false result.
    return names.wait_for(2s) == std::future_status::ready;
}

TEST(mesh_network, signals_come_after_the_mesh_lock_is_released)
{
    auto mesh = make_mesh("A", free_port(), {});
    // Started first, so the signals are checked on a running mesh.
    mesh->start();
    int servers_heard = 0;
    int targets_heard = 0;
    const auto servers = mesh->servers_changed.connect([&] {
        EXPECT_TRUE(query_from_another_thread(*mesh));
        ++servers_heard;
    });
    const auto targets = mesh->targets_changed.connect([&] {
        EXPECT_TRUE(query_from_another_thread(*mesh));
        ++targets_heard;
    });
    mesh->set_destination_enabled("A", "B", true);
    mesh->set_servers("A", hosts());
    // An empty block changes no setting, yet loading it still raises both signals once.
    std::istringstream block("<mesh_network>\n</mesh_network>\n");
    mesh->load(block);
    // The load accounts for one of each signal; the two calls before it account for the other.
    EXPECT_EQ(servers_heard, 2);
    EXPECT_EQ(targets_heard, 2);
}

TEST(mesh_network, destinations_change_safely_while_the_mesh_restarts)
{
    // Changes arrive on one thread while another restarts the mesh: the
    // collection of targets and the restarts take their locks in one order.
    const std::uint16_t port = free_port();
    const std::uint16_t other_port = free_port();
    // Multicast is used so that enabling B to A changes what A receives, and A to B what it sends.
    auto a = make_mesh("A", port, {}, hosts(), test_group);
    a->start();
    std::atomic<bool> done{false};
    std::thread changer([&] {
        // A cycle of four: i = 0 enables B to A, 1 enables A to B, 2 disables B to A, 3 disables A
        // to B. Senders and targets thus both keep changing during the restarts.
        for (int i = 0; !done.load(); ++i)
            a->set_destination_enabled(i % 2 ? "A" : "B", i % 2 ? "B" : "A", (i / 2) % 2 == 0);
    });
    // Begins with the other port and then alternates, so each of the 20 calls is a real change and
    // restarts the mesh.
    for (int i = 0; i < 20; ++i)
        a->set_port(i % 2 ? port : other_port);
    done = true;
    // The thread uses the mesh and the flag, so it must end before either goes out of scope.
    changer.join();
    EXPECT_TRUE(a->is_running());
}

}  // namespace
}  // namespace kelo::network::test
