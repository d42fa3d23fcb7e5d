#pragma once

#include <string>

namespace kelo::monitoring {

class profiler_network_manager;

// The profiler network's settings file (".kv"): the manager's mesh block
// (hosts and their destinations, port, multicast group) inside the elements
// "profiler_network_manager" and "network" of the tag stream.
inline constexpr const char* default_settings_file_name = "default_project.kv";

// "default_project.kv" in the records folder (made when missing).
std::string get_default_settings_path();

// Writes the file, replacing an existing one. False, with an ERROR, when
// it cannot be written.
bool save_network_settings(const std::string& path, const profiler_network_manager& manager);

// Reads the file into the manager's mesh, which restarts when it was
// running. False, with a WARNING, when the file cannot be opened (it is
// never created) or holds no "network" element inside the outer one; the
// mesh is then left as it was. Waits for the mesh's receiver thread: the
// caller must hold no lock that a listener of the manager's message
// signals takes.
bool load_network_settings(const std::string& path, profiler_network_manager& manager);

}  // namespace kelo::monitoring
