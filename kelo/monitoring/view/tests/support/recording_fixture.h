#pragma once

#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/profiling_data.h"
#include "kelo/monitoring/view/cell_passes.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/view_data.h"
#include "kelo/tests/support/text_file.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kelo::monitoring::test {

// Makes a recording pair in the records folder the way the view makes one:
// two threads of host "HOST" profiled for real (frame f calls Frame > Draw
// f + 1 times on thread 4242, Net > recv once on thread 17), every frame
// merged, shown and passed through the live cells into the recorder. With
// `with_update`, thread 4242 also calls Update once a frame after Frame, so
// Frame has a sibling.
// Returns the header file's path, "" when something failed.
inline std::string record_fixture_pair(int frame_count, bool with_update = false)
{
    struct all_rows : row_cells_sink {
        bool has_cells(const hierarchy_node& node) const override
        {
            return node.kind == hierarchy_node::kind_profiler;
        }
        void set_cells(hierarchy_node&, const row_cells&) override {}
    };
    auto render = std::make_shared<profiling_data>("HOST", false, 4242);
    auto network = std::make_shared<profiling_data>("HOST", false, 17);
    const thread_map threads{{4242, render}, {17, network}};
    const auto decode = [&threads](bool (*write)(const thread_map&, const std::string&, std::ostream&)) {
        std::ostringstream text;
        profiler_message message;
        if (!write(threads, "HOST", text) || !deserialize(text.str(), message))
            return profiler_message{};
        return message;
    };
    plot_view plots;
    view_data live;
    all_rows rows;
    profiler_recorder recorder;
    if (!recorder.start_recording())
        return "";
    for (int frame = 0; frame < frame_count; ++frame) {
        for (int call = 0; call <= frame; ++call) {
            render->start("Frame", false);
            render->start("Draw", false);
            render->stop_current_node();
            render->stop_current_node();
        }
        if (with_update) {
            render->start("Update", false);
            render->stop_current_node();
        }
        network->start("Net", false);
        network->start("recv", false);
        network->stop_current_node();
        network->stop_current_node();
        merge_header(live, decode(&serialize_header), "HOST");
        live.for_each_node([](hierarchy_node& node) { node.row_state = hierarchy_node::row_shown; });
        store_frame(live, decode(&serialize_frame), "HOST", plots);
        update_live_cells(live, &recorder, rows);
        render->reset_stats(false);
        network->reset_stats(false);
    }
    if (!recorder.stop_recording())
        return "";
    return recorder.get_header_path();
}

// The names of `count` threads, `length` characters each: "thread 1 "
// and "x"s up to the length.
inline std::vector<std::string> long_thread_names(int count, std::size_t length)
{
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) {
        std::string name = "thread " + std::to_string(n) + " ";
        name.resize(length, 'x');
        names.push_back(name);
    }
    return names;
}

// A pair in the form another recorder writes, `folder`/`name`.kvr(d): a
// header that names no profiler ids, one frame, each thread calling Frame,
// and one data line whose id no host name gives for any of them. Returns
// the header file's path.
inline std::string write_pair_without_ids(const std::string& folder, const std::string& name,
                                          const std::vector<std::string>& threads)
{
    std::string nodes;
    for (const std::string& thread : threads)
        nodes += (nodes.empty() ? "" : ",") + std::string(R"({"c":[{"c":null,"n":"Frame"}],"n":")") + thread + "\"}";
    const std::string header = folder + "/" + name + ".kvr";
    kelo::test::write_text_file(header, R"({"frame_count":1,"root_profiler":{"c":[)" + nodes + R"(],"n":""}})");
    kelo::test::write_text_file(header + "d", std::string(profiler_recorder::column_line) +
                                                  "0,1,1,1,1,1,1,0.1,0,1.79769e+308,0,0,0\n");
    return header;
}

}  // namespace kelo::monitoring::test
