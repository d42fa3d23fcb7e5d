#pragma once

#include "kelo/network/lockable.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace kelo::network {

// An IPv4 socket with its own lock. No operation throws: every failure of a
// system call is logged with the name of its error (socket_error.h) and the
// object stays usable. Each operation holds the socket's lock, so one thread
// may block in a receive while others send, change options or shut it down.
class socket : public lockable {
public:
    using handle_type = int;
    static constexpr handle_type invalid_handle = -1;
    // The only type this system creates.
    static constexpr std::uint32_t type_udp = 1;

    explicit socket(std::uint32_t type);
    ~socket() override;

    std::string get_type_name() const override { return "network.socket"; }
    // Closes the handle and creates a fresh one as the constructor does.
    virtual void reset();

    // The process-wide count of socket users; the first start and the last
    // end are logged.
    static void start();
    static void end();

    void close();
    // Ends a receive blocked on another thread, at once, and every later one:
    // they return 0.
    void shutdown();

    void set_send_buffer_size(std::int32_t size);
    // Asks the system for a receive buffer of that many bytes; a WARNING says
    // when it grants less (its limit, net.core.rmem_max on Linux).
    void set_receive_buffer_size(std::int32_t size);
    // What the system grants, in the bytes of the request (0 when unknown).
    std::int32_t get_receive_buffer_size() const;

    bool is_open() const;

    static std::string error_to_string(std::int32_t code);
    // error_to_string of the calling thread's last socket error.
    static std::string get_last_error_string();

protected:
    // Creates the handle for the type; the caller holds socket_mutex_.
    void create_handle();

    mutable std::recursive_mutex socket_mutex_;
    handle_type handle_ = invalid_handle;
    std::string peer_address_;
    std::uint32_t type_ = type_udp;
};

}  // namespace kelo::network
