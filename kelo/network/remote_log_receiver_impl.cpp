/*
 * Turns UDP datagrams into entries of a log manager. A mesh receives on the given port and raises
 * datagram_received; the handler connected in the constructor rebuilds the text, parses it with
 * read_log_message and logs it under the sender's address. start_remote_logging builds the
 * receiver, starts it and hands its ownership to the manager.
 */
#include "kelo/network/remote_log_receiver.h"

#include "kelo/log_manager.h"
#include "kelo/log_message_reader.h"
#include "kelo/outside_text.h"

#include <memory>
#include <string>
#include <system_error>

namespace kelo::network {

remote_log_receiver::remote_log_receiver(log_manager& manager, std::uint16_t port)
    : manager_(manager), mesh_(port),
      connection_(mesh_.datagram_received.connect(
          [this](const std::uint8_t* data, std::int64_t size, const datagram_source& source) {
              receive(data, size, source);
          }))
{
}

remote_log_receiver::~remote_log_receiver()
{
    // The handler captures this object, so receiving is stopped before the members are destroyed.
    stop();
}

void remote_log_receiver::start()
{
    mesh_.start();
}

void remote_log_receiver::stop()
{
    mesh_.stop();
}

void remote_log_receiver::receive(const std::uint8_t* data, std::int64_t size, const datagram_source& source)
{
    // This check must precede the cast below: -1 as a size_t would be a huge length.
    if (size <= 0)
        return;
    const std::string text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    manager_.log_remote(read_log_message(text), source.address);
}

bool start_remote_logging(log_manager& manager, std::uint16_t port)
{
    auto receiver = std::make_unique<remote_log_receiver>(manager, port);
    try {
        // Started before it is attached, so a receiver that throws here is destroyed and the
        // manager never gets it.
        receiver->start();
    } catch (const std::system_error& e) {
        ERROR.module("network") << "remote log messages: cannot start the receiver on port " << port << ": "
                                << exception_text(e);
        return false;
    }
    return manager.attach_receiver(std::move(receiver));
}

}  // namespace kelo::network
