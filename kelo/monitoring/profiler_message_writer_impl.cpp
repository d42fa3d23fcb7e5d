#include "kelo/monitoring/profiler_message_writer.h"

#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_message.h"
#include "kelo/timing/time.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace kelo::monitoring {

namespace {

using json = nlohmann::json;

struct frame_entry {
    std::uint32_t id = 0;
    profiler_stats cpu;
    profiler_stats gpu;
};

// A tree in pre-order: each node followed by its subtree.
struct header_entry {
    std::string name;
    bool active = true;
    std::size_t child_count = 0;
};

void capture_frame(const tree_snapshot& tree, std::vector<frame_entry>& out)
{
    // Pre-order: a disabled node is skipped with its subtree.
    const auto& entries = tree.entries;
    for (std::size_t i = 0; i < entries.size();) {
        const tree_snapshot::entry& entry = entries[i];
        if (!entry.state.enabled) {
            std::size_t pending = 1;
            while (pending > 0 && i < entries.size()) {
                pending += entries[i++].child_count;
                --pending;
            }
            continue;
        }
        // A running profiler has no finished call to report yet; its children may.
        if (i != 0 && !entry.state.started)
            out.push_back({entry.node->get_profiler().get_id(), entry.state.cpu, entry.state.gpu});
        ++i;
    }
}

void capture_header(const tree_snapshot& tree, std::vector<header_entry>& out)
{
    // The parents' own flags along the way down.
    std::vector<std::pair<bool, std::uint32_t>> parents;
    for (const tree_snapshot::entry& entry : tree.entries) {
        const bool parent_enabled = parents.empty() || parents.back().first;
        out.push_back({entry.node->get_profiler().get_name(), entry.state.enabled && parent_enabled,
                       entry.child_count});
        if (!parents.empty())
            --parents.back().second;
        while (!parents.empty() && parents.back().second == 0)
            parents.pop_back();
        if (entry.child_count > 0)
            parents.push_back({entry.state.enabled, entry.child_count});
    }
}

json node_object(const std::vector<header_entry>& entries, std::size_t& next)
{
    const header_entry& entry = entries[next++];
    json children(nullptr);
    for (std::size_t i = 0; i < entry.child_count; ++i)
        children.push_back(node_object(entries, next));
    json object = json::object();
    object["a"] = entry.active;
    object["c"] = std::move(children);
    object["n"] = entry.name;
    return object;
}

void stats_members(json& entry, const char* side, const profiler_stats& stats)
{
    const std::string prefix(side);
    entry[prefix + "last"] = to_finite(stats.last);
    entry[prefix + "max"] = to_finite(stats.max);
    entry[prefix + "min"] = to_finite(stats.min);
    entry[prefix + "total"] = to_finite(stats.total);
    entry[prefix + "usage"] = to_finite(stats.usage);
}

json envelope(std::uint32_t kind, std::uint64_t timestamp, const std::string& host)
{
    json message = json::object();
    message["msg_type"] = kind;
    message["timestamp"] = timestamp;
    message["host"] = host;
    return message;
}

bool write(const json& message, std::ostream& out, const char* what)
{
    try {
        out << message.dump(-1, ' ', false, json::error_handler_t::replace);
        return true;
    } catch (const json::exception& error) {
        ERROR << "Profiler: Exception raised during " << what << " data serialization: " << error.what()
              << "\n exception id: " << error.id;
        return false;
    }
}

}  // namespace

double to_finite(double value)
{
    if (std::isnan(value))
        return 0.0;
    if (std::isinf(value))
        return std::copysign(std::numeric_limits<double>::max(), value);
    return value;
}

bool serialize_header(const thread_map& threads, const std::string& host, std::ostream& out)
{
    return serialize_header(threads, host, out, get_system_time_ms());
}

bool serialize_header(const thread_map& threads, const std::string& host, std::ostream& out,
                      std::uint64_t timestamp)
{
    return serialize_header(take_snapshots(threads), host, out, timestamp);
}

bool serialize_header(const std::vector<tree_snapshot>& threads, const std::string& host, std::ostream& out,
                      std::uint64_t timestamp)
{
    json thread_nodes(nullptr);
    std::vector<header_entry> entries;
    for (const tree_snapshot& tree : threads) {
        if (tree.entries.empty())
            continue;
        entries.clear();
        capture_header(tree, entries);
        std::size_t next = 0;
        thread_nodes.push_back(node_object(entries, next));
    }
    json root = json::object();
    root["c"] = std::move(thread_nodes);

    json message = envelope(profiler_message::header_kind, timestamp, host);
    message["root"] = std::move(root);
    return write(message, out, "header");
}

bool serialize_frame(const thread_map& threads, const std::string& host, std::ostream& out)
{
    return serialize_frame(threads, host, out, get_system_time_ms());
}

bool serialize_frame(const thread_map& threads, const std::string& host, std::ostream& out,
                     std::uint64_t timestamp)
{
    return serialize_frame(take_snapshots(threads), host, out, timestamp);
}

bool serialize_frame(const std::vector<tree_snapshot>& threads, const std::string& host, std::ostream& out,
                     std::uint64_t timestamp)
{
    std::vector<frame_entry> entries;
    for (const tree_snapshot& tree : threads)
        capture_frame(tree, entries);

    json frame_profilers(nullptr);
    for (const frame_entry& captured : entries) {
        json entry = json::object();
        stats_members(entry, "cpu_", captured.cpu);
        stats_members(entry, "gpu_", captured.gpu);
        entry["id"] = captured.id;
        entry["num_iter"] = captured.cpu.count;
        frame_profilers.push_back(std::move(entry));
    }

    json message = envelope(profiler_message::frame_kind, timestamp, host);
    message["frame_profilers"] = std::move(frame_profilers);
    return write(message, out, "frame");
}

}  // namespace kelo::monitoring
