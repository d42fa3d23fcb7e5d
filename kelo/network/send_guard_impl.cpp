/*
 * Decides whether a datagram may be sent, from a process-wide handler and an atomic flag that
 * mirrors whether one is installed. Without a handler a send costs one atomic load and no lock.
 * With one, the destination is checked first and the mutex is taken only to report a refusal.
 */
#include "kelo/network/send_guard.h"

#include "kelo/network/ipv4_address.h"

#include <atomic>
#include <mutex>

namespace kelo::network {

namespace {

std::mutex guard_mutex;
send_refusal_handler guard_handler;
std::atomic<bool> guard_active{false};

}  // namespace

void set_send_guard(send_refusal_handler handler)
{
    std::lock_guard<std::mutex> lock(guard_mutex);
    // The flag may turn true before the handler is stored: a refused send then waits for this lock
    // and finds the handler.
    guard_active.store(static_cast<bool>(handler), std::memory_order_release);
    guard_handler = std::move(handler);
}

bool is_send_guard_active()
{
    return guard_active.load(std::memory_order_acquire);
}

bool send_guard_allows(std::uint32_t destination, std::uint32_t multicast_interface, std::int32_t multicast_ttl)
{
    if (!is_send_guard_active())
        return true;
    std::string reason;
    if (is_multicast(destination)) {
        if (!is_loopback(multicast_interface) || multicast_ttl != 0)
            reason = "multicast send to " + ipv4_to_string(destination) + " through interface " +
                     ipv4_to_string(multicast_interface) + " with TTL " + std::to_string(multicast_ttl) +
                     " could leave the host";
    } else if (!is_loopback(destination)) {
        reason = "send to " + ipv4_to_string(destination) + " is outside 127.0.0.0/8";
    }
    if (reason.empty())
        return true;
    // The handler runs under this lock, so it must not call set_send_guard.
    std::lock_guard<std::mutex> lock(guard_mutex);
    // The handler may have been lifted since the flag was read; the send is refused all the same.
    if (guard_handler)
        guard_handler(reason);
    return false;
}

}  // namespace kelo::network
