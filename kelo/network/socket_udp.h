#pragma once

#include "kelo/network/socket.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelo::network {

// A UDP socket: bind, send, blocking receive, multicast membership.
//
// Addresses are dotted quads or host names without a ".", which are looked
// up. An address that does not parse is an error that is logged; nothing is
// sent or bound for it, and no socket may send to a broadcast address.
class socket_udp : public socket {
public:
    static constexpr std::int32_t mode_blocking = 0;
    static constexpr std::int32_t mode_non_blocking = 1;

    // The mode is stored, and applied by set_socket_mode().
    explicit socket_udp(std::int32_t mode = mode_blocking);

    std::string get_type_name() const override { return "network.socket.udp"; }
    // A fresh handle: the shared flag and a non-blocking mode are applied
    // again, every other option is lost; not bound.
    void reset() override;

    // Binds to the port on the address (empty: every interface), on a fresh
    // handle; nothing happens when already bound there. Port 0 lets the
    // system choose (get_local_port()).
    void bind(std::uint16_t port, const std::string& address);

    // One datagram. Nothing is sent for an empty address. A send that would
    // block is dropped silently; unreachable networks and hosts are reported
    // at most once per 10 s, other failures each time.
    void send(const void* data, std::int32_t length, std::uint16_t port, std::string address);

    // Blocks until a datagram arrives and returns its size; records where it
    // came from. Returns -1 on failure, with the thread's last socket error:
    // socket_error::message_size for a datagram larger than the buffer (it is
    // dropped), socket_error::interrupted when a signal broke the wait. After
    // shutdown() it returns 0, as it does for an empty datagram.
    std::int64_t receive(void* buffer, std::size_t size);

    // Source of the last datagram received.
    std::string get_sender_address() const;
    std::uint32_t get_sender_ipv4() const;
    std::uint16_t get_sender_port() const;

    // The interface is an address of this host (empty: the system's choice).
    // 0 on success.
    std::int32_t join_multicast_group(const std::string& group, const std::string& interface);
    std::int32_t leave_multicast_group(const std::string& group, const std::string& interface);
    // The interface multicast datagrams leave through, and how many routers
    // they may cross (0: they stay on this host). Both apply to sending.
    void set_multicast_interface(const std::string& interface);
    void set_multicast_ttl(std::int32_t ttl);

    void set_socket_mode(std::int32_t mode);
    std::int32_t get_socket_mode() const;
    // Lets several sockets bind the same port (address reuse).
    void set_socket_shared(bool shared);

    std::int32_t get_bound_port() const;
    const std::string& get_bound_address() const { return bound_address_; }
    // The port the handle is bound to, as the system reports it (0 when not bound).
    std::uint16_t get_local_port() const;

private:
    // The address text as a number: a dotted quad, or a name without "."
    // looked up. Logs with the operation's texts and returns false when it
    // does not parse or names no host; 0.0.0.0 is logged too, and refused
    // unless allow_any.
    bool to_ipv4(const std::string& address, std::uint16_t port, const char* operation, bool allow_any,
                 std::uint32_t& out);

    std::int32_t change_membership(bool join, const std::string& group, const std::string& interface);

    std::int32_t mode_ = mode_blocking;
    std::uint32_t sender_address_ = 0;
    std::uint16_t sender_port_ = 0;
    std::int32_t bound_port_ = -1;
    bool shared_ = false;
    std::string bound_address_;
    std::uint32_t multicast_interface_ = 0;
    // The system's own default.
    std::int32_t multicast_ttl_ = 1;
};

}  // namespace kelo::network
