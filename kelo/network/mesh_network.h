#pragma once

#include "kelo/network/server_info.h"
#include "kelo/network/socket_udp.h"
#include "kelo/rate_limiter.h"
#include "kelo/signal.h"
#include "kelo/threading/message_queue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelo::network {

// A small message bus between named hosts over UDP: every queued text
// leaves as one datagram, once to a multicast group (multicast mode, when a
// group is set) or to each enabled destination of the local host (unicast
// mode). Datagrams arrive on one port and each accepted one reaches the
// listeners of datagram_received. A sender thread drains the queue; a
// receiver thread receives.
//
// Acceptance: a mesh with a host table accepts, in both modes, only
// datagrams whose source address belongs to a known, enabled host other than
// the local one that lists the local host among its destinations. A mesh
// without a host table (one that only receives) accepts any source.
//
// Lock order: the lifecycle lock (start, stop and the setters that restart),
// then the target lock or the group lock, then the main lock, then a
// socket's own lock. No signal is emitted under the lifecycle
// or the main lock. Listeners must not start or stop their own mesh.
class mesh_network {
public:
    // Used for buffer sizes of 0.
    static constexpr std::uint64_t default_buffer_size = 32768;
    static constexpr std::int32_t default_multicast_ttl = 1;

    // The datagram's bytes, their count and where they came from. The bytes
    // live in the receiver's buffer until the call returns: listeners copy
    // what they keep. Called on the receiver thread.
    using datagram_signal = signal<const std::uint8_t*, std::int64_t, const datagram_source&>;

    explicit mesh_network(std::uint16_t port);
    virtual ~mesh_network();
    mesh_network(const mesh_network&) = delete;
    mesh_network& operator=(const mesh_network&) = delete;

    // After the host table was replaced or loaded.
    signal<> servers_changed;
    datagram_signal datagram_received;
    // After destinations changed: the sender collects its targets again and
    // the receiver decides its group membership again.
    signal<> targets_changed;

    // Starts the sockets and both threads; nothing happens when running.
    // A thread that cannot be created throws std::system_error.
    void start();
    // Stops both threads, closes the sockets and drops queued texts; returns
    // whether the mesh was running. Wakes a blocked receive at once.
    bool stop();
    bool is_running() const { return running_.load(std::memory_order_acquire); }

    // Queues a copy of the bytes as one datagram when the mesh runs and has
    // a target; otherwise, and for no bytes, does nothing. Never blocks.
    void send(const void* data, std::size_t length);
    // Whether the last collection of targets found one; kept while stopped.
    bool is_sending() const { return sending_.load(std::memory_order_acquire); }

    // Replaces the host table; each host keeps the destinations it had.
    // Names without "." in addresses are looked up here, before any lock.
    void set_servers(const std::string& local_name, const std::vector<server_info>& servers);
    // Adds or removes a destination of a known host, then emits
    // targets_changed; an unknown host is ignored.
    void set_destination_enabled(const std::string& server_name, const std::string& destination, bool enabled);
    // Both restart a running mesh. A group must lie in 224.0.0.0/4 (empty:
    // unicast mode); any other address is refused with a warning.
    void set_port(std::uint16_t port);
    void set_multicast_ip(const std::string& address);
    // The largest datagram received, and the system's buffers of both
    // sockets unless set_socket_buffer_size says otherwise; next start.
    void set_buffer_size(std::uint64_t size);
    // The system's receive and send buffers (0: the buffer size); a burst of
    // datagrams the receiver cannot take at once must fit in it. Next start.
    void set_socket_buffer_size(std::uint64_t size);
    // How many routers multicast datagrams may cross (0: this host only). Next start.
    void set_multicast_ttl(std::int32_t ttl);

    // The "mesh_network" block of the tag stream: each host's destinations,
    // the port and the group. Load restarts a running mesh, then emits
    // servers_changed and targets_changed.
    void load(std::istream& in);
    void save(std::ostream& out) const;

    std::string get_server_name() const;
    std::string get_multicast_ip() const;
    std::uint16_t get_port() const { return port_.load(std::memory_order_acquire); }
    std::uint64_t get_buffer_size() const { return buffer_size_.load(std::memory_order_acquire); }
    std::int32_t get_multicast_ttl() const { return multicast_ttl_.load(std::memory_order_acquire); }
    // Every host name of the table, in name order.
    std::vector<std::string> get_server_names() const;
    // True for a name that is not in the table.
    bool is_disabled(const std::string& name) const;
    bool has_destination(const std::string& name, const std::string& destination) const;
    // The address as given to set_servers; empty for an unknown name.
    std::string get_address(const std::string& name) const;
    // The host whose address this is (dotted quad); empty when none.
    std::string get_name_by_address(const std::string& address) const;

private:
    // What one run of the threads works with, fixed at start.
    struct run_config {
        std::uint16_t port = 0;
        std::string group;
        std::string local_address;
        std::uint64_t buffer_size = default_buffer_size;
        std::uint64_t socket_buffer_size = default_buffer_size;
        std::int32_t multicast_ttl = default_multicast_ttl;
    };

    void start_locked();
    bool stop_locked();
    void sender_loop(run_config config);
    void receiver_loop(run_config config);
    // Both run at start and on the thread that emits targets_changed.
    void collect_targets();
    void decide_group();
    // Under the main lock: whether a datagram from the source is delivered,
    // and the name of its host.
    bool accept_source(std::uint32_t source, outside_text& host_name) const;

    std::mutex lifecycle_mutex_;
    mutable std::recursive_mutex main_mutex_;
    std::atomic<bool> running_{false};
    // The current run's settings; written only while stopped.
    run_config config_;

    std::thread sender_;
    std::unique_ptr<socket_udp> sender_socket_;
    std::atomic<bool> stop_sender_{false};
    std::atomic<bool> sending_{false};
    threading::message_queue<std::string> outgoing_;
    std::recursive_mutex target_mutex_;
    // Addresses of the enabled destinations of the local host.
    std::vector<std::string> targets_;
    connection_ptr targets_connection_;

    std::thread receiver_;
    std::unique_ptr<socket_udp> receiver_socket_;
    std::atomic<bool> stop_receiver_{false};
    std::recursive_mutex group_mutex_;
    bool joined_ = false;
    // Used by the receiver thread only: each mesh tells of its own drops.
    rate_limiter too_big_limiter_{5000};
    connection_ptr group_connection_;

    std::atomic<std::uint16_t> port_{0};
    std::string multicast_address_;
    std::string local_server_name_;
    std::map<std::string, server> servers_;
    // Dotted quad of each host's address to its name, rebuilt by set_servers.
    std::map<std::string, std::string> addresses_;
    std::atomic<std::uint64_t> buffer_size_{0};
    std::atomic<std::uint64_t> socket_buffer_size_{0};
    std::atomic<std::int32_t> multicast_ttl_{default_multicast_ttl};
};

}  // namespace kelo::network
