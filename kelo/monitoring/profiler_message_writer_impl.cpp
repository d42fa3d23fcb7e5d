#include "kelo/monitoring/profiler_message_writer.h"

#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_message.h"
#include "kelo/outside_text.h"
#include "kelo/timing/time.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string_view>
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

// Builds the text the library's compact dump gives (members sorted by key,
// invalid UTF-8 replaced) without building its document first.
class json_text {
public:
    void raw(std::string_view text) { text_ += text; }

    void string(std::string_view value)
    {
        // Names are almost always plain ASCII, which the library writes as
        // it is; anything else is left to the library itself.
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
                text_ += json(std::string(value)).dump(-1, ' ', false, json::error_handler_t::replace);
                return;
            }
        }
        text_ += '"';
        text_ += value;
        text_ += '"';
    }

    // The library's shortest form that reads back to the same double.
    void number(double value)
    {
        std::array<char, 64> buffer{};
        char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), to_finite(value));
        text_.append(buffer.data(), end);
    }

    template <class Integer>
    void integer(Integer value)
    {
        std::array<char, 24> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        text_.append(buffer.data(), result.ptr);
    }

    void boolean(bool value) { text_ += value ? "true" : "false"; }

    // Empties the text; its memory stays for the next one.
    void clear() { text_.clear(); }
    const std::string& get() const { return text_; }

private:
    std::string text_;
};

// Texts of a few dozen kilobytes written again and again: each thread keeps
// its buffer, so writing allocates nothing once the buffer has grown.
json_text& thread_buffer()
{
    // A text far beyond one datagram does not keep its memory.
    constexpr std::size_t kept_capacity = 1 << 20;
    thread_local json_text text;
    if (text.get().capacity() > kept_capacity)
        text = json_text();
    text.clear();
    return text;
}

// One thread's tree, from its pre-order entries, without recursion.
void write_tree(const std::vector<header_entry>& entries, json_text& out)
{
    struct open_node {
        std::size_t index;
        std::size_t remaining;
    };
    std::vector<open_node> open;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const header_entry& entry = entries[i];
        out.raw("{\"a\":");
        out.boolean(entry.active);
        if (entry.child_count > 0) {
            out.raw(",\"c\":[");
            open.push_back({i, entry.child_count});
            continue;
        }
        out.raw(",\"c\":null,\"n\":");
        out.string(entry.name);
        out.raw("}");
        while (!open.empty()) {
            if (--open.back().remaining > 0) {
                out.raw(",");
                break;
            }
            out.raw("],\"n\":");
            out.string(entries[open.back().index].name);
            out.raw("}");
            open.pop_back();
        }
    }
}

// The five numbers of one side in key order, each key with what precedes it.
using stats_keys = std::array<std::string_view, 5>;
constexpr stats_keys cpu_keys = {"{\"cpu_last\":", ",\"cpu_max\":", ",\"cpu_min\":", ",\"cpu_total\":",
                                 ",\"cpu_usage\":"};
constexpr stats_keys gpu_keys = {",\"gpu_last\":", ",\"gpu_max\":", ",\"gpu_min\":", ",\"gpu_total\":",
                                 ",\"gpu_usage\":"};

void write_stats(json_text& out, const stats_keys& keys, const profiler_stats& stats)
{
    const double values[] = {stats.last, stats.max, stats.min, stats.total, stats.usage};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        out.raw(keys[i]);
        out.number(values[i]);
    }
}

void write_frame_entry(json_text& out, const frame_entry& entry)
{
    write_stats(out, cpu_keys, entry.cpu);
    write_stats(out, gpu_keys, entry.gpu);
    out.raw(",\"id\":");
    out.integer(entry.id);
    out.raw(",\"num_iter\":");
    out.integer(entry.cpu.count);
    out.raw("}");
}

// Writes the whole text or nothing.
template <class Build>
bool write(std::ostream& out, const char* what, Build build)
{
    json_text& text = thread_buffer();
    try {
        build(text);
    } catch (const json::exception& error) {
        ERROR << "Profiler: Exception raised during " << what << " data serialization: " << exception_text(error)
              << "\n exception id: " << error.id;
        return false;
    }
    out.write(text.get().data(), static_cast<std::streamsize>(text.get().size()));
    return true;
}

// "host" and "msg_type"; "timestamp" sorts after the kind's own member.
void write_envelope(json_text& out, std::uint32_t kind, const std::string& host)
{
    out.raw("\"host\":");
    out.string(host);
    out.raw(",\"msg_type\":");
    out.integer(kind);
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
    return write(out, "header", [&](json_text& text) {
        text.raw("{");
        write_envelope(text, profiler_message::header_kind, host);
        text.raw(",\"root\":{\"c\":");
        bool first = true;
        std::vector<header_entry> entries;
        for (const tree_snapshot& tree : threads) {
            if (tree.entries.empty())
                continue;
            entries.clear();
            capture_header(tree, entries);
            text.raw(first ? "[" : ",");
            first = false;
            write_tree(entries, text);
        }
        text.raw(first ? "null" : "]");
        text.raw("},\"timestamp\":");
        text.integer(timestamp);
        text.raw("}");
    });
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
    return write(out, "frame", [&](json_text& text) {
        text.raw("{\"frame_profilers\":");
        if (entries.empty()) {
            text.raw("null");
        } else {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                text.raw(i == 0 ? "[" : ",");
                write_frame_entry(text, entries[i]);
            }
            text.raw("]");
        }
        text.raw(",");
        write_envelope(text, profiler_message::frame_kind, host);
        text.raw(",\"timestamp\":");
        text.integer(timestamp);
        text.raw("}");
    });
}

}  // namespace kelo::monitoring
