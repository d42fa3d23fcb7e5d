#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/profiling_data.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/monitoring/view/cell_passes.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/string_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace kelo::monitoring;
using kelo::monitoring::test::fake_list;
using kelo::monitoring::test::node_at;
namespace flags = kelo::monitoring::hierarchy_flags;

namespace {

// Profiler rows exist for every shown profiler entry; the cells land here.
class fake_rows : public row_cells_sink {
public:
    std::map<std::uint32_t, row_cells> cells;

    bool has_cells(const hierarchy_node& node) const override
    {
        return node.kind == hierarchy_node::kind_profiler && node.row_state == hierarchy_node::row_shown;
    }
    void set_cells(hierarchy_node& node, const row_cells& written) override { cells[node.id] = written; }
};

void show_all_rows(view_data& data)
{
    data.for_each_node([](hierarchy_node& node) { node.row_state = hierarchy_node::row_shown; });
}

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
        fake_rows rows;
        profiler_recorder recorder;
        ASSERT_TRUE(recorder.start_recording());
        for (int frame = 0; frame < frame_count; ++frame) {
            for (int call = 0; call <= frame; ++call) {
                render->start("Frame", false);
                render->start("Draw", false);
                render->stop_current_node();
                render->stop_current_node();
            }
            network->start("Net", false);
            network->start("recv", false);
            network->stop_current_node();
            network->stop_current_node();

            merge_header(live, decode(&serialize_header, threads), "HOST");
            show_all_rows(live);
            store_frame(live, decode(&serialize_frame, threads), "HOST", plots);
            update_live_cells(live, &recorder, rows);
            render->reset_stats(false);
            network->reset_stats(false);
        }
        ASSERT_TRUE(recorder.stop_recording());
        for (const char* path : {"HOST\\4242\\Frame", "HOST\\4242\\Frame\\Draw", "HOST\\17\\Net",
                                 "HOST\\17\\Net\\recv"})
            live_ids_[path] = node_at(live, path)->id;
        pair_path_ = recorder.get_header_path();
        ASSERT_EQ(rows.cells.size(), 4u);
    }

    void load_pair()
    {
        recording_header header;
        std::vector<recording_frame> frames;
        ASSERT_TRUE(profiler_recorder::load_record(pair_path_, header, frames));
        start_playback(data_, std::move(header), std::move(frames), "rec", 99);
        show_all_rows(data_);
    }

    std::map<std::string, std::uint32_t> live_ids_;
    std::string pair_path_;
    view_data data_;
    fake_rows rows_;
    plot_view plots_;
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
    EXPECT_EQ(draw->id, live_ids_["HOST\\4242\\Frame\\Draw"]);
    EXPECT_EQ(node_at(data_, "rec\\17\\Net\\recv")->id, live_ids_["HOST\\17\\Net\\recv"]);
    for (const auto& frame : *data_.frames) {
        ASSERT_EQ(frame.size(), 4u);
        for (const auto& line : frame)
            EXPECT_NE(data_.find_node(line.id), nullptr) << line.id;
    }

    // Each step shows that frame's counts in the rows.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(step_playback(data_, frame == 0 ? 0 : 1), frame);
        on_playback_frame(data_, plots_, list_);
        EXPECT_EQ(plots_.get_cursor(), static_cast<float>(frame));
        update_recorded_cells(data_, rows_);
        ASSERT_EQ(rows_.cells.size(), 4u);
        EXPECT_EQ(rows_.cells[draw->id].texts[0], kelo::string_utils::format("%5d", frame + 1));
        EXPECT_EQ(rows_.cells[live_ids_["HOST\\17\\Net"]].texts[0], "    1");
        for (const auto& [id, cells] : rows_.cells) {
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
    EXPECT_EQ(plots_.get_shown_curves().at(0).samples, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(playback_test, a_profiler_missing_from_the_shown_frame_shows_dots)
{
    record_pair(1);
    load_pair();
    // A profiler the recording names but whose line is gone.
    const auto recv = node_at(data_, "rec\\17\\Net\\recv");
    auto& lines = (*data_.frames)[0];
    recording_frame without;
    std::vector<recorded_profiler> kept;
    for (const auto& line : lines) {
        if (line.id != recv->id)
            kept.push_back(line);
    }
    without.merge(kept);
    lines = without;
    recv->active = false;
    update_recorded_cells(data_, rows_);
    EXPECT_EQ(rows_.cells[recv->id].texts[0], "...");
    EXPECT_NE(rows_.cells[node_at(data_, "rec\\17\\Net")->id].texts[0], "...");
}

TEST_F(playback_test, nothing_loaded_requests_nothing)
{
    on_playback_frame(data_, plots_, list_);
    plots_.clear_flags();
    on_playback_frame(data_, plots_, list_);
    EXPECT_EQ(list_.flags, 0u);
    EXPECT_EQ(plots_.get_flags(), 0u);
    EXPECT_EQ(plots_.get_cursor(), 0.0f);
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
