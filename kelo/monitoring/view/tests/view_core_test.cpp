/*
 * Checks how view_core joins the manager's signals, the view's data, the plots and the recorder,
 * from construction through live messages and playback to destruction. The live tests raise
 * header_ready and frame_ready on the manager by hand. A header makes the nodes, and a frame's
 * statistics find them by id, so a header comes first where a node is needed. Results are read
 * from the data and from the flags, which are emptied when taken. Destruction has to finish or
 * remove a running recording, end the connections and wait for a handler that is still at work.
 */
#include "kelo/monitoring/view/view_core.h"

#include "kelo/monitoring/shared_thread_map.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kelo::monitoring {

using kelo::monitoring::test::header_message;
namespace flags = kelo::monitoring::hierarchy_flags;

namespace {

// In a header's tree "n" is a node's name and "c" its children. Merged for host "H", this gives
// the paths H\4242 and H\4242\Frame.
const std::string one_thread = R"([{"n":"4242","c":[{"n":"Frame"}]}])";

// Every manager gets a new thread map, so the tests share no threads.
std::shared_ptr<profiler_network_manager> make_manager()
{
    return std::make_shared<profiler_network_manager>(std::make_shared<shared_thread_map>());
}

// Builds a frame message with a single profiler. `id` is what links it to a node made by a header,
// and `count` is the value the tests look for in the curve.
std::shared_ptr<const profiler_message> shared_frame_message(const std::string& host, std::uint32_t id, std::int32_t count)
{
    auto message = std::make_shared<profiler_message>();
    message->msg_type = profiler_message::frame_kind;
    message->host = host;
    auto timed = std::make_shared<profiler>();
    timed->set_id(id);
    timed->get_cpu_stats().count = count;
    timed->get_cpu_stats().min = 1.0;
    message->frame_profilers.push_back(timed);
    return message;
}

class view_core_test : public kelo::monitoring::test::records_folder_test {};

}  // namespace

TEST_F(view_core_test, a_view_without_manager_connects_nothing)
{
    view_core view(nullptr);
    EXPECT_FALSE(view.is_connected());
    // Construction itself asks for these three refreshes. The second take returns 0 because the
    // first one emptied the flags.
    EXPECT_EQ(view.take_dirty_flags(), view_core::dirty_recording | view_core::dirty_plot_size |
                                           view_core::dirty_hierarchy_size);
    EXPECT_EQ(view.take_dirty_flags(), 0u);
}

TEST_F(view_core_test, the_manager_signals_fill_the_data_and_ask_for_rows_and_cells)
{
    const auto manager = make_manager();
    view_core view(manager);
    ASSERT_TRUE(view.is_connected());
    const std::string local = manager->get_mesh_network().get_server_name();
    // Made from the local name, so it differs from it on whatever machine the test runs.
    const std::string other = local + "-OTHER";

    manager->header_ready(std::make_shared<const profiler_message>(header_message(other, 5, one_thread)));
    EXPECT_EQ(view.take_hierarchy_flags(), flags::rebuild_rows);
    const auto frame = kelo::monitoring::test::node_at(view.get_data(), other + "\\4242\\Frame");

    // Plotted and shown: the frame feeds the curve.
    plot_color color{};
    view.get_plots().add(frame->id, color);
    frame->row_state = hierarchy_node::row_shown;
    // Cleared after the curve is added, so that flag_curves below can come only from the frame.
    view.get_plots().clear_flags();
    manager->frame_ready(shared_frame_message(other, frame->id, 7));
    EXPECT_EQ(view.take_hierarchy_flags(), 0u);  // not the local host
    EXPECT_EQ(view.get_plots().get_flags(), plot_view::flag_curves);
    // The column is chosen after the frame arrived, so the curve must still be able to give the
    // count, 7, of a frame it already holds.
    view.get_plots().set_column(0);
    EXPECT_EQ(view.get_plots().get_shown_curves().at(0).samples.back(), 7.0);
    EXPECT_EQ(view.get_data().live_frames.at(other).size(), 1u);

    // No header came for the local host, so it is the host name alone that brings the request for
    // live cells.
    manager->frame_ready(shared_frame_message(local, 1, 1));
    EXPECT_EQ(view.take_hierarchy_flags(), flags::live_cells);
}

// The program's end: a recording with a frame gets its header; one without
// is removed, and the log says so, as no box can any more.
TEST_F(view_core_test, a_view_destroyed_while_recording_completes_one_with_frames_removes_one_without_and_hears_nothing_more)
{
    const auto manager = make_manager();
    for (const int frames : {1, 0}) {
        std::string header_path;
        std::string data_path;
        // Declared outside the inner block so that it still captures while the view's destructor
        // writes to the log. The two paths are kept outside for the same reason: the recorder is
        // gone when they are checked.
        kelo::test::log_capture capture;
        {
            view_core view(manager);
            ASSERT_TRUE(view.get_recorder()->start_recording());
            header_path = view.get_recorder()->get_header_path();
            data_path = view.get_recorder()->get_data_path();
            // Called directly on the view to make the node H\4242, which the recording below needs
            // as its entry.
            view.on_header(header_message("H", 5, one_thread));
            for (int frame = 0; frame < frames; ++frame) {
                view.get_recorder()->record(*kelo::monitoring::test::node_at(view.get_data(), "H\\4242"), profiler());
                // The header's frame_count of 1 comes from this one finished frame.
                view.get_recorder()->end_frame();
            }
        }
        // Cuts off the four characters of ".kvr", as the log names the pair without its ending.
        const std::string name = header_path.substr(0, header_path.size() - 4);
        const std::string removed = "Profiler: The recording " + name + " held no frame and was removed.";
        if (frames > 0) {
            // rfind with position 0 finds only a match at the very start, so this tests how the
            // header begins.
            EXPECT_EQ(kelo::test::read_text_file(header_path).rfind(R"({"frame_count":1,)", 0), 0u);
            EXPECT_TRUE(std::filesystem::exists(data_path));
            EXPECT_EQ(capture.count_containing(removed), 0);
        } else {
            EXPECT_FALSE(std::filesystem::exists(header_path));
            EXPECT_FALSE(std::filesystem::exists(data_path));
            // The whole log is compared, so the removal must be reported once and nothing else
            // with it.
            EXPECT_EQ(capture.take_texts(), std::vector<std::string>{removed});
        }
    }
    // Nobody listens any more.
    manager->header_ready(std::make_shared<const profiler_message>(header_message("H", 5, one_thread)));
    manager->frame_ready(shared_frame_message("H", 1, 1));
}

TEST_F(view_core_test, a_view_destroyed_while_frames_arrive_waits_for_the_running_handler)
{
    const auto manager = make_manager();
    auto view = std::make_unique<view_core>(manager);
    manager->header_ready(std::make_shared<const profiler_message>(header_message("H", 5, one_thread)));
    // Shared by the test's thread and the sender, hence atomic.
    std::atomic<int> sent{0};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop.load()) {
            manager->frame_ready(shared_frame_message("H", 1, 1));
            ++sent;
        }
    });
    // Makes sure that the sender is well under way before the view goes. This is an EXPECT because
    // leaving the test here would destroy a joinable thread, which ends the program.
    EXPECT_TRUE(kelo::test::wait_until([&] { return sent.load() > 10; }));
    // The view has to go while frames still arrive. Stopping the sender first would leave no
    // handler to wait for.
    view.reset();
    stop = true;
    sender.join();
}

TEST_F(view_core_test, loading_and_closing_a_recording_switch_between_playback_and_live)
{
    view_core view(nullptr);
    view.take_dirty_flags();
    {
        kelo::test::log_capture capture;
        EXPECT_FALSE(view.load_recording(path("missing.kvr"), 1));
    }
    EXPECT_FALSE(view.get_data().is_playing());
    // A failed load changes nothing, so it asks for no refresh.
    EXPECT_EQ(view.take_dirty_flags(), 0u);

    // A pair of one frame with one line of an entry under thread 7.
    kelo::test::write_text_file(path("rec_x.kvr"),
                                R"({"frame_count":1,"root_profiler":{"c":[{"c":[{"c":null,"i":42,"n":"work"}],)"
                                R"("i":3,"n":"7"}],"n":""}})");
    // The second field, 42, is the id the header gives to "work".
    kelo::test::write_text_file(path("rec_x.kvrd"), std::string(profiler_recorder::column_line) +
                                                        "0,42,5,1,1,1,5,0.5,0,1.79769e+308,0,0,0\n");
    // A recording of no frame running meanwhile is removed.
    ASSERT_TRUE(view.get_recorder()->start_recording());
    const std::string empty = view.get_recorder()->get_data_path();
    // The data file's path is given here, not the header's: either file of a pair opens it.
    ASSERT_TRUE(view.load_recording(path("rec_x.kvrd"), 1));
    EXPECT_FALSE(view.get_recorder()->is_recording());
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_TRUE(view.get_data().is_playing());
    // The header's tree starts at thread 7, so the first part of the path is taken from the file
    // name, rec_x.
    EXPECT_EQ(view.get_data().find_node(42)->path, "rec_x\\7\\work");
    EXPECT_EQ(view.take_dirty_flags(), view_core::dirty_recording | view_core::dirty_playback);
    // The live rows have to be cleared as well as new ones made, since playback replaces the whole
    // tree.
    EXPECT_EQ(view.take_hierarchy_flags(),
              flags::rebuild_rows | flags::clear_rows | flags::recorded_cells);
    EXPECT_NE(view.get_plots().get_flags() & plot_view::flag_plot_item, 0u);

    view.close_recording();
    EXPECT_FALSE(view.get_data().is_playing());
    // The recorded nodes leave with the recording.
    EXPECT_EQ(view.get_data().find_node(42), nullptr);
    EXPECT_EQ(view.take_dirty_flags(), view_core::dirty_recording | view_core::dirty_playback);
}

}  // namespace kelo::monitoring
