/*
 * Checks how JSON texts become a profiler_message through deserialize, and what is logged when
 * they are refused. Two fixed texts cover a whole header and a whole frame; helpers build variants
 * with one entry, a deep chain or many children. The overload that takes a rate_limiter and a time
 * reports rejected trees at most once per interval, so tests that expect a report per text make a
 * new limiter each time. The last test calls from_json on single nodes.
 */
#include "kelo/monitoring/profiler_message_reader.h"

#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <sstream>

namespace {

using kelo::monitoring::profiler_header_node;
using kelo::monitoring::profiler_message;
using kelo::test::log_capture;

// The leaf gives null for its children. The root has no n of its own and so reads with an empty
// name.
constexpr const char* golden_header =
    R"({"host":"HOST","msg_type":1,"root":{"c":[{"a":true,"c":[{"a":true,"c":[{"a":false,"c":null,)"
    R"("n":"swap"}],"n":"draw"}],"n":"1234"}]},"timestamp":5000})";

// The GPU side has no measurement: its minimum still stands at the largest double, and the test
// expects has_data() to be false for it.
constexpr const char* golden_frame =
    R"({"frame_profilers":[{"cpu_last":2.0,"cpu_max":2.0,"cpu_min":1.0,"cpu_total":3.0,)"
    R"("cpu_usage":0.30000000000000004,"gpu_last":0.0,"gpu_max":0.0,"gpu_min":1.7976931348623157e+308,)"
    R"("gpu_total":0.0,"gpu_usage":0.0,"id":3977453403,"num_iter":2}],"host":"HOST","msg_type":2,)"
    R"("timestamp":6000})";

// A frame with one entry whose members are given as text.
std::string frame_with_entry(const std::string& members)
{
    return R"({"frame_profilers":[{)" + members + R"(}],"host":"H","msg_type":2,"timestamp":1})";
}

// All of an entry's numbers but id and num_iter, which the tests append after a comma of their
// own.
constexpr const char* full_stats =
    R"("cpu_last":1,"cpu_max":1,"cpu_min":1,"cpu_total":1,"cpu_usage":0.1,)"
    R"("gpu_last":0,"gpu_max":0,"gpu_min":0,"gpu_total":0,"gpu_usage":0)";

TEST(profiler_message_reader, decodes_a_header)
{
    profiler_message message;
    ASSERT_TRUE(kelo::monitoring::deserialize(golden_header, message));
    EXPECT_EQ(message.msg_type, 1u);
    EXPECT_EQ(message.host, "HOST");
    EXPECT_EQ(message.timestamp, 5000u);
    EXPECT_EQ(message.root.name, "");
    ASSERT_EQ(message.root.children.size(), 1u);
    const profiler_header_node& thread = *message.root.children[0];
    EXPECT_EQ(thread.name, "1234");
    EXPECT_TRUE(thread.active);
    ASSERT_EQ(thread.children.size(), 1u);
    const profiler_header_node& swap = *thread.children[0]->children[0];
    EXPECT_EQ(swap.name, "swap");
    EXPECT_FALSE(swap.active);
    EXPECT_TRUE(swap.children.empty());
}

TEST(profiler_message_reader, decodes_a_frame)
{
    profiler_message message;
    ASSERT_TRUE(kelo::monitoring::deserialize(golden_frame, message));
    EXPECT_EQ(message.msg_type, 2u);
    EXPECT_EQ(message.timestamp, 6000u);
    ASSERT_EQ(message.frame_profilers.size(), 1u);
    const auto& timed = *message.frame_profilers[0];
    // The same number is the id of the path abc in the profiler_id tests. A frame carries ids
    // without names, so the name below stays empty.
    EXPECT_EQ(timed.get_id(), 3977453403u);
    EXPECT_TRUE(timed.is_enabled());
    EXPECT_EQ(timed.get_name(), "");
    EXPECT_EQ(timed.get_cpu_stats().count, 2);
    EXPECT_EQ(timed.get_cpu_stats().last, 2.0);
    EXPECT_EQ(timed.get_cpu_stats().min, 1.0);
    EXPECT_EQ(timed.get_cpu_stats().usage, 0.30000000000000004);
    EXPECT_EQ(timed.get_gpu_stats().min, std::numeric_limits<double>::max());
    // num_iter is 2 and fills this side's count too, so a count alone does not make has_data()
    // true.
    EXPECT_FALSE(timed.get_gpu_stats().has_data());
}

TEST(profiler_message_reader, the_call_count_fills_both_sides)
{
    profiler_message message;
    ASSERT_TRUE(kelo::monitoring::deserialize(frame_with_entry(std::string(full_stats) + R"(,"id":5,"num_iter":7)"),
                                              message));
    EXPECT_EQ(message.frame_profilers[0]->get_cpu_stats().count, 7);
    EXPECT_EQ(message.frame_profilers[0]->get_gpu_stats().count, 7);
}

TEST(profiler_message_reader, integers_accept_the_library_number_forms)
{
    struct case_ {
        const char* id;
        std::uint32_t expected;
    };
    // Conversion to 32 bits drops the fraction and keeps the low half: 4294967297 is 2^32 + 1 and
    // gives 1, and -1 wraps to 2^32 - 1. A saturated 64-bit value has all its low bits set, hence
    // 4294967295 for 1e300.
    const case_ cases[] = {
        {"7", 7u}, {"7.9", 7u}, {"true", 1u}, {"-1", 4294967295u}, {"4294967297", 1u},
        // Floating numbers beyond the 64-bit range saturate before narrowing.
        {"1e300", 4294967295u},
    };
    for (const auto& c : cases) {
        profiler_message message;
        const std::string members = std::string(full_stats) + R"(,"num_iter":1,"id":)" + c.id;
        ASSERT_TRUE(kelo::monitoring::deserialize(frame_with_entry(members), message)) << c.id;
        EXPECT_EQ(message.frame_profilers[0]->get_id(), c.expected) << c.id;
    }
}

TEST(profiler_message_reader, members_in_any_order_and_unknown_members_are_accepted)
{
    profiler_message message;
    ASSERT_TRUE(kelo::monitoring::deserialize(
        R"({"timestamp":9,"extra":[1,2],"root":{"c":[{"n":"7","x":1}],"n":"ignored"},"host":"B","msg_type":1})",
        message));
    EXPECT_EQ(message.root.name, "ignored");
    ASSERT_EQ(message.root.children.size(), 1u);
    EXPECT_EQ(message.root.children[0]->name, "7");
    // The child has no a, and a missing flag reads as active.
    EXPECT_TRUE(message.root.children[0]->active);
}

TEST(profiler_message_reader, refused_texts_log_the_library_error_or_nothing)
{
    struct case_ {
        std::string text;
        const char* log;  // null: dropped without a word
    };
    const std::string prefix = "Profiler: Exception raised during server message serialization: ";
    // The first five are refused by their shape: an unknown or missing type, a text that is not an
    // object, a header without root and a frame without its list. In the others the library
    // throws, and a required member that is missing shows up as null, as the absent timestamp
    // does.
    const case_ cases[] = {
        {R"({"msg_type":3,"timestamp":1,"host":"H"})", nullptr},
        {R"({"timestamp":1,"host":"H"})", nullptr},
        {R"([1,2])", nullptr},
        {R"({"msg_type":1,"timestamp":1,"host":"H"})", nullptr},
        {R"({"msg_type":2,"timestamp":1,"host":"H"})", nullptr},
        {"not json",
         "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing value - "
         "invalid literal; last read: 'no'\n exception id: 101"},
        {R"({"msg_type":1 /*x*/})",
         "[json.exception.parse_error.101] parse error at line 1, column 15: syntax error while parsing object - "
         "invalid literal; last read: '1 /'; expected '}'\n exception id: 101"},
        {R"({"msg_type":2,"timestamp":1e400})",
         "[json.exception.out_of_range.406] number overflow parsing '1e400'\n exception id: 406"},
        {R"({"msg_type":1,"host":"H","root":{}})",
         "[json.exception.type_error.302] type must be number, but is null\n exception id: 302"},
        {R"({"msg_type":1,"timestamp":1,"host":5,"root":{}})",
         "[json.exception.type_error.302] type must be string, but is number\n exception id: 302"},
        {R"({"msg_type":1,"timestamp":1,"host":"H","root":{"c":[{"a":1}]}})",
         "[json.exception.type_error.302] type must be boolean, but is number\n exception id: 302"},
        {R"({"msg_type":1,"timestamp":1,"host":"H","root":{"c":[{"n":2}]}})",
         "[json.exception.type_error.302] type must be string, but is number\n exception id: 302"},
        {frame_with_entry(R"("cpu_last":1,"cpu_max":1,"cpu_min":1,"cpu_total":1,"cpu_usage":1,)"
                          R"("gpu_last":0,"gpu_max":0,"gpu_min":0,"gpu_total":0,"id":1,"num_iter":1)"),
         "[json.exception.type_error.302] type must be number, but is null\n exception id: 302"},
        {frame_with_entry(std::string(full_stats) + R"(,"id":"1","num_iter":1)"),
         "[json.exception.type_error.302] type must be number, but is string\n exception id: 302"},
    };
    for (const auto& c : cases) {
        log_capture log;
        profiler_message message;
        EXPECT_FALSE(kelo::monitoring::deserialize(c.text, message)) << c.text;
        const auto texts = log.take_texts();
        if (!c.log) {
            EXPECT_TRUE(texts.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.text;
        EXPECT_EQ(texts[0], prefix + c.log) << c.text;
    }
}

// A header whose tree is a chain `depth` nodes deep below the root.
std::string chain_header(std::size_t depth)
{
    std::string text = R"({"host":"BAD","msg_type":1,"timestamp":1,"root":)";
    // A depth of 0 leaves the bare root; each pass puts the innermost object one level lower.
    for (std::size_t i = 0; i < depth; ++i)
        text += R"({"c":[)";
    text += "{}";
    for (std::size_t i = 0; i < depth; ++i)
        text += "]}";
    return text + "}";
}

// A header whose root has `count` children.
std::string wide_header(std::size_t count)
{
    // The first child is already in the opening text, so the loop starts at 1 and count must be at
    // least 1.
    std::string text = R"({"host":"BAD","msg_type":1,"timestamp":1,"root":{"c":[{})";
    for (std::size_t i = 1; i < count; ++i)
        text += ",{}";
    return text + "]}}";
}

TEST(profiler_message_reader, received_trees_are_bounded_in_depth_and_size)
{
    using kelo::monitoring::max_header_depth;
    using kelo::monitoring::max_header_nodes;
    struct case_ {
        std::string text;
        bool accepted;
    };
    // Both limits are inclusive. The root is not counted as a node: 65536 children pass and 65537
    // do not.
    const case_ cases[] = {
        {chain_header(max_header_depth), true},
        {chain_header(max_header_depth + 1), false},
        // Far beyond anything a host sends, as one datagram could carry.
        {chain_header(10000), false},
        {wide_header(max_header_nodes), true},
        {wide_header(max_header_nodes + 1), false},
    };
    for (const auto& c : cases) {
        // A fresh limiter for each case; a shared one would silence the later rejections, since
        // all happen at time 1000.
        kelo::rate_limiter limiter(kelo::monitoring::header_rejection_interval_ms);
        log_capture log;
        profiler_message message;
        EXPECT_EQ(kelo::monitoring::deserialize(c.text, message, limiter, 1000), c.accepted) << c.text.size();
        EXPECT_EQ(log.take().size(), c.accepted ? 0u : 1u) << c.text.size();
    }
}

TEST(profiler_message_reader, tree_rejections_are_reported_at_most_once_per_interval)
{
    kelo::rate_limiter limiter(kelo::monitoring::header_rejection_interval_ms);
    const std::string deep = chain_header(kelo::monitoring::max_header_depth + 1);
    log_capture log;
    profiler_message message;
    // Reported, and opens an interval of 5000 ms: 5999 is still inside it and 6000 is not.
    EXPECT_FALSE(kelo::monitoring::deserialize(deep, message, limiter, 1000));
    EXPECT_FALSE(kelo::monitoring::deserialize(deep, message, limiter, 5999));
    // Too many nodes instead of too deep, but the limiter is shared, so this rejection is held
    // back as well.
    EXPECT_FALSE(kelo::monitoring::deserialize(wide_header(kelo::monitoring::max_header_nodes + 1), message,
                                               limiter, 5999));
    auto texts = log.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    // Both reports here end in a fixed note and give no count of the rejections held back.
    EXPECT_EQ(texts[0], "Profiler: Header from \"BAD\" dropped: its profiler tree is deeper than 128 levels."
                        "\n(Note: This issue may have been triggered several times.)");

    EXPECT_FALSE(kelo::monitoring::deserialize(wide_header(kelo::monitoring::max_header_nodes + 1), message,
                                               limiter, 6000));
    texts = log.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Profiler: Header from \"BAD\" dropped: its profiler tree has more than 65536 nodes."
                        "\n(Note: This issue may have been triggered several times.)");
}

TEST(profiler_message_reader, what_the_sender_wrote_is_logged_short_and_on_one_line)
{
    // A host name with an escaped line break, and texts as long as a datagram.
    std::string deep = chain_header(kelo::monitoring::max_header_depth + 1);
    // The replaced text is 5 characters with its quotes. The new name holds a JSON escape, so the
    // parser turns it into a real line feed before the name is logged.
    deep.replace(deep.find("\"BAD\""), 5, "\"BAD\\n2026/12/13 - 10:00:00 - [global] - INFO : forged\"");
    // The other two never reach the tree: one is a string without an end, the other arrays nested
    // 60000 deep that break at the x.
    const std::string cases[] = {deep, "\"" + std::string(60000, 'x'), std::string(60000, '[') + "x"};
    for (const auto& text : cases) {
        kelo::rate_limiter limiter(kelo::monitoring::header_rejection_interval_ms);
        log_capture log;
        profiler_message message;
        EXPECT_FALSE(kelo::monitoring::deserialize(text, message, limiter, 1000));
        const auto texts = log.take_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_LT(texts[0].size(), 600u) << texts[0];
        EXPECT_EQ(texts[0].find("\n2026"), std::string::npos) << texts[0];
    }
}

TEST(profiler_message_reader, node_objects_read_optional_members)
{
    profiler_header_node node;
    // c given as null counts as no children, and without a the node stays active.
    EXPECT_TRUE(kelo::monitoring::from_json(nlohmann::json::parse(R"({"c":null})"), node));
    EXPECT_TRUE(node.children.empty());
    EXPECT_TRUE(node.active);

    // Elements that are not objects still become (default) children.
    EXPECT_TRUE(kelo::monitoring::from_json(nlohmann::json::parse(R"({"a":false,"c":[1,{"n":"x"}]})"), node));
    EXPECT_FALSE(node.active);
    ASSERT_EQ(node.children.size(), 2u);
    EXPECT_EQ(node.children[0]->name, "");
    EXPECT_EQ(node.children[1]->name, "x");

    // Only a recording's header names ids; one out of range is ignored.
    struct id_case { const char* text; bool has_id; std::uint32_t id; };
    // Only an integer from 0 to 4294967295 sets has_id. Unlike an id in a frame, 4294967296 or -1
    // does not wrap, and the call still returns true.
    const id_case id_cases[] = {
        {R"({"i":4294967295})", true, 4294967295u},
        {R"({"i":0})", true, 0},
        {R"({"i":4294967296})", false, 0},
        {R"({"i":-1})", false, 0},
        {R"({"i":"7"})", false, 0},
        {R"({"n":"x"})", false, 0},
    };
    for (const auto& c : id_cases) {
        // A new node for each text, since has_id left over from an earlier one could hide an
        // ignored id.
        profiler_header_node with_id;
        EXPECT_TRUE(kelo::monitoring::from_json(nlohmann::json::parse(c.text), with_id)) << c.text;
        EXPECT_EQ(with_id.has_id, c.has_id) << c.text;
        EXPECT_EQ(with_id.id, c.id) << c.text;
    }

    // A value that is not an object also returns true, and the node keeps what it had, so success
    // does not mean that something was read.
    profiler_header_node untouched;
    untouched.name = "kept";
    EXPECT_TRUE(kelo::monitoring::from_json(nlohmann::json::parse("[1]"), untouched));
    EXPECT_EQ(untouched.name, "kept");
}

}  // namespace
