/*
 * Decodes a profiler message by way of a parsed JSON document, and ties this reader to the faster
 * streaming one. decode_message() tries the streaming reader first, falls back to
 * read_message_document() when asked to, and turns statuses and exceptions into one result. The
 * document reader takes type, timestamp and host first, then the tree of a header or the entries
 * of a frame. Members are read in a fixed order, which decides which error is raised when a text
 * has several.
 */
#include "kelo/monitoring/profiler_message_decoding.h"

#include "kelo/monitoring/profiler_message_reader.h"

namespace kelo::monitoring {

namespace {

using json = nlohmann::json;

// A member, or null when missing (reading null raises the type error).
const json& member(const json& object, const char* key)
{
    // Static, so the reference returned for a missing member stays valid. A found member is a
    // reference into the document and lives only as long as that does.
    static const json missing;
    if (object.is_object()) {
        const auto found = object.find(key);
        if (found != object.end())
            return *found;
    }
    return missing;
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

struct tree_reader {
    // Counts nodes below the root over the whole tree, not per level, so one tree_reader serves
    // one tree.
    std::size_t nodes = 0;
    read_status fault = read_status::accepted;

    bool read(const json& value, profiler_header_node& node, std::size_t depth)
    {
        // A child that is not an object, such as 7, still counts as a node and keeps its defaults:
        // active and without a name.
        if (!value.is_object())
            return true;
        if (const auto name = value.find("n"); name != value.end())
            node.name = name->get<std::string>();
        if (const auto active = value.find("a"); active != value.end())
            node.active = active->get<bool>();
        // Recordings name each node's profiler id; anything else there is ignored.
        if (const auto id = value.find("i"); id != value.end() && is_recorded_id(*id)) {
            node.has_id = true;
            node.id = static_cast<std::uint32_t>(id->get<std::uint64_t>());
        }
        const auto children = value.find("c");
        if (children == value.end())
            return true;
        // A null list has no elements. An object yields its member values and a single value
        // yields itself once, which is why the streaming reader leaves those shapes to this loop.
        for (const json& element : *children) {
            // The root is at depth 0 and its children at 1. Checking before the child is made also
            // bounds the recursion.
            if (depth + 1 > max_header_depth) {
                fault = read_status::too_deep;
                return false;
            }
            if (++nodes > max_header_nodes) {
                fault = read_status::too_many;
                return false;
            }
            auto child = std::make_shared<profiler_header_node>();
            // Attached before it is read, so a failure leaves a partly built tree behind; the
            // caller must discard it.
            node.children.push_back(child);
            if (!read(element, *child, depth + 1))
                return false;
        }
        return true;
    }
};

void read_frame(const json& top, profiler_message& message)
{
    for (const json& element : member(top, "frame_profilers")) {
        auto timed = std::make_shared<profiler>();
        message.frame_profilers.push_back(timed);
        // A missing id reads as null and raises the type error, which ends the whole frame. A
        // floating 7.9 becomes 7.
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

bool is_recorded_id(const json& value)
{
    // 4294967295 passes; 4294967296, -1 and 7.0 do not. The narrowing in tree_reader therefore
    // loses nothing.
    return value.is_number_unsigned() && value.get<std::uint64_t>() <= 0xFFFFFFFFu;
}

bool from_json(const json& value, profiler_header_node& node)
{
    tree_reader reader;
    // False means a depth or node limit was passed, without saying which. A name or active flag of
    // the wrong type raises the library's exception instead.
    return reader.read(value, node, 0);
}

read_status read_message_document(std::string_view text, profiler_message& message)
{
    // The last two arguments make syntax errors raise exceptions and make comments count as such
    // errors.
    const json top = json::parse(text.begin(), text.end(), nullptr, true, false);
    if (!top.is_object() || !top.contains("msg_type"))
        return read_status::ignored;
    message.msg_type = static_cast<std::uint32_t>(read_integer<std::int32_t>(member(top, "msg_type")));
    message.timestamp = static_cast<std::uint64_t>(read_integer<std::int64_t>(member(top, "timestamp")));
    // Read before the kind is looked at, so a bad host raises even for an unknown kind, and a
    // rejected header can still be reported by host.
    message.host = member(top, "host").get<std::string>();

    if (message.msg_type == profiler_message::header_kind) {
        // Only a missing root is ignored; a root of null is accepted and leaves the default node.
        if (!top.contains("root"))
            return read_status::ignored;
        tree_reader reader;
        if (!reader.read(member(top, "root"), message.root, 0))
            return reader.fault;
        return read_status::accepted;
    }
    if (message.msg_type == profiler_message::frame_kind) {
        if (!top.contains("frame_profilers"))
            return read_status::ignored;
        read_frame(top, message);
        return read_status::accepted;
    }
    return read_status::ignored;
}

decode_result decode_message(std::string_view text, profiler_message& message)
{
    decode_result result;
    try {
        read_status status = read_message_streaming(text, message);
        // Starting over on the same message is fine, as the streaming reader has not touched it
        // when it gives this answer.
        if (status == read_status::needs_document)
            status = read_message_document(text, message);
        switch (status) {
        case read_status::accepted: result.outcome = decode_outcome::accepted; break;
        case read_status::too_deep: result.outcome = decode_outcome::too_deep; break;
        case read_status::too_many: result.outcome = decode_outcome::too_many; break;
        default: result.outcome = decode_outcome::ignored; break;
        }
    } catch (const json::exception& error) {
        result.outcome = decode_outcome::failed;
        // The library's words quote the bytes it stopped at.
        result.error_text = outside_text(error.what());
        result.error_id = error.id;
    } catch (...) {
        // Anything else thrown, such as running out of memory, must not leave this function, so
        // the text is dropped as ignored.
        result.outcome = decode_outcome::ignored;
    }
    return result;
}

}  // namespace kelo::monitoring
