/*
 * Checks the JSON text of the two profiler messages, header and frame, against literal strings and
 * against a second rendering built on nlohmann::json. Small fixed trees come from profiling_data's
 * start and stop calls or from add_profiler, and their texts are compared whole or searched. The
 * closing test feeds random thread maps to the writer and to the reference functions and demands
 * the same bytes from both. Headers use timestamp 5000, frames 6000 and both the host "HOST"; the
 * text helpers and reference_text repeat these values, so they have to change together.
 */
#include "kelo/monitoring/profiler_message_writer.h"

#include "kelo/monitoring/tests/support/profiler_ticks.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <limits>
#include <random>
#include <sstream>

namespace {

using kelo::monitoring::profiler_node;
using kelo::monitoring::profiling_data;
using kelo::monitoring::thread_map;

using kelo::monitoring::test::ticks_per_ms;

std::string header_text(const thread_map& threads)
{
    std::ostringstream out;
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result; the
    // caller still compares whatever was written.
    EXPECT_TRUE(kelo::monitoring::serialize_header(threads, "HOST", out, 5000));
    return out.str();
}

std::string frame_text(const thread_map& threads)
{
    std::ostringstream out;
    EXPECT_TRUE(kelo::monitoring::serialize_frame(threads, "HOST", out, 6000));
    return out.str();
}

// Places a finished profiler with a chosen id under the thread's root.
kelo::monitoring::profiler& add_profiler(profiling_data& data, std::uint32_t id, const std::string& name)
{
    // Held while the root gains a child. The caller uses the returned reference after the lock has
    // gone, which works because the tree keeps the node.
    const auto guard = data.lock();
    const auto node = std::make_shared<profiler_node>(id, name, false, data.get_root());
    data.get_root()->add_child(node);
    return node->get_profiler();
}

// One thread whose profiler `outer` holds `inner`, one of them switched off.
thread_map nested_pair(const std::string& prefix, std::uint32_t thread, const char* outer, const char* inner,
                       bool outer_off)
{
    auto data = std::make_shared<profiling_data>(prefix, false, thread);
    const std::uint32_t outer_id = data->start(outer, false);
    // Started while outer is still open, so it becomes outer's child; the two stops then close
    // inner first and outer second.
    const std::uint32_t inner_id = data->start(inner, false);
    data->stop_current_node();
    data->stop_current_node();
    data->set_profiler_enabled(outer_off ? outer_id : inner_id, false);
    return {{thread, data}};
}

TEST(profiler_message_writer, header_matches_the_wire_format_byte_for_byte)
{
    const thread_map threads = nested_pair("HOST", 1234, "draw", "swap", false);
    // Keys come in alphabetical order and a leaf has null, not [], for "c". The thread's node is
    // named by its number alone, without the "HOST" prefix.
    EXPECT_EQ(header_text(threads),
              R"({"host":"HOST","msg_type":1,"root":{"c":[{"a":true,"c":[{"a":true,"c":[{"a":false,"c":null,)"
              R"("n":"swap"}],"n":"draw"}],"n":"1234"}]},"timestamp":5000})");
}

TEST(profiler_message_writer, a_host_without_threads_sends_null_lists)
{
    const thread_map none;
    EXPECT_EQ(header_text(none), R"({"host":"HOST","msg_type":1,"root":{"c":null},"timestamp":5000})");
    EXPECT_EQ(frame_text(none), R"({"frame_profilers":null,"host":"HOST","msg_type":2,"timestamp":6000})");
}

TEST(profiler_message_writer, a_node_under_a_disabled_parent_is_inactive)
{
    const thread_map threads = nested_pair("", 1, "outer", "inner", true);
    // The switch was set on outer alone, yet inner's "a" is false too, since the text combines a
    // node's flag with its parent's. The thread node above them stays true.
    EXPECT_EQ(header_text(threads),
              R"({"host":"HOST","msg_type":1,"root":{"c":[{"a":true,"c":[{"a":false,"c":[{"a":false,"c":null,)"
              R"("n":"inner"}],"n":"outer"}],"n":"1"}]},"timestamp":5000})");
}

TEST(profiler_message_writer, frame_matches_the_wire_format_byte_for_byte)
{
    thread_map threads;
    auto data = std::make_shared<profiling_data>("HOST", false, 1234);
    auto& timed = add_profiler(*data, 3977453403u, "abc");
    // Two calls of 1 ms and 2 ms: last 2, max 2, min 1, total 3, and usage 3 * 0.1, which as a
    // double prints as 0.30000000000000004. The GPU side never ran, so its min still holds the
    // largest double.
    timed.start_at(0);
    timed.stop_at(1 * ticks_per_ms);
    timed.start_at(10 * ticks_per_ms);
    timed.stop_at(12 * ticks_per_ms);
    threads[1234] = data;

    EXPECT_EQ(frame_text(threads),
              R"({"frame_profilers":[{"cpu_last":2.0,"cpu_max":2.0,"cpu_min":1.0,"cpu_total":3.0,)"
              R"("cpu_usage":0.30000000000000004,"gpu_last":0.0,"gpu_max":0.0,"gpu_min":1.7976931348623157e+308,)"
              R"("gpu_total":0.0,"gpu_usage":0.0,"id":3977453403,"num_iter":2}],"host":"HOST","msg_type":2,)"
              R"("timestamp":6000})");
}

TEST(profiler_message_writer, frames_leave_out_roots_running_and_disabled_profilers)
{
    thread_map threads;
    auto data = std::make_shared<profiling_data>("", false, 1);
    const std::uint32_t off = data->start("off", false);
    const std::uint32_t off_child = data->start("child", false);
    data->stop_current_node();
    data->stop_current_node();
    data->set_profiler_enabled(off, false);
    const std::uint32_t running = data->start("running", false);
    // Nested in running, which is never stopped. The frame must still list finished, so a running
    // parent hides itself but not its children.
    const std::uint32_t finished = data->start("finished", false);
    data->stop_current_node();
    threads[1] = data;

    const std::string text = frame_text(threads);
    const auto has = [&text](std::uint32_t id) {
        // The comma closes the number, so a search for id 12 cannot match id 123.
        return text.find("\"id\":" + std::to_string(id) + ",") != std::string::npos;
    };
    EXPECT_TRUE(has(finished));
    EXPECT_FALSE(has(running));
    EXPECT_FALSE(has(off));
    EXPECT_FALSE(has(off_child));
    EXPECT_FALSE(has(data->get_root()->get_profiler().get_id()));
}

TEST(profiler_message_writer, non_finite_numbers_never_reach_the_wire)
{
    thread_map threads;
    auto data = std::make_shared<profiling_data>("", false, 1);
    auto& timed = add_profiler(*data, 7, "bad");
    // The values are count, last, min, max, total and usage. NaN must come out as 0.0 and the
    // infinities as the largest double of their sign.
    timed.get_cpu_stats() = {1, std::numeric_limits<double>::quiet_NaN(), 0.0,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0.0};
    threads[1] = data;
    const std::string text = frame_text(threads);
    // The library prints a non-finite double as null, and a statistic is followed by a comma, so
    // this pattern would reveal one that slipped through.
    EXPECT_EQ(text.find("null,"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("cpu_last":0.0,"cpu_max":1.7976931348623157e+308,"cpu_min":0.0,)"
                        R"("cpu_total":-1.7976931348623157e+308,)"),
              std::string::npos)
        << text;
}

TEST(profiler_message_writer, names_that_are_not_utf8_are_replaced_not_fatal)
{
    thread_map threads;
    auto data = std::make_shared<profiling_data>("", false, 1);
    // A lone 0xE9 opens a three-byte UTF-8 sequence that never follows. The expected text has EF
    // BF BD, the replacement character U+FFFD, in its place.
    data->start("caf\xE9", false);
    data->stop_current_node();
    threads[1] = data;
    kelo::test::log_capture log;
    EXPECT_EQ(header_text(threads), "{\"host\":\"HOST\",\"msg_type\":1,\"root\":{\"c\":[{\"a\":true,\"c\":[{\"a\":true,"
                                    "\"c\":null,\"n\":\"caf\xEF\xBF\xBD\"}],\"n\":\"1\"}]},\"timestamp\":5000}");
    EXPECT_TRUE(log.take().empty());
}

// The texts as the library's document tree writes them: what the writer
// must match byte for byte.
using json = nlohmann::json;

// Builds one header node and its subtree by recursion. The assignment order of the keys is
// irrelevant, as the library's default object keeps them sorted.
json reference_node(const profiler_node& node, bool parent_enabled)
{
    const auto& timed = node.get_profiler();
    // Starts as null and turns into an array at the first push_back, which gives childless nodes
    // the null that the wire format wants.
    json children(nullptr);
    // Children receive this node's own flag, not its combined "a". In a chain of off, on, on the
    // middle node shows false but the innermost shows true.
    for (const auto& [id, child] : node.get_children())
        children.push_back(reference_node(*child, timed.is_enabled()));
    json object = json::object();
    object["a"] = timed.is_enabled() && parent_enabled;
    object["c"] = std::move(children);
    object["n"] = timed.get_name();
    return object;
}

// Flattens a tree into the frame's list, parents before children. A disabled node ends its whole
// branch, while a root or running node is skipped alone and its children are still visited.
void reference_entries(const profiler_node& node, bool is_root, json& list)
{
    const auto& timed = node.get_profiler();
    if (!timed.is_enabled())
        return;
    if (!is_root && !timed.is_started()) {
        json entry = json::object();
        for (const auto& [side, stats] : {std::pair{"cpu_", timed.get_cpu_stats()}, {"gpu_", timed.get_gpu_stats()}}) {
            const std::string prefix(side);
            // Applied before the library sees the number, which it would otherwise dump as null
            // when not finite.
            entry[prefix + "last"] = kelo::monitoring::to_finite(stats.last);
            entry[prefix + "max"] = kelo::monitoring::to_finite(stats.max);
            entry[prefix + "min"] = kelo::monitoring::to_finite(stats.min);
            entry[prefix + "total"] = kelo::monitoring::to_finite(stats.total);
            entry[prefix + "usage"] = kelo::monitoring::to_finite(stats.usage);
        }
        entry["id"] = timed.get_id();
        entry["num_iter"] = timed.get_cpu_stats().count;
        list.push_back(std::move(entry));
    }
    for (const auto& [id, child] : node.get_children())
        reference_entries(*child, false, list);
}

std::string reference_text(const thread_map& threads, bool header)
{
    json message = json::object();
    message["msg_type"] = header ? 1 : 2;
    message["timestamp"] = header ? 5000 : 6000;
    message["host"] = "HOST";
    // Stays null unless something is pushed: for no threads, or in a frame where no profiler
    // qualifies.
    json list(nullptr);
    for (const auto& [id, data] : threads) {
        if (header)
            list.push_back(reference_node(*data->get_root(), true));
        else
            reference_entries(*data->get_root(), true, list);
    }
    if (header)
        message["root"] = json{{"c", std::move(list)}};
    else
        message["frame_profilers"] = std::move(list);
    // Compact output with UTF-8 left unescaped. The replace handler puts U+FFFD where bad bytes
    // stand; the default handler would throw.
    return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Random trees with names of every kind of byte and statistics of every
// kind of double, switched off and running here and there.
class tree_generator {
public:
    explicit tree_generator(std::uint64_t seed) : random_(seed) {}

    thread_map next()
    {
        thread_map threads;
        // Zero to three threads, so the empty map is covered too. Two equal thread numbers leave
        // one entry, the later tree.
        for (std::size_t t = pick(4); t > 0; --t) {
            const auto thread = static_cast<std::uint32_t>(pick(100000));
            auto data = std::make_shared<profiling_data>("", false, thread);
            const auto guard = data->lock();
            grow(data->get_root(), 0);
            threads[thread] = data;
        }
        return threads;
    }

private:
    // Gives 0 to count - 1. The count must be at least 1, because 0 - 1 wraps to the largest
    // size_t.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }

    double any_double()
    {
        // Includes both zeros, the limits, subnormals, non-finite values and magnitudes where
        // number printers tend to change between plain and exponent notation. The last literal is
        // 2^53 + 1, which a double cannot hold; it rounds to 9007199254740992.
        static const double edges[] = {0.0,
                                       -0.0,
                                       1.0,
                                       0.1,
                                       std::numeric_limits<double>::max(),
                                       -std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::denorm_min(),
                                       -std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::epsilon(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       1e15,
                                       1e16,
                                       1e17,
                                       123456789012345680.0,
                                       1e-5,
                                       0.0001,
                                       0.001,
                                       9007199254740993.0};
        switch (pick(3)) {
        case 0: return edges[pick(std::size(edges))];
        case 1: return std::uniform_real_distribution<double>(0.0, 100.0)(random_);
        // Any 64 bits are a valid double pattern, so this also yields NaNs, subnormals and huge
        // exponents.
        default: return std::bit_cast<double>(std::uniform_int_distribution<std::uint64_t>()(random_));
        }
    }

    std::string any_name()
    {
        // Characters that JSON must escape, valid sequences of two to four bytes, and broken ones:
        // cut short, overlong, a surrogate, and a lead byte beyond Unicode's range. Joined pieces
        // can also heal each other, as "\xC3" followed by "\x80" is a valid character.
        static const char* const pieces[] = {"draw", "a b", "\"", "\\", "\n", "\x01", "\x1f", "\x7f", "/",
                                             "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE9", "\xC3",
                                             "\x80", "\xC0\x80", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xE2\x82"};
        std::string name;
        for (std::size_t i = pick(4); i > 0; --i)
            name += pick(3) == 0 ? pieces[pick(std::size(pieces))] : pieces[0];
        return name;
    }

    kelo::monitoring::profiler_stats any_stats()
    {
        // The count spans all 32 bits, so negative values occur as well.
        return {static_cast<std::int32_t>(std::uniform_int_distribution<std::uint32_t>()(random_)), any_double(),
                any_double(), any_double(), any_double(), any_double()};
    }

    void grow(const std::shared_ptr<profiler_node>& parent, std::size_t depth)
    {
        // Up to four children per node and four levels below the root; at depth 4 the count is 0,
        // which ends the recursion.
        for (std::size_t i = depth < 4 ? pick(5) : 0; i > 0; --i) {
            const auto id = static_cast<std::uint32_t>(std::uniform_int_distribution<std::uint32_t>()(random_));
            const auto node = std::make_shared<profiler_node>(id, any_name(), false, parent);
            auto& timed = node->get_profiler();
            timed.get_cpu_stats() = any_stats();
            timed.get_gpu_stats() = any_stats();
            // Never stopped, so about one profiler in eight counts as running and must be missing
            // from the frame.
            if (pick(8) == 0)
                timed.start_at(0);
            if (pick(8) == 0)
                timed.set_enabled(false);
            parent->add_child(node);
            grow(node, depth + 1);
        }
    }

    std::mt19937_64 random_;
};

TEST(profiler_message_writer, texts_match_the_library_document_on_generated_trees)
{
    // A fixed seed repeats the same maps on each run with one standard library; the distributions
    // may differ in another.
    tree_generator generator(20261213);
    for (int i = 0; i < 600; ++i) {
        const thread_map threads = generator.next();
        // ASSERT ends the test at the first mismatch, which keeps the output to one pair of texts.
        ASSERT_EQ(header_text(threads), reference_text(threads, true));
        ASSERT_EQ(frame_text(threads), reference_text(threads, false));
    }
}

}  // namespace
