#pragma once

#include "kelo/network/mesh_network.h"
#include "kelo/network/socket_udp.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Helpers of the network tests. Every test stays on 127.0.0.0/8; the send
// guard installed for the whole test program (send_guard_test.cpp) fails any
// send that would leave the host.
namespace kelo::network::test {

using namespace std::chrono_literals;

inline constexpr auto deadline = 10s;
inline constexpr const char* test_group = "239.192.47.1";

// A port no socket of the host uses now. The system picks it, so parallel
// test programs get different ports; a port held by any socket is never
// picked again while it is held.
inline std::uint16_t free_port()
{
    socket_udp probe;
    probe.bind(0, "");
    return probe.get_local_port();
}

// Keeps every datagram a mesh delivers.
class datagram_collector {
public:
    struct entry {
        std::string text;
        datagram_source source;
    };

    explicit datagram_collector(mesh_network& mesh)
        : connection_(mesh.datagram_received.connect(
              [this](const std::uint8_t* data, std::int64_t size, const datagram_source& source) {
                  std::lock_guard<std::mutex> lock(mutex_);
                  entries_.push_back({std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)),
                                      source});
                  changed_.notify_all();
              }))
    {
    }

    bool wait_for_count(std::size_t count, std::chrono::milliseconds limit = deadline)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return entries_.size() >= count; });
    }

    bool wait_for_text(const std::string& text, std::chrono::milliseconds limit = deadline)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (const auto& e : entries_)
                if (e.text == text)
                    return true;
            return false;
        });
    }

    std::vector<entry> entries()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }

    std::vector<std::string> texts()
    {
        std::vector<std::string> result;
        for (const auto& e : entries())
            result.push_back(e.text);
        return result;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<entry> entries_;
    // Last: disconnected before what the listener uses goes.
    connection_ptr connection_;
};

// A plain socket that sends from one loopback address, as a host of the
// table would or a stranger might.
class loopback_sender {
public:
    explicit loopback_sender(const std::string& address)
    {
        socket_.bind(0, address);
        socket_.set_multicast_interface(address);
        socket_.set_multicast_ttl(0);
    }

    void send(const std::string& text, std::uint16_t port, const std::string& address)
    {
        socket_.send(text.data(), static_cast<std::int32_t>(text.size()), port, address);
    }

private:
    socket_udp socket_;
};

}  // namespace kelo::network::test
