#pragma once

#include "kelo/log_receiver.h"
#include "kelo/network/mesh_network.h"
#include "kelo/signal.h"

#include <cstdint>

namespace kelo {
class log_manager;
}

namespace kelo::network {

// The log manager's own mesh network: it receives the log messages other
// hosts send, one per datagram as the tag-stream text of
// kelo/log_message_reader.h, and hands each to the log manager with the
// address it really came from. It has no host table, so it accepts any
// source, and it sends nothing.
class remote_log_receiver : public log_receiver {
public:
    static constexpr std::uint16_t default_port = 55507;

    // The manager must outlive the receiver (it owns it once attached).
    remote_log_receiver(log_manager& manager, std::uint16_t port);
    ~remote_log_receiver() override;

    // Starts the mesh; throws std::system_error when a thread cannot be made.
    void start();
    void stop() override;

    mesh_network& get_mesh() { return mesh_; }

private:
    void receive(const std::uint8_t* data, std::int64_t size, const datagram_source& source);

    log_manager& manager_;
    mesh_network mesh_;
    // Last: disconnected before the mesh goes.
    connection_ptr connection_;
};

// Gives the manager a started receiver on the port. The program calls it at
// start with the default port; tests with a free one. False, logged, when
// the receiver cannot start or the manager has been stopped.
bool start_remote_logging(log_manager& manager, std::uint16_t port = remote_log_receiver::default_port);

}  // namespace kelo::network
