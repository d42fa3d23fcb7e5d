#include "kelo/monitoring/profiler_message_writer.h"

#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

using kelo::monitoring::profiler_node;
using kelo::monitoring::profiling_data;
using kelo::monitoring::thread_map;

constexpr std::int64_t ms = 1000000;

std::string header_text(const thread_map& threads)
{
    std::ostringstream out;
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
    const std::uint32_t inner_id = data->start(inner, false);
    data->stop_current_node();
    data->stop_current_node();
    data->set_profiler_enabled(outer_off ? outer_id : inner_id, false);
    return {{thread, data}};
}

TEST(profiler_message_writer, header_matches_the_wire_format_byte_for_byte)
{
    const thread_map threads = nested_pair("HOST", 1234, "draw", "swap", false);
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
    EXPECT_EQ(header_text(threads),
              R"({"host":"HOST","msg_type":1,"root":{"c":[{"a":true,"c":[{"a":false,"c":[{"a":false,"c":null,)"
              R"("n":"inner"}],"n":"outer"}],"n":"1"}]},"timestamp":5000})");
}

TEST(profiler_message_writer, frame_matches_the_wire_format_byte_for_byte)
{
    thread_map threads;
    auto data = std::make_shared<profiling_data>("HOST", false, 1234);
    auto& timed = add_profiler(*data, 3977453403u, "abc");
    timed.start_at(0);
    timed.stop_at(1 * ms);
    timed.start_at(10 * ms);
    timed.stop_at(12 * ms);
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
    const std::uint32_t finished = data->start("finished", false);
    data->stop_current_node();
    threads[1] = data;

    const std::string text = frame_text(threads);
    const auto has = [&text](std::uint32_t id) {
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
    timed.get_cpu_stats() = {1, std::numeric_limits<double>::quiet_NaN(), 0.0,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0.0};
    threads[1] = data;
    const std::string text = frame_text(threads);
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
    data->start("caf\xE9", false);
    data->stop_current_node();
    threads[1] = data;
    kelo::test::log_capture log;
    EXPECT_EQ(header_text(threads), "{\"host\":\"HOST\",\"msg_type\":1,\"root\":{\"c\":[{\"a\":true,\"c\":[{\"a\":true,"
                                    "\"c\":null,\"n\":\"caf\xEF\xBF\xBD\"}],\"n\":\"1\"}]},\"timestamp\":5000}");
    EXPECT_TRUE(log.take().empty());
}

}  // namespace
