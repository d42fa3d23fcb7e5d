/*
 * Drives socket_udp with real datagrams on loopback: delivery, binding, failure reports, shutdown,
 * shared ports and multicast. Failures of bind() and send() are observed through the log, so a
 * log_capture is created just before the step under test and holds only that step's reports.
 * Receives block unless a test chooses otherwise, so a test can send first and then simply read.
 * Where a datagram must not arrive, a second one is sent after it and must be the next one read.
 */
#include "kelo/network/socket_udp.h"

#include "kelo/network/socket_error.h"
#include "kelo/network/tests/support/local_names_only.h"
#include "kelo/network/tests/support/loopback.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace kelo::network::test {
namespace {

void send_to_socket(socket_udp& sender, const std::string& text, std::uint16_t port, const std::string& address)
{
    sender.send(text.data(), static_cast<std::int32_t>(text.size()), port, address);
}

std::string receive_text(socket_udp& receiver, std::size_t size = 256)
{
    // An error becomes "<error>", so it can't be mistaken for an empty datagram, which gives an
    // empty string.
    std::string buffer(size, '\0');
    const std::int64_t received = receiver.receive(buffer.data(), buffer.size());
    return received < 0 ? std::string("<error>") : buffer.substr(0, static_cast<std::size_t>(received));
}

TEST(socket_udp, a_datagram_arrives_whole_and_names_its_source)
{
    const std::uint16_t port = free_port();
    socket_udp receiver;
    receiver.bind(port, "127.0.0.1");
    socket_udp sender;
    sender.bind(0, "127.0.0.2");

    send_to_socket(sender, "hello", port, "127.0.0.1");
    EXPECT_EQ(receive_text(receiver), "hello");
    EXPECT_EQ(receiver.get_sender_address(), "127.0.0.2");
    EXPECT_EQ(receiver.get_sender_port(), sender.get_local_port());
}

TEST(socket_udp, binding_again_to_the_same_place_keeps_the_socket_and_elsewhere_replaces_it)
{
    const std::uint16_t port = free_port();
    socket_udp receiver;
    receiver.bind(port, "127.0.0.1");
    socket_udp sender;
    // Left unread on purpose: a handle replaced by the next bind() would lose its queue, and this
    // text with it.
    send_to_socket(sender, "queued", port, "127.0.0.1");

    // Same port and address: the queued datagram is still there.
    receiver.bind(port, "127.0.0.1");
    EXPECT_EQ(receive_text(receiver), "queued");

    // Another port: a fresh handle; the old port is free again.
    const std::uint16_t other = free_port();
    receiver.bind(other, "127.0.0.1");
    EXPECT_EQ(receiver.get_local_port(), other);
    EXPECT_EQ(receiver.get_bound_port(), other);
    socket_udp reuse;
    kelo::test::log_capture log;
    // Succeeds only if the receiver's old handle was really closed, as neither socket is set to
    // share its port.
    reuse.bind(port, "127.0.0.1");
    EXPECT_EQ(log.count_containing("bind() Failed"), 0);
}

TEST(socket_udp, a_failed_bind_names_the_place_and_the_error)
{
    const std::uint16_t port = free_port();
    socket_udp first;
    first.bind(port, "127.0.0.1");
    // Begins after the first bind, so the single report expected below must come from the second
    // socket.
    kelo::test::log_capture log;
    socket_udp second;
    second.bind(port, "127.0.0.1");
    const auto texts = log.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "SOCKET_UDP_V3::bind() : bind() Failed.\nIP : 127.0.0.1:" + std::to_string(port) +
                            "\nError: KELO_SOCKET_ERROR_ADDRINUSE");
}

TEST(socket_udp, an_empty_address_sends_nothing_and_says_nothing)
{
    socket_udp sender;
    kelo::test::log_capture log;
    // An empty address is a silent no-op, unlike the malformed ones in the next test, which each
    // leave a report.
    send_to_socket(sender, "lost", 4000, "");
    EXPECT_TRUE(log.take_texts().empty());
}

TEST(socket_udp, an_address_that_does_not_parse_is_logged_and_never_broadcast)
{
    // The guard of the test program fails the test if any of these reaches
    // the network: none falls back to 255.255.255.255 or to this host.
    struct case_ {
        const char* address;
        const char* report;
    };
    // The broadcast address is reported as INADDR_NONE because inet_addr() returns the same value
    // for it as for a failure. "127.1" is refused too, although inet_addr() itself accepts such
    // short forms. "host.invalid" contains a point, so it is not looked up as a name.
    const case_ cases[] = {
        {"host.invalid", "INADDR_NONE"},
        {"1.2.3.999", "INADDR_NONE"},
        {"127.1", "INADDR_NONE"},
        {"255.255.255.255", "INADDR_NONE"},
        {"0.0.0.0", "INADDR_ANY"},
    };
    socket_udp sender;
    for (const auto& c : cases) {
        kelo::test::log_capture log;
        send_to_socket(sender, "text", 4000, c.address);
        const auto texts = log.take_texts();
        ASSERT_EQ(texts.size(), 1u) << c.address;
        EXPECT_EQ(texts[0], std::string("SOCKET_UDP_V3::send() - inet_addr Failed and returned ") + c.report +
                                ".\nIP : " + c.address + ":4000");
    }
}

// An address comes from the user's settings or a peer's message: every
// report that names it quotes it, whatever its bytes.
TEST(socket_udp, a_hostile_address_is_reported_quoted_and_never_asked_of_a_name_server)
{
    // The counter runs on across tests, so only its growth from here is compared.
    const std::size_t kept = names_kept_from_the_name_server();
    socket_udp socket;
    // The report's second line names the address.
    constexpr std::size_t bound = kelo::test::quoted_at_most(kelo::quoted_name_limit) + 200;
    kelo::test::expect_one_clean_log_text_for_each(
        [&](const std::string& hostile) { send_to_socket(socket, "text", 4000, hostile); }, 1, bound);
    kelo::test::expect_one_clean_log_text_for_each([&](const std::string& hostile) { socket.bind(4000, hostile); },
                                                   1, bound);
    // Two for each text: one from send() and one from bind().
    EXPECT_EQ(names_kept_from_the_name_server() - kept, 2 * kelo::test::hostile_texts().size());
}

TEST(socket_udp, a_name_without_a_point_is_looked_up)
{
    const std::uint16_t port = free_port();
    socket_udp receiver;
    receiver.bind(port, "127.0.0.1");
    socket_udp sender;
    send_to_socket(sender, "by name", port, "localhost");
    EXPECT_EQ(receive_text(receiver), "by name");
}

TEST(socket_udp, a_failing_send_is_reported_every_time)
{
    // Port 0 is no destination.
    socket_udp sender;
    kelo::test::log_capture log;
    // The same failure happens twice in a row and must give two reports, so repeats may not be
    // suppressed.
    send_to_socket(sender, "a", 0, "127.0.0.1");
    send_to_socket(sender, "b", 0, "127.0.0.1");
    const auto texts = log.take_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "SOCKET_UDP_V3::send() : sendto() Failed.\nIP :  127.0.0.1:0\nError: KELO_SOCKET_ERROR_INVAL");
}

TEST(socket_udp, a_datagram_larger_than_the_buffer_is_dropped_and_told)
{
    const std::uint16_t port = free_port();
    socket_udp receiver;
    receiver.bind(port, "127.0.0.1");
    socket_udp sender;
    // The oversized datagram goes first, so the second receive also shows that its 17th byte was
    // not left behind to be read as data.
    send_to_socket(sender, std::string(17, 'x'), port, "127.0.0.1");
    send_to_socket(sender, std::string(16, 'y'), port, "127.0.0.1");

    char buffer[16];
    // The return value alone doesn't say why the receive failed; the error read next tells an
    // oversized datagram from other failures.
    EXPECT_EQ(receiver.receive(buffer, sizeof(buffer)), -1);
    EXPECT_EQ(get_last_socket_error(), socket_error::message_size);
    // Exactly the buffer's size fits.
    EXPECT_EQ(receiver.receive(buffer, sizeof(buffer)), 16);
    EXPECT_EQ(std::string(buffer, 16), std::string(16, 'y'));
}

TEST(socket_udp, an_empty_datagram_is_received_as_zero_bytes)
{
    const std::uint16_t port = free_port();
    socket_udp receiver;
    receiver.bind(port, "127.0.0.1");
    socket_udp sender;
    sender.send("", 0, port, "127.0.0.1");
    char buffer[8];
    // Zero is a valid length here, while errors give -1. A receive ended by shutdown() returns 0
    // as well, so callers can't tell the two apart by this value.
    EXPECT_EQ(receiver.receive(buffer, sizeof(buffer)), 0);
}

TEST(socket_udp, shutdown_wakes_a_blocked_receive_at_once)
{
    const std::uint16_t port = free_port();
    socket_udp receiver;
    receiver.bind(port, "127.0.0.1");
    // The task uses receiver by reference. The future is declared after it and its destructor
    // waits for the task, so the socket outlives the receive.
    auto blocked = std::async(std::launch::async, [&] {
        char buffer[8];
        return receiver.receive(buffer, sizeof(buffer));
    });
    // Nothing ensures that the other thread is already inside receive(); a shutdown that comes
    // first must make the later receive return 0 too.
    receiver.shutdown();
    ASSERT_EQ(blocked.wait_for(deadline), std::future_status::ready);
    EXPECT_EQ(blocked.get(), 0);
}

TEST(socket_udp, a_non_blocking_receive_returns_at_once_also_after_a_new_bind)
{
    socket_udp receiver(socket_udp::mode_non_blocking);
    // The mode is set before bind(), which may put a new handle in place, so it has to be carried
    // over. If it were lost, the receive below would block instead of failing with would_block.
    receiver.set_socket_mode(socket_udp::mode_non_blocking);
    receiver.bind(free_port(), "127.0.0.1");
    char buffer[8];
    EXPECT_EQ(receiver.receive(buffer, sizeof(buffer)), -1);
    EXPECT_EQ(get_last_socket_error(), socket_error::would_block);
}

TEST(socket_udp, a_shared_port_takes_a_second_socket)
{
    const std::uint16_t port = free_port();
    socket_udp first;
    // Both sockets ask for sharing, and do so before they bind; without it a second bind to the
    // port fails with ADDRINUSE, as an earlier test shows.
    first.set_socket_shared(true);
    first.bind(port, "127.0.0.1");
    socket_udp second;
    second.set_socket_shared(true);
    kelo::test::log_capture log;
    second.bind(port, "127.0.0.1");
    EXPECT_EQ(log.count_containing("bind() Failed"), 0);
}

TEST(socket_udp, multicast_on_the_loopback_interface_reaches_members_only)
{
    const std::uint16_t port = free_port();
    socket_udp member;
    member.set_socket_shared(true);
    member.bind(port, "");
    ASSERT_EQ(member.join_multicast_group(test_group, "127.0.0.1"), 0);
    loopback_sender sender("127.0.0.2");

    sender.send("to the group", port, test_group);
    EXPECT_EQ(receive_text(member), "to the group");
    EXPECT_EQ(member.get_sender_address(), "127.0.0.2");

    ASSERT_EQ(member.leave_multicast_group(test_group, "127.0.0.1"), 0);
    // Still sent to the group after the member has left. "direct" follows it on the same port, so
    // reading "direct" first shows that this one was not delivered, with no need to wait for
    // silence.
    sender.send("not for me", port, test_group);
    sender.send("direct", port, "127.0.0.1");
    EXPECT_EQ(receive_text(member), "direct");
}

TEST(socket_udp, joining_something_that_is_no_group_is_reported)
{
    socket_udp member;
    member.bind(free_port(), "");
    kelo::test::log_capture log;
    EXPECT_NE(member.join_multicast_group("127.0.0.1", ""), 0);
    EXPECT_EQ(log.count_containing("SOCKET::socket_udp::join_multicast_group() - Failed.\nError : "), 1);
}

// The interface's address comes from the user's settings.
TEST(socket_udp, a_multicast_interface_of_any_bytes_is_reported_quoted)
{
    socket_udp sender;
    // The report's own lines: the address and the error.
    kelo::test::expect_one_clean_log_text_for_each(
        [&](const std::string& hostile) { sender.set_multicast_interface(hostile); }, 2,
        kelo::test::quoted_at_most(kelo::quoted_name_limit) + 200);
}

TEST(socket_udp, the_first_socket_starts_the_count_and_the_last_ends_it)
{
    // The capture surrounds the inner scope, so it sees the first socket's construction and the
    // last one's destruction. The start message appears only if no other socket is alive when the
    // test begins.
    kelo::test::log_capture log;
    {
        socket_udp first;
        socket_udp second;
    }
    const auto texts = log.take_texts();
    // Two sockets but one start and one end: the second socket only raises the count, and the
    // first to be destroyed only lowers it.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "SOCKET::start() - WSAStartup() successful");
    EXPECT_EQ(texts[1], "SOCKET::end() - WSACleanup() successful");
}

}  // namespace
}  // namespace kelo::network::test
