#include "kelo/monitoring/profiler_message_decoding.h"

#include "kelo/monitoring/plain_json_parser.h"
#include "kelo/monitoring/profiler_message_reader.h"

#include <array>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kelo::monitoring {

namespace {

using json = nlohmann::json;

// The members of a frame entry, in the order the document reader reads them.
enum entry_slot : std::uint8_t {
    slot_id,
    slot_num_iter,
    slot_cpu_last,
    slot_cpu_min,
    slot_cpu_max,
    slot_cpu_total,
    slot_cpu_usage,
    slot_gpu_last,
    slot_gpu_min,
    slot_gpu_max,
    slot_gpu_total,
    slot_gpu_usage,
    slot_count,
    slot_none = slot_count,
};

entry_slot slot_of(std::string_view key)
{
    static constexpr std::array<std::string_view, 5> stats = {"last", "min", "max", "total", "usage"};
    if (key == "id")
        return slot_id;
    if (key == "num_iter")
        return slot_num_iter;
    if (key.size() < 5 || key[3] != '_' || key.substr(1, 2) != "pu")
        return slot_none;
    const int side = key[0] == 'c' ? slot_cpu_last : key[0] == 'g' ? slot_gpu_last : -1;
    if (side < 0)
        return slot_none;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (key.substr(4) == stats[i])
            return static_cast<entry_slot>(side + static_cast<int>(i));
    }
    return slot_none;
}

// Where the next value goes.
enum class target : std::uint8_t {
    none,
    msg_type,
    timestamp,
    host,
    root,
    frame_list,
    node_name,
    node_active,
    node_children,
    child,
    entry,
    entry_member,
};

enum class context_kind : std::uint8_t { top, node, children, frame_list, entry };

struct context {
    context_kind kind = context_kind::top;
    profiler_header_node* node = nullptr;
    std::size_t depth = 0;
    std::size_t index = 0;
    // Members read so far, one bit each, to tell a repeated one.
    std::uint32_t seen = 0;
};

// The first failure of the walk the document reader makes through a tree:
// each node's "n", then its "a", then for each child the bounds and then
// the child. Positions in that order: 3i for node i's "n" (nodes counted in
// pre-order from the root, 0), 3i + 1 for its "a", 3i - 1 for the bounds
// checked before node i.
struct tree_failure {
    std::size_t position = std::numeric_limits<std::size_t>::max();
    read_status fault = read_status::accepted;
    // A member of the wrong type, and what it had to be.
    json value;
    bool wants_string = false;

    bool is_set() const { return position != std::numeric_limits<std::size_t>::max(); }

    void note_type(std::size_t at, json&& wrong, bool string)
    {
        if (at >= position)
            return;
        position = at;
        fault = read_status::accepted;
        value = std::move(wrong);
        wants_string = string;
    }

    void note_fault(std::size_t at, read_status what)
    {
        if (at >= position)
            return;
        position = at;
        fault = what;
    }

    // Raises the library's own error for the member, as the document reader would.
    [[noreturn]] void raise() const
    {
        if (wants_string)
            static_cast<void>(value.get<std::string>());
        else
            static_cast<void>(value.get<bool>());
        throw std::logic_error("a member noted as mistyped was read");
    }
};

// Takes the parser's events and builds the message's parts as they come.
// What the document reader would check after parsing is checked in its
// order once the text is through, so a later syntax error still wins.
class stream_reader {
public:
    // Members of the top object.
    bool top_is_object = false;
    bool has_msg_type = false;
    bool has_root = false;
    bool has_frame_list = false;
    // Left to the document reader.
    bool unusual = false;
    json msg_type;
    json timestamp;
    json host;
    profiler_header_node root;
    tree_failure tree;
    std::vector<std::shared_ptr<profiler>> frame;
    std::exception_ptr frame_error;

    bool null() { return value(json(nullptr)); }
    bool boolean(bool v) { return value(json(v)); }
    bool number_integer(json::number_integer_t v) { return value(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t& /*text*/) { return value(json(v)); }
    bool binary(json::binary_t& v) { return value(json::binary(std::move(v))); }

    bool string(json::string_t& v)
    {
        if (skip_depth_ == 0 && !stack_.empty() && current_target() == target::node_name) {
            stack_.back().node->name = std::move(v);
            return true;
        }
        return value(json(std::move(v)));
    }

    bool start_object(std::size_t /*elements*/) { return start(true); }
    bool start_array(std::size_t /*elements*/) { return start(false); }

    bool end_object() { return end(); }
    bool end_array() { return end(); }

    bool key(json::string_t& name)
    {
        if (skip_depth_ > 0)
            return true;
        context& here = stack_.back();
        switch (here.kind) {
        case context_kind::top: return top_key(here, name);
        case context_kind::node: return node_key(here, name);
        case context_kind::entry: return entry_key(here, name);
        default: return true;
        }
    }

    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/, const Exception& error)
    {
        throw error;
    }

private:
    // Marks a member as read; false (the text goes to the document reader)
    // when it was read before.
    bool first_time(context& here, int bit)
    {
        const std::uint32_t mask = 1u << bit;
        if (here.seen & mask) {
            unusual = true;
            return false;
        }
        here.seen |= mask;
        return true;
    }

    bool top_key(context& here, const std::string& name)
    {
        next_ = target::none;
        if (name == "msg_type")
            next_ = target::msg_type;
        else if (name == "timestamp")
            next_ = target::timestamp;
        else if (name == "host")
            next_ = target::host;
        else if (name == "root")
            next_ = target::root;
        else if (name == "frame_profilers")
            next_ = target::frame_list;
        return next_ == target::none || first_time(here, static_cast<int>(next_));
    }

    bool node_key(context& here, const std::string& name)
    {
        next_ = target::none;
        if (name == "n")
            next_ = target::node_name;
        else if (name == "a")
            next_ = target::node_active;
        else if (name == "c")
            next_ = target::node_children;
        return next_ == target::none || first_time(here, static_cast<int>(next_));
    }

    bool entry_key(context& here, const std::string& name)
    {
        next_ = target::none;
        slot_ = slot_of(name);
        if (slot_ == slot_none)
            return true;
        next_ = target::entry_member;
        return first_time(here, slot_);
    }

    // Inside an array the place decides; inside an object the last key.
    target current_target() const
    {
        switch (stack_.back().kind) {
        case context_kind::children: return target::child;
        case context_kind::frame_list: return target::entry;
        default: return next_;
        }
    }

    bool value(json&& v)
    {
        if (skip_depth_ > 0 || stack_.empty())
            return true;
        context& here = stack_.back();
        switch (current_target()) {
        case target::msg_type: msg_type = std::move(v); has_msg_type = true; break;
        case target::timestamp: timestamp = std::move(v); break;
        case target::host: host = std::move(v); break;
        case target::root: has_root = true; break;
        case target::frame_list:
            has_frame_list = true;
            if (!v.is_null())
                unusual = true;
            break;
        case target::node_name: tree.note_type(3 * here.index, std::move(v), true); break;
        case target::node_active:
            if (v.is_boolean())
                here.node->active = v.get<bool>();
            else
                tree.note_type(3 * here.index + 1, std::move(v), false);
            break;
        case target::node_children:
            if (!v.is_null())
                unusual = true;
            break;
        case target::child: add_child(here); break;
        case target::entry:
            entry_ = {};
            finish_entry();
            break;
        case target::entry_member: entry_[slot_] = std::move(v); break;
        case target::none: break;
        }
        return !unusual;
    }

    bool start(bool object)
    {
        if (skip_depth_ > 0) {
            ++skip_depth_;
            return true;
        }
        if (stack_.empty()) {
            if (!object) {
                skip_depth_ = 1;
                return true;
            }
            top_is_object = true;
            stack_.push_back({context_kind::top});
            return true;
        }
        context& here = stack_.back();
        const json::value_t type = object ? json::value_t::object : json::value_t::array;
        switch (current_target()) {
        case target::root:
            has_root = true;
            if (object) {
                stack_.push_back({context_kind::node, &root, 0, 0});
                return true;
            }
            break;
        case target::frame_list:
            has_frame_list = true;
            if (!object) {
                stack_.push_back({context_kind::frame_list});
                return true;
            }
            unusual = true;
            return false;
        case target::node_children:
            if (!object) {
                stack_.push_back({context_kind::children, here.node, here.depth, here.index});
                return true;
            }
            unusual = true;
            return false;
        case target::child:
            if (profiler_header_node* child = add_child(here); child && object) {
                stack_.push_back({context_kind::node, child, here.depth + 1, nodes_});
                return true;
            }
            break;
        case target::entry:
            entry_ = {};
            if (object) {
                stack_.push_back({context_kind::entry});
                return true;
            }
            finish_entry();
            break;
        default:
            // A member of the wrong type: only its type counts.
            value(json(type));
            break;
        }
        skip_depth_ = 1;
        return !unusual;
    }

    bool end()
    {
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        const context_kind kind = stack_.back().kind;
        stack_.pop_back();
        if (kind == context_kind::entry)
            finish_entry();
        return true;
    }

    // A new child of the node whose list is open, unless the walk would
    // stop before it; then nothing more of the tree is built.
    profiler_header_node* add_child(const context& list)
    {
        if (tree_stopped_)
            return nullptr;
        const std::size_t position = 3 * (nodes_ + 1) - 1;
        if (list.depth + 1 > max_header_depth || nodes_ + 1 > max_header_nodes) {
            tree.note_fault(position, list.depth + 1 > max_header_depth ? read_status::too_deep : read_status::too_many);
            tree_stopped_ = true;
            return nullptr;
        }
        ++nodes_;
        auto child = std::make_shared<profiler_header_node>();
        list.node->children.push_back(child);
        return child.get();
    }

    // The entry's members as the document reader takes them; after the
    // first failure nothing more is built, only its error kept.
    void finish_entry()
    {
        if (frame_error)
            return;
        try {
            auto timed = std::make_shared<profiler>();
            timed->set_id(read_integer<std::uint32_t>(entry_[slot_id]));
            // The GPU count is not sent: both sides take the CPU count.
            const auto count = read_integer<std::int32_t>(entry_[slot_num_iter]);
            read_side(slot_cpu_last, timed->get_cpu_stats());
            read_side(slot_gpu_last, timed->get_gpu_stats());
            timed->get_cpu_stats().count = count;
            timed->get_gpu_stats().count = count;
            frame.push_back(std::move(timed));
        } catch (const json::exception&) {
            frame_error = std::current_exception();
        }
    }

    void read_side(int first, profiler_stats& stats) const
    {
        const auto at = [this, first](int offset) -> const json& { return entry_[first + offset]; };
        stats.last = read_number(at(0));
        stats.min = read_number(at(1));
        stats.max = read_number(at(2));
        stats.total = read_number(at(3));
        stats.usage = read_number(at(4));
    }

    std::vector<context> stack_;
    // Nesting left to pass over, 0 when reading.
    std::size_t skip_depth_ = 0;
    target next_ = target::none;
    entry_slot slot_ = slot_none;
    std::array<json, slot_count> entry_;
    // Tree nodes built below the root.
    std::size_t nodes_ = 0;
    bool tree_stopped_ = false;
};

// The checks the document reader makes after parsing, in its order.
read_status finish_stream_read(stream_reader& reader, profiler_message& message)
{
    if (!reader.top_is_object || !reader.has_msg_type)
        return read_status::ignored;
    message.msg_type = static_cast<std::uint32_t>(read_integer<std::int32_t>(reader.msg_type));
    message.timestamp = static_cast<std::uint64_t>(read_integer<std::int64_t>(reader.timestamp));
    message.host = reader.host.get<std::string>();

    if (message.msg_type == profiler_message::header_kind) {
        if (!reader.has_root)
            return read_status::ignored;
        if (reader.tree.is_set()) {
            if (reader.tree.fault == read_status::accepted)
                reader.tree.raise();
            return reader.tree.fault;
        }
        message.root = std::move(reader.root);
        return read_status::accepted;
    }
    if (message.msg_type == profiler_message::frame_kind) {
        if (!reader.has_frame_list)
            return read_status::ignored;
        if (reader.frame_error)
            std::rethrow_exception(reader.frame_error);
        message.frame_profilers = std::move(reader.frame);
        return read_status::accepted;
    }
    return read_status::ignored;
}

}  // namespace

read_status read_message_streaming(std::string_view text, profiler_message& message)
{
    std::optional<stream_reader> reader(std::in_place);
    switch (plain_json_parser(text).run(*reader)) {
    case plain_json_result::done: break;
    case plain_json_result::stopped: return read_status::needs_document;
    case plain_json_result::unsure:
        reader.emplace();
        if (!json::sax_parse(text.begin(), text.end(), &*reader, json::input_format_t::json, true, false))
            return read_status::needs_document;
        break;
    }
    return finish_stream_read(*reader, message);
}

}  // namespace kelo::monitoring
