/*
 * Sends and receives IPv4 datagrams over one BSD socket and remembers the settings that go with
 * it. A bind to a new endpoint goes through reset, which opens a fresh descriptor and applies the
 * shared and non-blocking settings again; multicast memberships, interface and TTL are not carried
 * over, so they have to be set after bind. send converts the address, asks the send guard and then
 * hands the datagram to the system. receive waits without the lock and then stores the sender for
 * the getters.
 */
#include "kelo/network/socket_udp.h"

#include "kelo/outside_text.h"
#include "kelo/network/address_resolver.h"
#include "kelo/network/ipv4_address.h"
#include "kelo/network/posix/socket_posix.h"
#include "kelo/network/send_guard.h"
#include "kelo/network/socket_error.h"
#include "kelo/rate_limiter.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace kelo::network {

namespace {

// Takes host order and stores network order, as the socket calls expect: port 47624 (0xBA08) is
// laid out as the bytes BA 08.
sockaddr_in make_address(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = htonl(address);
    return result;
}

// "10.0.0.1:47624" as a report gives it: the address is outside text, from
// a settings file or typed by the user.
std::string endpoint_text(const std::string& address, std::uint16_t port)
{
    return outside_text(address).quoted() + ":" + std::to_string(port);
}

// Shared by every sender thread of the process: one report per 10 s.
std::mutex unreachable_mutex;
rate_limiter unreachable_limiter(10000);

}  // namespace

socket_udp::socket_udp(std::int32_t mode) : socket(type_udp), mode_(mode) {}

void socket_udp::reset()
{
    // The lock is recursive, so the base class's reset and the setters called below can take it
    // again.
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    socket::reset();
    // A new descriptor starts with no chosen interface and a TTL of 1. These copies must say the
    // same, because send passes them to the send guard.
    multicast_interface_ = 0;
    multicast_ttl_ = 1;
    if (shared_)
        set_socket_shared(true);
    // A socket meant not to block must not start blocking behind its owner's back.
    if (mode_ == mode_non_blocking)
        set_socket_mode(mode_);
    // No port equals -1, so the next bind cannot mistake the new descriptor for one already bound.
    bound_port_ = -1;
    bound_address_.clear();
}

bool socket_udp::to_ipv4(const std::string& address, std::uint16_t port, const char* operation, bool allow_any,
                         std::uint32_t& out)
{
    const auto parsed = resolve_ipv4(address);
    if (!parsed || *parsed == ipv4_limited_broadcast) {
        log_error(std::string("SOCKET_UDP_V3::") + operation +
                      "() - inet_addr Failed and returned INADDR_NONE.\nIP : " + endpoint_text(address, port),
                  log_level::error);
        return false;
    }
    if (*parsed == ipv4_any) {
        log_error(std::string("SOCKET_UDP_V3::") + operation +
                      "() - inet_addr Failed and returned INADDR_ANY.\nIP : " + endpoint_text(address, port),
                  log_level::error);
        // Every interface is what an empty address asks for too; as a
        // destination it would mean this host under another name.
        if (!allow_any)
            return false;
    }
    out = *parsed;
    return true;
}

void socket_udp::bind(std::uint16_t port, const std::string& address)
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    std::uint32_t ip = ipv4_any;
    if (!address.empty() && !to_ipv4(address, port, "bind", true, ip))
        return;
    if (static_cast<std::int32_t>(port) == bound_port_ && address == bound_address_)
        return;
    // A bound socket cannot be bound a second time, so a new endpoint needs a new descriptor. The
    // two fields are set after this call because reset clears them.
    reset();
    bound_port_ = port;
    bound_address_ = address;
    const sockaddr_in target = make_address(ip, port);
    if (::bind(handle_, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
        posix::report_failure(
            *this, "SOCKET_UDP_V3::bind() : bind() Failed.\nIP : " + endpoint_text(address, port) + "\nError: ");
    }
}

void socket_udp::send(const void* data, std::int32_t length, std::uint16_t port, std::string address)
{
    if (address.empty())
        return;
    // Converted before the lock is taken, so that resolving an address does not hold up other
    // threads using the socket.
    std::uint32_t ip = 0;
    if (!to_ipv4(address, port, "send", false, ip))
        return;

    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    // Asked under the same lock as sendto, so the interface and TTL it judges are the ones the
    // datagram leaves with.
    if (!send_guard_allows(ip, multicast_interface_, multicast_ttl_))
        return;
    const sockaddr_in target = make_address(ip, port);
    // A negative length sends an empty datagram; cast directly, -1 would become the largest
    // size_t.
    const ssize_t sent = ::sendto(handle_, data, length < 0 ? 0 : static_cast<std::size_t>(length), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    if (sent >= 0)
        return;

    // Must come before the text is built, as get_last_error_string reads back the code stored
    // here.
    const std::int32_t code = posix::record_last_error();
    // A full send buffer on a non-blocking socket drops this datagram without a report; the code
    // stays readable as the last socket error.
    if (code == socket_error::would_block)
        return;
    const std::string text = "SOCKET_UDP_V3::send() : sendto() Failed.\nIP :  " + endpoint_text(address, port) +
                             "\nError: " + get_last_error_string();
    if (code == socket_error::network_unreachable || code == socket_error::host_unreachable) {
        // The limiter is shared between sockets, so the lock of this one does not protect it.
        std::lock_guard<std::mutex> limit(unreachable_mutex);
        log_rate_limited(unreachable_limiter, log_level::error, text);
        return;
    }
    log_error(text, log_level::error);
}

// Returns the size of the datagram, which may be 0, or -1 with the reason left as the thread's
// last socket error.
std::int64_t socket_udp::receive(void* buffer, std::size_t size)
{
    handle_type handle = invalid_handle;
    {
        std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
        handle = handle_;
    }
    sockaddr_in source{};
    socklen_t source_length = sizeof(source);
    // Unlocked while it waits, so other threads may send or shut it down.
    // MSG_TRUNC makes a larger datagram tell its real size instead of
    // arriving cut to the buffer.
    const ssize_t received =
        ::recvfrom(handle, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&source), &source_length);
    if (received < 0) {
        posix::record_last_error();
        return -1;
    }
    {
        // Stored before the size check, so the sender of a datagram that proves too large can
        // still be asked for.
        std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
        sender_address_ = ntohl(source.sin_addr.s_addr);
        sender_port_ = ntohs(source.sin_port);
    }
    // With a buffer of 1500 bytes, a datagram of 2000 gives received = 2000 and is reported as
    // message_size, the way Winsock does it.
    if (static_cast<std::size_t>(received) > size) {
        set_last_socket_error(socket_error::message_size);
        return -1;
    }
    return received;
}

std::string socket_udp::get_sender_address() const
{
    return ipv4_to_string(get_sender_ipv4());
}

// Address and port are read under separate locks, so they describe the same datagram only if no
// other receive finishes in between.
std::uint32_t socket_udp::get_sender_ipv4() const
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    return sender_address_;
}

std::uint16_t socket_udp::get_sender_port() const
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    return sender_port_;
}

namespace {

// Fills the request in network order, or returns false when the group is not a multicast address
// or the interface does not parse. An empty interface leaves the choice to the system.
bool make_membership(const std::string& group, const std::string& interface, ip_mreq& request)
{
    const auto group_ip = parse_ipv4(group);
    const auto interface_ip = interface.empty() ? std::optional<std::uint32_t>(ipv4_any) : parse_ipv4(interface);
    if (!group_ip || !is_multicast(*group_ip) || !interface_ip)
        return false;
    request.imr_multiaddr.s_addr = htonl(*group_ip);
    request.imr_interface.s_addr = htonl(*interface_ip);
    return true;
}

}  // namespace

// A membership belongs to the descriptor: after reset or close the group has to be joined again.
std::int32_t socket_udp::change_membership(bool join, const std::string& group, const std::string& interface)
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    ip_mreq request{};
    int result = -1;
    // When the request cannot be built no system call runs, so errno is set by hand for
    // report_failure to read.
    if (make_membership(group, interface, request))
        result = ::setsockopt(handle_, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &request,
                              sizeof(request));
    else
        errno = EINVAL;
    if (result < 0)
        posix::report_failure(*this, std::string("SOCKET::socket_udp::") +
                                         (join ? "join_multicast_group" : "leave_multicast_group") +
                                         "() - Failed.\nError : ");
    return result;
}

std::int32_t socket_udp::join_multicast_group(const std::string& group, const std::string& interface)
{
    return change_membership(true, group, interface);
}

std::int32_t socket_udp::leave_multicast_group(const std::string& group, const std::string& interface)
{
    return change_membership(false, group, interface);
}

void socket_udp::set_multicast_interface(const std::string& interface)
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    const auto address = interface.empty() ? std::optional<std::uint32_t>(ipv4_any) : parse_ipv4(interface);
    in_addr value{};
    int result = -1;
    if (address) {
        value.s_addr = htonl(*address);
        result = ::setsockopt(handle_, IPPROTO_IP, IP_MULTICAST_IF, &value, sizeof(value));
    } else {
        errno = EINVAL;
    }
    // Remembered only once the system has accepted it, so the send guard sees the interface in
    // use. A result of 0 also implies that address holds a value.
    if (result == 0) {
        multicast_interface_ = *address;
        return;
    }
    posix::report_failure(*this, "SOCKET::socket_udp::set_multicast_interface() - setsockopt() Failed.\nIP : " +
                                     outside_text(interface).quoted() + "\nError : ");
}

void socket_udp::set_multicast_ttl(std::int32_t ttl)
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    const int value = ttl;
    if (::setsockopt(handle_, IPPROTO_IP, IP_MULTICAST_TTL, &value, sizeof(value)) == 0) {
        multicast_ttl_ = ttl;
        return;
    }
    posix::report_failure(*this, "SOCKET::socket_udp::set_multicast_ttl() - setsockopt() Failed.\nError : ");
}

void socket_udp::set_socket_mode(std::int32_t mode)
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    // Kept here because reset reads it to make the next descriptor non-blocking too.
    mode_ = mode;
    int value = mode == mode_non_blocking ? 1 : 0;
    if (::ioctl(handle_, FIONBIO, &value) != 0) {
        posix::report_failure(*this, "SOCKET::socket_udp::set_socket_mode() - ioctlsocket() Failed.\nError: ");
    }
}

std::int32_t socket_udp::get_socket_mode() const
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    return mode_;
}

void socket_udp::set_socket_shared(bool shared)
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    // SO_REUSEADDR matters at the moment of binding, so set this before bind, whose reset carries
    // it over to the new descriptor.
    shared_ = shared;
    const int value = shared ? 1 : 0;
    if (::setsockopt(handle_, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value)) != 0) {
        posix::report_failure(*this, "SOCKET::socket_udp::set_socket_shared() - setsockopt() Failed, Error: ");
    }
}

std::int32_t socket_udp::get_bound_port() const
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    return bound_port_;
}

// Asks the system, so after a bind to port 0 it gives the port really assigned, while
// get_bound_port still says 0. A failed query gives 0.
std::uint16_t socket_udp::get_local_port() const
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (::getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

}  // namespace kelo::network
