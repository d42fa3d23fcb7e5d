/*
 * Profiles two thread data sets, passes them through the text messages into a live view with a
 * recorder, and plays the recording back. record_pair leaves the file path and the live ids in the
 * fixture, and load_pair needs them, so it runs second. In playback step_playback moves the frame
 * index, on_playback_frame brings cursor and requests in line with it, and update_recorded_cells
 * then writes the rows. The last test writes its pair of files by hand to check the limits on a
 * claimed frame count.
 */
#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/profiling_data.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/monitoring/view/cell_passes.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/plot_geometry.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/monitoring/view/view_core.h"
#include "kelo/string_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace kelo::monitoring {

using kelo::monitoring::test::fake_list;
using kelo::monitoring::test::node_at;
namespace flags = kelo::monitoring::hierarchy_flags;

namespace {

// Profiler rows exist for every shown profiler entry; the cells land here.
class fake_cell_sink : public row_cells_sink {
public:
    // Keyed by node id. A later write replaces an earlier one, so a test sees the last cells
    // written for each profiler.
    std::map<std::uint32_t, row_cells> cells;

    bool has_cells(const hierarchy_node& node) const override
    {
        return node.kind == hierarchy_node::kind_profiler && node.row_state == hierarchy_node::row_shown;
    }
    void set_cells(hierarchy_node& node, const row_cells& written) override { cells[node.id] = written; }
};

// The sink takes no cells for an entry that is not in the shown state, so this runs after entries
// are created and before cells are written.
void show_all_rows(view_data& data)
{
    data.for_each_node([](hierarchy_node& node) { node.row_state = hierarchy_node::row_shown; });
}

// Writes the threads with the given serializer and parses the text back. Failures are reported by
// EXPECT, because ASSERT cannot be used in a function that returns a value.
profiler_message decode(bool (*write)(const thread_map&, const std::string&, std::ostream&), const thread_map& threads)
{
    std::ostringstream text;
    EXPECT_TRUE(write(threads, "HOST", text));
    profiler_message message;
    EXPECT_TRUE(deserialize(text.str(), message)) << text.str();
    return message;
}

class playback_test : public kelo::monitoring::test::records_folder_test {
protected:
    // Two threads of this host, profiled for real: frame f calls Frame > Draw
    // f + 1 times on thread 4242 and Net > recv once on thread 17.
    void record_pair(int frame_count)
    {
        auto render = std::make_shared<profiling_data>("HOST", false, 4242);
        auto network = std::make_shared<profiling_data>("HOST", false, 17);
        const thread_map threads{{4242, render}, {17, network}};
        plot_view plots;
        view_data live;
        fake_cell_sink rows;
        profiler_recorder recorder;
        // Recording starts before the first frame, since update_live_cells is handed the recorder
        // for each one.
        ASSERT_TRUE(recorder.start_recording());
        for (int frame = 0; frame < frame_count; ++frame) {
            // The call count encodes the frame number: frame 0 has 1 call and frame 2 has 3, so a
            // playback step can be checked by its count.
            for (int call = 0; call <= frame; ++call) {
                render->start("Frame", false);
                render->start("Draw", false);
                // Stops close the innermost open profiler first: Draw here, then Frame.
                render->stop_current_node();
                render->stop_current_node();
            }
            network->start("Net", false);
            network->start("recv", false);
            network->stop_current_node();
            network->stop_current_node();

            // The order matters: the header message brings the entries, marking them shown lets
            // the sink accept them, and the frame message brings the values that update_live_cells
            // passes on.
            merge_header(live, decode(&serialize_header, threads), "HOST");
            show_all_rows(live);
            store_frame(live, decode(&serialize_frame, threads), "HOST", plots);
            update_live_cells(live, &recorder, rows);
            // Without the reset the counts would add up over the frames, and frame 1 would hold 3
            // calls instead of 2.
            render->reset_stats(false);
            network->reset_stats(false);
        }
        ASSERT_TRUE(recorder.stop_recording());
        // The live view is local to this method, so the ids are kept by path for comparison with
        // those of the loaded recording.
        for (const char* path : {"HOST\\4242\\Frame", "HOST\\4242\\Frame\\Draw", "HOST\\17\\Net",
                                 "HOST\\17\\Net\\recv"})
            live_ids_[path] = node_at(live, path)->id;
        pair_path_ = recorder.get_header_path();
        ASSERT_EQ(rows.cells.size(), 4u);
    }

    // Needs the path that record_pair stored. A failing ASSERT in here leaves this method and not
    // the calling test.
    void load_pair()
    {
        recording_header header;
        recording_frames frames;
        ASSERT_TRUE(profiler_recorder::load_record(pair_path_, header, frames));
        start_playback(data_, std::move(header), std::move(frames), "rec", 99);
        show_all_rows(data_);
    }

    std::map<std::string, std::uint32_t> live_ids_;
    std::string pair_path_;
    // The playback side only; the live side of record_pair has a view_data of its own.
    view_data data_;
    fake_cell_sink rows_;
    plot_view plots_;
    // Built from data_, so it must be declared after it: members are initialized in declaration
    // order.
    fake_list list_{data_};
};

}  // namespace

TEST_F(playback_test, a_recording_of_this_host_shows_its_recorded_values)
{
    record_pair(3);
    load_pair();
    EXPECT_TRUE(data_.is_playing());
    ASSERT_EQ(data_.frames->size(), 3u);

    // The recorded tree sits under one host entry, and every entry carries
    // the id of its data lines.
    const auto host = node_at(data_, "rec");
    EXPECT_EQ(host->kind, hierarchy_node::kind_host);
    EXPECT_EQ(node_at(data_, "rec\\4242")->kind, hierarchy_node::kind_thread);
    const auto draw = node_at(data_, "rec\\4242\\Frame\\Draw");
    EXPECT_EQ(draw->kind, hierarchy_node::kind_profiler);
    // The id is the one the live entry had. Data lines refer to profilers by id, so a changed id
    // would cut the entry off from its values.
    EXPECT_EQ(draw->id, live_ids_["HOST\\4242\\Frame\\Draw"]);
    EXPECT_EQ(node_at(data_, "rec\\17\\Net\\recv")->id, live_ids_["HOST\\17\\Net\\recv"]);
    ASSERT_EQ(data_.frames->get_filled().size(), 3u);
    for (const auto& [index, frame] : data_.frames->get_filled()) {
        // One line for each of Frame, Draw, Net and recv. The host and thread entries have none.
        ASSERT_EQ(frame.size(), 4u);
        for (const auto& line : frame)
            EXPECT_NE(data_.find_node(line.id), nullptr) << line.id;
    }

    // Each step shows that frame's counts in the rows.
    for (int frame = 0; frame < 3; ++frame) {
        // A step of 0 reads the starting frame without moving; the later steps advance by one.
        EXPECT_EQ(step_playback(data_, frame == 0 ? 0 : 1), frame);
        on_playback_frame(data_, plots_, list_);
        EXPECT_EQ(plots_.get_cursor(), static_cast<float>(frame));
        update_recorded_cells(data_, rows_);
        ASSERT_EQ(rows_.cells.size(), 4u);
        EXPECT_EQ(rows_.cells[draw->id].texts[0], kelo::string_utils::format("%5d", frame + 1));
        EXPECT_EQ(rows_.cells[live_ids_["HOST\\17\\Net"]].texts[0], "    1");
        for (const auto& [id, cells] : rows_.cells) {
            // A digit in each of the first five columns rules out the dots and dashes that stand
            // for a missing value.
            for (std::size_t column = 0; column < 5; ++column)
                EXPECT_NE(cells.texts[column].find_first_of("0123456789"), std::string::npos) << id;
        }
    }
    EXPECT_EQ(list_.flags, flags::recorded_cells);
    EXPECT_NE(plots_.get_flags() & plot_view::flag_curves, 0u);

    // Past the last frame the index and the cursor stay there.
    EXPECT_EQ(step_playback(data_, 5), 2);
    on_playback_frame(data_, plots_, list_);
    EXPECT_EQ(plots_.get_cursor(), 2.0f);
    EXPECT_EQ(step_playback(data_, -9), 0);

    // A curve plotted during playback covers the whole recording.
    list_.selected = {draw->id};
    list_.current = draw->id;
    toggle_plot(data_, plots_, list_);
    plots_.set_column(0);
    // Column 0 is the call count, so the curve reads 1, 2, 3 for the three frames although
    // playback stands at frame 0 again.
    EXPECT_EQ(plots_.get_shown_curves().at(0).samples, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(playback_test, a_profiler_missing_from_the_shown_frame_shows_dots)
{
    record_pair(1);
    load_pair();
    // A profiler the recording names but whose line is gone.
    const auto recv = node_at(data_, "rec\\17\\Net\\recv");
    recording_frame without;
    std::vector<recorded_profiler> kept;
    // Copies the lines of frame 0 except that of recv, and the copy then replaces the whole
    // recording.
    for (const auto& line : (*data_.frames)[0]) {
        if (line.id != recv->id)
            kept.push_back(line);
    }
    without.merge(kept);
    *data_.frames = recording_frames(1, {{0, without}});
    recv->active = false;
    update_recorded_cells(data_, rows_);
    // The entry is still in the tree and shown, so its cells are written, but its id no longer
    // finds a line. Net kept its line and shows values.
    EXPECT_EQ(rows_.cells[recv->id].texts[0], "...");
    EXPECT_NE(rows_.cells[node_at(data_, "rec\\17\\Net")->id].texts[0], "...");
}

TEST_F(playback_test, nothing_loaded_requests_nothing)
{
    on_playback_frame(data_, plots_, list_);
    // Drops what was pending, so a flag found below could come only from the second call.
    plots_.clear_flags();
    on_playback_frame(data_, plots_, list_);
    EXPECT_EQ(list_.flags, 0u);
    EXPECT_EQ(plots_.get_flags(), 0u);
    EXPECT_EQ(plots_.get_cursor(), 0.0f);
    // Without a recording there is no frame to move to, and the answer is 0 whatever the step.
    EXPECT_EQ(step_playback(data_, 1), 0);
    update_recorded_cells(data_, rows_);
    EXPECT_TRUE(rows_.cells.empty());

    // Back to live: the recording and its entries are gone.
    record_pair(1);
    load_pair();
    stop_playback(data_);
    EXPECT_FALSE(data_.is_playing());
    EXPECT_TRUE(data_.hosts.empty());
    EXPECT_TRUE(data_.root->children.empty());
}

TEST_F(playback_test, a_tiny_pair_claiming_a_trillion_frames_keeps_and_draws_only_what_it_holds)
{
    // 13 profilers under one thread, one data line: profiler 1000 in frame 0.
    std::string header = R"({"frame_count":1000000000000,"root_profiler":{"c":[{"c":[)";
    // Ids run from 1000 to 1012. A comma goes before each profiler but the first, which keeps the
    // list valid JSON.
    for (int p = 0; p < 13; ++p)
        header += std::string(p ? "," : "") + R"({"c":null,"i":)" + std::to_string(1000 + p) + R"(,"n":"p)" +
                  std::to_string(p) + "\"}";
    header += R"(],"i":1,"n":"4242"}],"n":""}})";
    kelo::test::write_text_file(path("rec_claimed.kvr"), header);
    // The data file opens with the recorder's column line. In the row under it the 0 is the frame,
    // 1000 the profiler and 2 the call count that the last check reads back.
    kelo::test::write_text_file(path("rec_claimed.kvrd"), std::string(profiler_recorder::column_line) +
                                                              "0,1000,2,1,1,1,2,25,0,1.79769e+308,0,0,0\n");
    view_core view(nullptr);
    ASSERT_TRUE(view.load_recording(path("rec_claimed.kvr"), 1));
    const view_data& data = view.get_data();
    // The claimed count is cut to the one frame with a line plus the number of frames allowed
    // without any.
    const std::size_t frames = 1 + profiler_recorder::max_frames_without_lines;
    ASSERT_EQ(data.frames->size(), frames);
    EXPECT_EQ(data.frames->get_filled().size(), 1u);

    fake_list list(view.get_data());
    for (std::uint32_t id = 1000; id < 1013; ++id) {
        list.selected = {id};
        list.current = id;
        toggle_plot(view.get_data(), view.get_plots(), list);
    }
    ASSERT_EQ(view.get_plots().size(), 13u);
    // Only the nine values of the one frame that holds a plotted profiler.
    EXPECT_EQ(view.get_plots().get_sample_count(), 9u);

    // The plot spans the recording at 8 pixels a frame; what a plot widget
    // of 385 pixels shows of it is as much as of a recording of 10,000 frames.
    const plot_area area{0, 0, static_cast<std::int32_t>(frames * 8), 320};
    // The callback picks the steps to sample for each curve. At 8 pixels a step, pixel 4,000,000
    // is step 500,000, deep in the part without lines.
    const auto shown = view.get_plots().get_shown_curves(
        [&area](std::size_t steps) { return visible_steps(steps, area, 4000000, 4000385); });
    ASSERT_EQ(shown.size(), 13u);
    const step_range real = visible_steps(10000, {0, 0, 80000, 320}, 40000, 40385);
    for (const auto& curve : shown) {
        EXPECT_EQ(curve.steps, frames);
        EXPECT_EQ(curve.samples.size(), real.count);
    }
    // 385 / 8 is 48 whole steps; the 3 leave room for steps cut by the edges.
    EXPECT_LE(real.count, 385u / 8 + 3);
    // The first frame shows its line, the others the dots of a missing one.
    view.get_plots().set_column(0);
    const auto first = view.get_plots().get_shown_curves([](std::size_t) { return step_range{0, 2}; });
    EXPECT_EQ(first[0].samples, (std::vector<double>{2.0, 0.0}));
}

}  // namespace kelo::monitoring
