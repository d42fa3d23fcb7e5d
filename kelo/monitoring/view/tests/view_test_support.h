#pragma once

#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/view_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace kelo::monitoring::test {

// The id of the view's first item; its others follow from it.
inline constexpr std::int32_t base = 1000;

// A header message of `host` stamped `timestamp` whose tree is `threads`
// (the JSON array of thread nodes), as a host would send it.
inline profiler_message header_message(const std::string& host, std::uint64_t timestamp, const std::string& threads)
{
    const std::string text = R"({"host":")" + host + R"(","msg_type":1,"root":{"c":)" + threads +
                             R"(},"timestamp":)" + std::to_string(timestamp) + "}";
    profiler_message message;
    EXPECT_TRUE(deserialize(text, message)) << text;
    return message;
}

inline void merge(view_data& data, const std::string& host, std::uint64_t timestamp, const std::string& threads)
{
    merge_header(data, header_message(host, timestamp, threads), "");
}

// The entry at this path ("HOST\\1234\\draw"); fails the test when there is none.
inline std::shared_ptr<hierarchy_node> node_at(const view_data& data, const std::string& path)
{
    for (const auto& [host, nodes] : data.hosts) {
        for (const auto& [id, node] : nodes) {
            if (node->path == path)
                return node;
        }
    }
    ADD_FAILURE() << "no entry " << path;
    return std::make_shared<hierarchy_node>();
}

// Records what the commands tell the host and stamps with a set clock.
class recording_target : public activation_target {
public:
    std::uint64_t now = 1000;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> calls;

    std::uint64_t now_ms() override { return now; }
    void set_profiler_enabled(std::uint32_t thread_id, std::uint32_t profiler_id, bool value) override
    {
        calls.emplace_back(thread_id, profiler_id, value);
    }
};

// A hierarchy list with a selection; it keeps the requests and counts the
// passes asked for at once.
class fake_list : public hierarchy_list_port {
public:
    explicit fake_list(view_data& data) : data_(data) {}

    bool exists = true;
    std::vector<std::uint32_t> selected;
    // The current row; select() makes its first path current.
    std::optional<std::uint32_t> current;
    std::uint32_t flags = 0;
    int clears = 0;
    int rebuilds = 0;

    bool has_list() const override { return exists; }
    std::vector<std::uint32_t> get_selected_ids() const override { return selected; }
    std::optional<std::uint32_t> get_current_id() const override { return current; }
    void request(std::uint32_t more) override { flags |= more; }
    void clear_rows() override
    {
        ++clears;
        reset_row_states(data_);
    }
    void rebuild_rows() override { ++rebuilds; }

    void select(const std::vector<std::string>& paths)
    {
        selected.clear();
        for (const auto& path : paths)
            selected.push_back(node_at(data_, path)->id);
        current = selected.empty() ? std::nullopt : std::optional<std::uint32_t>(selected.front());
    }

private:
    view_data& data_;
};

}  // namespace kelo::monitoring::test
