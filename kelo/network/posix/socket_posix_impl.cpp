#include "kelo/network/socket.h"

#include "kelo/date_time.h"
#include "kelo/log_manager.h"
#include "kelo/network/posix/socket_posix.h"
#include "kelo/network/socket_error.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelo::network {

namespace {

std::int32_t user_count = 0;

std::recursive_mutex& user_count_mutex()
{
    // Never destroyed: sockets that live in static objects still find it.
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

void log_socket_module(const std::string& text, log_level level)
{
    if (log_manager* manager = log_manager::instance())
        manager->log(text, level, "network.socket", date_time::now(), std::string());
}

}  // namespace

// The process-wide lock is never held together with a socket's own: errors
// are kept per thread, so naming them needs no lock.
socket::socket(std::uint32_t type) : type_(type)
{
    start();
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    create_handle();
}

socket::~socket()
{
    close();
    end();
}

void socket::create_handle()
{
    // No SO_BROADCAST: a mistyped address must never reach a whole network.
    if (type_ == type_udp)
        handle_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (handle_ == invalid_handle)
        return;
#ifdef IP_MULTICAST_ALL
    // Receive only the groups this socket joined, not those of every socket
    // of the host on the same port.
    const int all = 0;
    ::setsockopt(handle_, IPPROTO_IP, IP_MULTICAST_ALL, &all, sizeof(all));
#endif
}

void socket::start()
{
    std::lock_guard<std::recursive_mutex> global(user_count_mutex());
    // BSD sockets need no start-up; the count and its reports stay.
    if (user_count == 0)
        log_socket_module("SOCKET::start() - WSAStartup() successful", log_level::info);
    ++user_count;
}

void socket::end()
{
    std::lock_guard<std::recursive_mutex> global(user_count_mutex());
    if (--user_count == 0)
        log_socket_module("SOCKET::end() - WSACleanup() successful", log_level::info);
}

void socket::close()
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    if (handle_ == invalid_handle) {
        peer_address_.clear();
        return;
    }
    // The descriptor is released even when close() reports an error: trying
    // again could close a descriptor that another thread has been given.
    const handle_type handle = handle_;
    handle_ = invalid_handle;
    peer_address_.clear();
    if (::close(handle) != 0) {
        posix::report_failure(*this, "SOCKET::close() - closesocket() Failed.\nError : ");
    }
}

void socket::shutdown()
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    if (handle_ != invalid_handle)
        // Not connected: the call reports ENOTCONN, and still wakes the receiver.
        ::shutdown(handle_, SHUT_RDWR);
}

void socket::reset()
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    close();
    create_handle();
}

bool socket::is_open() const
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    return handle_ != invalid_handle;
}

void socket::set_send_buffer_size(std::int32_t size)
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    if (::setsockopt(handle_, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0) {
        posix::report_failure(
            *this, "SOCKET::set_send_buffer_size() - setsockopt() Failed.\nIP : " + peer_address_ + "\nError : ");
    }
}

void socket::set_receive_buffer_size(std::int32_t size)
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    if (::setsockopt(handle_, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0) {
        posix::report_failure(*this, "SOCKET::set_receive_buffer_size() - setsockopt() Failed.\nError : ");
        return;
    }
    const std::int32_t granted = get_receive_buffer_size();
    if (granted < size)
        log_error("SOCKET::set_receive_buffer_size() - asked for " + std::to_string(size) +
                      " bytes, the system granted " + std::to_string(granted) +
                      " (raise net.core.rmem_max for more): bursts beyond it are dropped.",
                  log_level::warning);
}

std::int32_t socket::get_receive_buffer_size() const
{
    std::lock_guard<std::recursive_mutex> lock(socket_mutex_);
    int value = 0;
    socklen_t length = sizeof(value);
    if (::getsockopt(handle_, SOL_SOCKET, SO_RCVBUF, &value, &length) != 0)
        return 0;
    // Linux reports twice the request: the other half is its own bookkeeping.
    return value / 2;
}

std::string socket::error_to_string(std::int32_t code)
{
    return socket_error_name(code);
}

std::string socket::get_last_error_string()
{
    return error_to_string(get_last_socket_error());
}

}  // namespace kelo::network
