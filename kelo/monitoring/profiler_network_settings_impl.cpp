/*
 * Saves the manager's mesh network to a file and reads it back. Both directions put the mesh block
 * inside the same two nested tags, so the loader finds what the saver wrote. The mesh writes and
 * parses its own content; the code here opens the file, places the tags and logs an error or a
 * warning when the file cannot be opened.
 */
#include "kelo/monitoring/profiler_network_settings.h"

#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_network_manager.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/outside_text.h"
#include "kelo/string_utils.h"
#include "kelo/xml_stream.h"

#include <fstream>
#include <locale>

namespace kelo::monitoring {

namespace {

constexpr const char* outer_tag = "profiler_network_manager";
constexpr const char* network_tag = "network";

}  // namespace

std::string get_default_settings_path()
{
    return make_path(profiler_recorder::get_folder(), default_settings_file_name, "");
}

bool save_network_settings(const std::string& path, const profiler_network_manager& manager)
{
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open()) {
        ERROR << "Profiler: Cannot write the network settings file " << outside_path(path);
        return false;
    }
    // The port is a number: no digit grouping of the user's locale.
    out.imbue(std::locale::classic());
    xml_tag_writer writer(out);
    writer.open_block(outer_tag).open_block(network_tag);
    manager.get_mesh_network().save(out);
    out << '\n';  // the file's empty line after the mesh block
    writer.close_block(network_tag).close_block(outer_tag);
    // Closing writes out what is still buffered, so the check below also sees a disk that fills up
    // at the last moment.
    out.close();
    if (out.fail()) {
        ERROR << "Profiler: The network settings file " << outside_path(path) << " could not be written completely.";
        return false;
    }
    return true;
}

bool load_network_settings(const std::string& path, profiler_network_manager& manager)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        WARNING << "Profiler: Cannot open the network settings file " << outside_path(path);
        return false;
    }
    in.imbue(std::locale::classic());
    // Set by the inner handler alone: a file without the outer tag, or without the network tag
    // inside it, never reaches the mesh and ends in the warning below.
    bool loaded = false;
    xml_stream::read_object(in, outer_tag, [&](xml_tag_reader& reader) {
        reader.bind_handler(network_tag, [&] {
            manager.get_mesh_network().load(reader.get_stream());
            loaded = true;
        });
    });
    if (!loaded)
        WARNING << "Profiler: The file " << outside_path(path) << " holds no network settings; nothing was loaded.";
    return loaded;
}

}  // namespace kelo::monitoring
