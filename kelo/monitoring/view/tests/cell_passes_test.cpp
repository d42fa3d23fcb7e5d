/*
 * Checks that a live refresh adds a frame to a running recording only when it writes at least one
 * row. The fixture merges one host with a single profiler, "Frame", and marks its rows as shown. A
 * test then stores a frame message, refreshes the cells and compares the rows written with the
 * recorder's frame count. At the end it stops the recording and reads the data file back to see
 * that each counted frame has its line.
 */
#include "kelo/monitoring/view/cell_passes.h"

#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/tests/view_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

namespace kelo::monitoring {

using kelo::monitoring::test::merge;
using kelo::monitoring::test::node_at;

namespace {

// Every profiler entry has a row with cells; the rows written are counted.
class counted_rows : public row_cells_sink {
public:
    int written = 0;

    bool has_cells(const hierarchy_node& node) const override { return node.kind == hierarchy_node::kind_profiler; }
    void set_cells(hierarchy_node&, const row_cells&) override { ++written; }
};

// Only the id and a count of 1 are set; the id must be that of a tree entry for the frame to reach
// its row.
profiler_message frame_message(const std::string& host, std::uint32_t id)
{
    profiler_message message;
    message.msg_type = profiler_message::frame_kind;
    message.host = host;
    auto timed = std::make_shared<profiler>();
    timed->set_id(id);
    timed->get_cpu_stats().count = 1;
    message.frame_profilers.push_back(timed);
    return message;
}

class cell_passes_test : public kelo::monitoring::test::records_folder_test {
protected:
    void SetUp() override
    {
        records_folder_test::SetUp();
        merge(data_, "H", 5, R"([{"n":"4242","c":[{"n":"Frame"}]}])");
        // The entries are marked as if a list had already made their rows, since no list runs
        // here.
        data_.for_each_node([](hierarchy_node& node) { node.row_state = hierarchy_node::row_shown; });
        frame_ = node_at(data_, "H\\4242\\Frame");
    }

    // A frame of the host arrives; the next refresh shows it.
    void arrive() { store_frame(data_, frame_message("H", frame_->id), "H", plots_); }
    void refresh() { update_live_cells(data_, &recorder_, rows_); }
    std::int64_t frames_counted() const
    {
        // The session is read under the recorder's own mutex, held until the count has been copied
        // out.
        std::lock_guard<std::recursive_mutex> guard(recorder_.get_mutex());
        return recorder_.get_session()->header.frame_count_;
    }

    view_data data_;
    plot_view plots_;
    profiler_recorder recorder_;
    counted_rows rows_;
    std::shared_ptr<hierarchy_node> frame_;
};

}  // namespace

TEST_F(cell_passes_test, a_refresh_that_records_no_row_counts_no_frame_and_one_with_rows_counts_one)
{
    ASSERT_TRUE(recorder_.start_recording());

    // A search or a "Show ..." entry refreshes the cells with nothing new.
    refresh();
    EXPECT_EQ(frames_counted(), 0);
    // What arrived has no row to write: its profiler is inactive.
    frame_->active = false;
    // New data does arrive here, so only the inactive profiler keeps the count at 0.
    arrive();
    refresh();
    EXPECT_EQ(rows_.written, 0);
    EXPECT_EQ(frames_counted(), 0);

    frame_->active = true;
    arrive();
    refresh();
    EXPECT_EQ(rows_.written, 1);
    EXPECT_EQ(frames_counted(), 1);
    // Nothing arrived since the last refresh, so the same frame must not be counted twice.
    refresh();
    EXPECT_EQ(frames_counted(), 1);
    arrive();
    refresh();
    EXPECT_EQ(frames_counted(), 2);

    // Each counted frame holds its line.
    ASSERT_TRUE(recorder_.stop_recording());
    const std::string data = kelo::test::read_text_file(recorder_.get_data_path());
    // A data line begins with frame number, profiler id and call count. Together with the "\n0"
    // below, the search is for a line starting "0,<id>,1,".
    const std::string row_of_the_frame = "," + std::to_string(frame_->id) + ",1,";
    EXPECT_EQ(data.substr(0, data.find('\n') + 1), profiler_recorder::column_line);
    EXPECT_NE(data.find("\n0" + row_of_the_frame), std::string::npos) << data;
    EXPECT_NE(data.find("\n1" + row_of_the_frame), std::string::npos) << data;
    // Frames are numbered from 0, so two counted frames end at 1. The refreshes that counted
    // nothing must not have used up a number either.
    EXPECT_EQ(data.find("\n2,"), std::string::npos) << data;
}

}  // namespace kelo::monitoring
