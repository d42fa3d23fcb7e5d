#pragma once

#include "kelo/monitoring/view/view_data.h"

#include <mutex>
#include <string>
#include <vector>

namespace kelo::network {
class mesh_network;
}

namespace kelo::monitoring {

class profiler_network_manager;

// What the network settings dialog shows and does, apart from its widgets.

// What a view without a profiler network says when asked for its settings.
inline constexpr const char* no_network_text =
    "No profiler network is attached to this view: there are no network settings to show.";
inline constexpr const char* server_row_tooltip = "Enable to let this host send profiling data.";
inline constexpr const char* local_server_prefix = "(local) ";
// The look of the check box of a host the mesh network marks as disabled.
inline constexpr std::int32_t disabled_server_look = 18;

// One check box per known host, in the mesh network's order.
struct server_row {
    std::string label;      // the host name, "(local) " before the local one
    std::string string_id;  // the host name, " " and the local server name
    bool value = false;     // the local host, or a host that sends here
    bool disabled = false;
};
std::vector<server_row> make_server_rows(const network::mesh_network& mesh);

// A check box's string id split at blanks: the host and the destination
// (empty when a piece is missing).
struct server_toggle {
    std::string server;
    std::string destination;
};
server_toggle parse_server_toggle(const std::string& string_id);

// A host's check box changed: its destination is switched on the mesh
// network; a host switched off leaves the view's tree (host map and root).
// True when the host is the local one (the caller then switches local
// profiling to `value`).
bool apply_server_toggle(network::mesh_network& mesh, view_data& data, const std::string& string_id, bool value);

// A value typed into the dialog: taken, or refused with the message for the
// information box; either way the label shows `label_text` afterwards.
struct setting_answer {
    bool accepted = false;
    std::string label_text;
    std::string message;
};
setting_answer apply_multicast_address(network::mesh_network& mesh, const std::string& text);
setting_answer apply_port(network::mesh_network& mesh, const std::string& text);

// The ".kv" file of the manager's settings, written under the view lock.
// False when it could not be written.
bool save_view_settings(std::recursive_mutex& view_lock, const profiler_network_manager& manager,
                        const std::string& path);
// Reads a ".kv" file into the manager's mesh network. The view lock is not
// held while the mesh network restarts: its receiver may be inside a
// handler that takes the view's data lock. False when nothing was read.
bool load_view_settings(profiler_network_manager& manager, const std::string& path);

}  // namespace kelo::monitoring
