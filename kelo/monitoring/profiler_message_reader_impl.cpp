#include "kelo/monitoring/profiler_message_reader.h"

#include "kelo/log_stream.h"
#include "kelo/timing/time.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <mutex>

namespace kelo::monitoring {

namespace {

using json = nlohmann::json;

// A member, or null when missing (reading null raises the type error).
const json& member(const json& object, const char* key)
{
    static const json missing;
    if (object.is_object()) {
        const auto found = object.find(key);
        if (found != object.end())
            return *found;
    }
    return missing;
}

// An integer member as the library reads it, except that a floating number
// is truncated toward zero within the 64-bit range before it is narrowed:
// a converted value outside the target's range would be undefined.
template <class T>
T read_integer(const json& value)
{
    if (!value.is_number_float())
        return value.get<T>();
    const double number = value.get<double>();
    constexpr double limit = 9223372036854775808.0;  // 2^63
    std::int64_t whole = 0;
    if (number >= limit)
        whole = std::numeric_limits<std::int64_t>::max();
    else if (number <= -limit)
        whole = std::numeric_limits<std::int64_t>::min();
    else if (number == number)
        whole = static_cast<std::int64_t>(number);
    return static_cast<T>(whole);
}

double read_number(const json& value)
{
    return value.get<double>();
}

void read_stats(const json& entry, const char* side, profiler_stats& stats)
{
    const std::string prefix(side);
    stats.last = read_number(member(entry, (prefix + "last").c_str()));
    stats.min = read_number(member(entry, (prefix + "min").c_str()));
    stats.max = read_number(member(entry, (prefix + "max").c_str()));
    stats.total = read_number(member(entry, (prefix + "total").c_str()));
    stats.usage = read_number(member(entry, (prefix + "usage").c_str()));
}

enum class tree_fault { none, too_deep, too_many };

struct tree_reader {
    std::size_t nodes = 0;
    tree_fault fault = tree_fault::none;

    bool read(const json& value, profiler_header_node& node, std::size_t depth)
    {
        if (!value.is_object())
            return true;
        if (const auto name = value.find("n"); name != value.end())
            node.name = name->get<std::string>();
        if (const auto active = value.find("a"); active != value.end())
            node.active = active->get<bool>();
        if (const auto id = value.find("i"); id != value.end() && id->is_number_unsigned() &&
                                             id->get<std::uint64_t>() <= 0xFFFFFFFFu) {
            node.has_id = true;
            node.id = static_cast<std::uint32_t>(id->get<std::uint64_t>());
        }
        const auto children = value.find("c");
        if (children == value.end())
            return true;
        for (const json& element : *children) {
            if (depth + 1 > max_header_depth) {
                fault = tree_fault::too_deep;
                return false;
            }
            if (++nodes > max_header_nodes) {
                fault = tree_fault::too_many;
                return false;
            }
            auto child = std::make_shared<profiler_header_node>();
            node.children.push_back(child);
            if (!read(element, *child, depth + 1))
                return false;
        }
        return true;
    }
};

void report_rejection(tree_fault fault, const std::string& host, rate_limiter& rejections, std::int64_t now_ms)
{
    const std::string text =
        fault == tree_fault::too_deep
            ? "Profiler: Header from \"" + host + "\" dropped: its profiler tree is deeper than " +
                  std::to_string(max_header_depth) + " levels."
            : "Profiler: Header from \"" + host + "\" dropped: its profiler tree has more than " +
                  std::to_string(max_header_nodes) + " nodes.";
    log_rate_limited(rejections, log_level::error, text, now_ms);
}

void read_frame(const json& top, profiler_message& message)
{
    for (const json& element : member(top, "frame_profilers")) {
        auto timed = std::make_shared<profiler>();
        message.frame_profilers.push_back(timed);
        timed->set_id(read_integer<std::uint32_t>(member(element, "id")));
        // The GPU count is not sent: both sides take the CPU count.
        const auto count = read_integer<std::int32_t>(member(element, "num_iter"));
        timed->get_cpu_stats().count = count;
        timed->get_gpu_stats().count = count;
        read_stats(element, "cpu_", timed->get_cpu_stats());
        read_stats(element, "gpu_", timed->get_gpu_stats());
    }
}

}  // namespace

bool from_json(const json& value, profiler_header_node& node)
{
    tree_reader reader;
    return reader.read(value, node, 0);
}

bool deserialize(const std::string& text, profiler_message& message, rate_limiter& rejections, std::int64_t now_ms)
{
    try {
        const json top = json::parse(text, nullptr, true, false);
        if (!top.is_object() || !top.contains("msg_type"))
            return false;
        message.msg_type = static_cast<std::uint32_t>(read_integer<std::int32_t>(member(top, "msg_type")));
        message.timestamp = static_cast<std::uint64_t>(read_integer<std::int64_t>(member(top, "timestamp")));
        message.host = member(top, "host").get<std::string>();

        if (message.msg_type == profiler_message::header_kind) {
            if (!top.contains("root"))
                return false;
            tree_reader reader;
            if (!reader.read(member(top, "root"), message.root, 0)) {
                report_rejection(reader.fault, message.host, rejections, now_ms);
                return false;
            }
            return true;
        }
        if (message.msg_type == profiler_message::frame_kind) {
            if (!top.contains("frame_profilers"))
                return false;
            read_frame(top, message);
            return true;
        }
        return false;
    } catch (const json::exception& error) {
        ERROR << "Profiler: Exception raised during server message serialization: " << error.what()
              << "\n exception id: " << error.id;
        return false;
    } catch (...) {
        return false;
    }
}

bool deserialize(const std::string& text, profiler_message& message)
{
    // Receivers on several threads may share this site's limiter.
    static std::mutex mutex;
    static rate_limiter rejections(header_rejection_interval_ms);
    std::lock_guard<std::mutex> guard(mutex);
    return deserialize(text, message, rejections, static_cast<std::int64_t>(get_system_time_ms()));
}

}  // namespace kelo::monitoring
