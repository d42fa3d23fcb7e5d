/*
 * Holds the logic behind the network settings dialog, free of widgets. Server rows are made from
 * the mesh network's host names, and each row's string id later comes back through the toggle
 * handling, where it is split into host and destination again. Typed values are checked before
 * they reach the mesh network, and the answer carries the text to display. Saving takes the view
 * lock, while loading takes none here.
 */
#include "kelo/monitoring/view/network_dialog_model.h"

#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/profiler_network_settings.h"
#include "kelo/monitoring/view/network_settings_checks.h"
#include "kelo/network/mesh_network.h"
#include "kelo/string_utils.h"

#include <algorithm>

namespace kelo::monitoring {

std::vector<server_row> make_server_rows(const network::mesh_network& mesh)
{
    const std::string local = mesh.get_server_name();
    std::vector<server_row> rows;
    for (const std::string& name : mesh.get_server_names()) {
        server_row row;
        const bool is_local = name == local;
        row.label = is_local ? local_server_prefix + name : name;
        // Must keep the host first and the local name second, since parse_server_toggle reads the
        // pieces by position.
        row.string_id = name + " " + local;
        // The local host counts as on without asking the mesh network for a destination.
        row.value = is_local || mesh.has_destination(name, local);
        row.disabled = mesh.is_disabled(name);
        rows.push_back(std::move(row));
    }
    return rows;
}

server_toggle parse_server_toggle(const std::string& string_id)
{
    std::vector<std::string> pieces;
    std::string piece;
    // The added blank closes the last piece, which would otherwise never be stored. "alpha  beta"
    // gives "alpha" and "beta": the empty piece between the two blanks is skipped.
    for (const char c : string_id + " ") {
        if (c != ' ') {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    server_toggle toggle;
    if (!pieces.empty())
        toggle.server = pieces[0];
    if (pieces.size() > 1)
        toggle.destination = pieces[1];
    return toggle;
}

bool apply_server_toggle(network::mesh_network& mesh, view_data& data, const std::string& string_id, bool value)
{
    const server_toggle toggle = parse_server_toggle(string_id);
    mesh.set_destination_enabled(toggle.server, toggle.destination, value);
    if (!value) {
        // Taken only after the mesh network call has returned, and held over both removals so that
        // other holders of this lock don't see the host in the map but not under the root.
        std::lock_guard<std::recursive_mutex> guard(data.lock);
        data.hosts.erase(toggle.server);
        auto& hosts = data.root->children;
        hosts.erase(std::remove_if(hosts.begin(), hosts.end(),
                                   [&toggle](const auto& host) { return host->path == toggle.server; }),
                    hosts.end());
    }
    // The check for an empty name keeps a string id without pieces from matching a local server
    // name that is itself empty.
    return !toggle.server.empty() && toggle.server == mesh.get_server_name();
}

setting_answer apply_multicast_address(network::mesh_network& mesh, const std::string& text)
{
    if (!is_valid_multicast_address(text))
        return {false, mesh.get_multicast_ip(), invalid_multicast_address_text};
    mesh.set_multicast_ip(text);
    // Reads the address back instead of echoing the typed text, so the label shows what the mesh
    // network now holds.
    return {true, mesh.get_multicast_ip(), ""};
}

setting_answer apply_port(network::mesh_network& mesh, const std::string& text)
{
    const auto port = parse_settings_port(text);
    if (!port)
        return {false, string_utils::to_string<unsigned short>(mesh.get_port()), invalid_port_text};
    mesh.set_port(*port);
    return {true, string_utils::to_string<unsigned short>(mesh.get_port()), ""};
}

bool save_view_settings(std::recursive_mutex& view_lock, const profiler_network_manager& manager,
                        const std::string& path)
{
    std::lock_guard<std::recursive_mutex> guard(view_lock);
    return save_network_settings(path, manager);
}

bool load_view_settings(profiler_network_manager& manager, const std::string& path)
{
    if (path.empty())
        return false;
    return load_network_settings(path, manager);
}

}  // namespace kelo::monitoring
