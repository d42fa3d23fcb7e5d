#include "kelo/network/mesh_network.h"

#include "kelo/log_stream.h"
#include "kelo/network/ipv4_address.h"
#include "kelo/outside_text.h"
#include "kelo/string_utils.h"
#include "kelo/xml_tag_reader.h"
#include "kelo/xml_tag_writer.h"

#include <istream>
#include <optional>
#include <ostream>

namespace kelo::network {

namespace {

// A port as the block holds it: a decimal number from 1 to 65535, blanks
// around it allowed.
std::optional<std::uint16_t> parse_port(const std::string& text)
{
    const auto value = string_utils::parse_number<long>(text);
    if (!value || *value < 1 || *value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

}  // namespace

void mesh_network::save(std::ostream& out) const
{
    std::lock_guard<std::recursive_mutex> lock(main_mutex_);
    xml_tag_writer writer(out);
    writer.open_block("mesh_network");
    for (const auto& [name, entry] : servers_) {
        // The name the table knows the host by: a host that only loading
        // created has no name of its own yet, and must load back as itself.
        writer.open_block("server").write_tag("name", name);
        for (const auto& destination : entry.destinations)
            writer.write_tag("destinations", destination);
        writer.close_block("server");
    }
    writer.write_tag("port", get_port());
    writer.write_tag("multicast_ip", multicast_address_);
    writer.close_block("mesh_network");
}

void mesh_network::load(std::istream& in)
{
    {
        std::lock_guard<std::mutex> lifecycle(lifecycle_mutex_);
        const bool was_running = stop_locked();
        {
            std::lock_guard<std::recursive_mutex> lock(main_mutex_);
            std::optional<std::string> port_text;
            std::optional<std::string> group;
            xml_tag_reader reader(in);
            reader.try_read("mesh_network", [&] {
                reader.bind_handler("server", [&] {
                    std::string name;
                    std::set<std::string> destinations;
                    std::string destination;
                    xml_tag_reader inner(reader.get_stream());
                    inner.bind("name", name).bind_handler("destinations", [&] {
                        inner.get_value(destination);
                        destinations.insert(destination);
                    });
                    inner.parse();
                    inner.end();
                    // A host the table does not know yet stays disabled and
                    // without an address until set_servers describes it.
                    servers_[name].destinations = std::move(destinations);
                });
                // Read as text: one bad value must not end the reading of the block.
                reader.bind_handler("port", [&] { reader.get_value(port_text.emplace()); });
                reader.bind_handler("multicast_ip", [&] { reader.get_value(group.emplace()); });
            });

            if (port_text) {
                if (const auto port = parse_port(*port_text))
                    port_.store(*port, std::memory_order_release);
                else
                    WARNING << "mesh_network::load() - port \"" << outside_text(*port_text)
                            << "\" is not a port from 1 to 65535; the port stays " << get_port() << ".";
            }
            if (group) {
                const auto address = parse_ipv4(*group);
                if (group->empty() || (address && is_multicast(*address)))
                    multicast_address_ = *group;
                else
                    WARNING << "mesh_network::load() - \"" << outside_text(*group)
                            << "\" is no multicast group (224.0.0.0 to 239.255.255.255); the group stays "
                            << multicast_address_ << ".";
            }
        }
        if (was_running)
            start_locked();
    }
    servers_changed();
    targets_changed();
}

}  // namespace kelo::network
