/*
 * Checks how the main view behaves over time: switching profiling on and off, loading and stepping
 * recordings, following a resize and hearing from the network. Instead of the full layout, the
 * fixture builds a small tree of widgets with the ids the view looks for. Most tests change some
 * state, ask for the matching work through dirty bits or flags, call update and then read the
 * widgets. The current repository and the records directory belong to the whole process, so the
 * fixture sets them up for each test and puts them back in order afterwards.
 */
#include "kelo/monitoring/view/main_view.h"

#include "kelo/directory_registry.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/menu.h"
#include "kelo/gl/ui/wixel/menu_button.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/monitoring/profiler_repositories.h"
#include "kelo/monitoring/shared_thread_map.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace kelo::monitoring {

using kelo::monitoring::test::base;
using kelo::wixel::test::fake_toggle;
using kelo::wixel::test::test_container;
using ui_access = kelo::wixel::wixel_interface::state_access;
namespace flags = kelo::monitoring::hierarchy_flags;

namespace {

// The repository that the view switches on and off. It belongs to a singleton, so its state
// outlives a test.
repository& current()
{
    return *profiler_repositories::instance()->get_current();
}

// The widgets the view's update and controls address, as the layout makes
// them, inside an application window.
class main_view_test : public kelo::wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        wixel_fixture::SetUp();
        // The old directory is kept before it is replaced, so TearDown can restore it. From here
        // on recordings started by a test are written to the temporary folder.
        previous_records_ = kelo::directory_registry::instance()->get_directory(kelo::directory_registry::records_key);
        kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, folder_.path());
        // Starts from a known state, as a test before this one may have left profiling on.
        current().set_enabled(false);

        window_ = new test_container("application", 11, 9);
        // Puts the window straight into the ui's list of top containers. It stands for the
        // application window around the view, which one test minimises.
        ui_access::top_containers(ui()).push_back(window_);
        profiling_ = add(*window_, new test_container("Profiling", base + 1, 9));
        // The height of 600, the panel's y of 50 and the list's y of 30 are the numbers behind the
        // heights expected in the resize test.
        profiling_->set_size(800, 600);
        // The "File" drop-down of the view's menu bar.
        auto bar = kelo::wixel::make_shared_item<kelo::wixel::menu>("", kelo::wixel::invalid_id);
        auto* file = new kelo::wixel::contextual_menu("File", base + 3, nullptr);
        file->insert_item(new kelo::wixel::menu_button("Open Recording", base + 8));
        resume_ = new kelo::wixel::menu_button("Resume live preview", base + 7);
        file->insert_item(resume_);
        bar->insert_item(file);
        profiling_->set_menu(bar);
        live_ = add(*profiling_, new test_container("", base + 28, 9));
        enable_ = add(*live_, new fake_toggle(base + 29, true));
        playback_ = add(*profiling_, new test_container("", base + 32, 9));
        // As in the real layout, the playback controls start disabled and the live ones enabled.
        playback_->set_enabled(false);
        slider_ = add(*playback_, new kelo::wixel::slider("", base + 35, 0.0, 0.0, 100.0));
        panel_ = add(*profiling_, new test_container("", base + 2, 9));
        panel_->set_placement(0);
        panel_->set_position(0, 50);
        hierarchy_ = add(*panel_, new test_container("Hierarchy", base + 17, 9));
        list_ = add(*hierarchy_, new kelo::wixel::list("", base + 20, true, false, true, {0, 0}));
        list_->set_placement(0);
        list_->set_position(0, 30);
        plot_ = add(*panel_, new test_container("Plot", base + 36, 9));
        area_ = add(*plot_, new test_container("", base + 37, 9));
        scale_ = add(*plot_, new test_container("", base + 39, 9));
        // Takes the place of fill_gui: the view gets the base id and finds the widgets above by
        // their offsets. It comes last, when the tree is complete.
        view_.set_base_id(base);
    }
    void TearDown() override
    {
        // The view goes first. Its end stops a running recording, which works on files in the
        // records directory, so this has to happen before the old directory is put back.
        view_.reset();
        current().set_enabled(false);
        kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, previous_records_);
        wixel_fixture::TearDown();
    }

    // Inserts the child and gives it back with its own type, so that SetUp can create, insert and
    // keep an item in one expression.
    template <class T>
    T* add(kelo::wixel::container& parent, T* child)
    {
        parent.insert_item(child);
        return child;
    }

    // Three frames of thread 1234's draw (id 111), missing from frame 1.
    std::string write_pair()
    {
        // The base name is shared by both files. The .kvr file holds the tree and the .kvrd file
        // the values per frame.
        const std::string base_name = (std::filesystem::path(folder_.path()) / "rec_test").string();
        kelo::test::write_text_file(
            base_name + ".kvr",
            R"({"frame_count":3,"root_profiler":{"c":[{"c":[{"c":null,"i":111,"n":"draw"}],"i":222,"n":"1234"}],"n":""}})");
        // There is a row for frame 0 with 2 calls and 10 for the CPU usage, and one for frame 2
        // with 4 calls and 20. The frame count of 3 in the other file is what makes frame 1 exist
        // without values.
        kelo::test::write_text_file(base_name + ".kvrd",
                                    "frame_index,signature,num_iter,cpu_last_value,cpu_min_value,cpu_max_value,"
                                    "cpu_total_value,cpu_usage_value,gpu_last_value,gpu_min_value,gpu_max_value,"
                                    "gpu_total_value,gpu_usage_value\n"
                                    "0,111,2,1,1,1,2,10,0,1.79769e+308,0,0,0\n"
                                    "2,111,4,1,1,1,4,20,0,1.79769e+308,0,0,0\n");
        return base_name + ".kvr";
    }

    // Holds the view so that a test can destroy it before the fixture ends. It has no network
    // manager.
    struct view_holder {
        std::unique_ptr<main_view> view = std::make_unique<main_view>(nullptr);
        main_view* operator->() { return view.get(); }
        // May be called twice: a test that has already destroyed the view is still followed by the
        // call in TearDown. After it the view must not be used through the arrow operator.
        void reset() { view.reset(); }
        void set_base_id(std::int32_t id) { view->set_base_id(id); }
    };

    kelo::test::temp_folder folder_;
    std::string previous_records_;
    // These pointers lead into the tree made by SetUp. A test that takes an item out of the tree
    // must not use its pointer afterwards.
    test_container* window_ = nullptr;
    test_container* profiling_ = nullptr;
    kelo::wixel::menu_button* resume_ = nullptr;
    test_container* live_ = nullptr;
    fake_toggle* enable_ = nullptr;
    test_container* playback_ = nullptr;
    kelo::wixel::slider* slider_ = nullptr;
    test_container* panel_ = nullptr;
    test_container* hierarchy_ = nullptr;
    kelo::wixel::list* list_ = nullptr;
    test_container* plot_ = nullptr;
    test_container* area_ = nullptr;
    test_container* scale_ = nullptr;
    view_holder view_;
};

}  // namespace

TEST_F(main_view_test, a_view_without_manager_connects_nothing)
{
    EXPECT_FALSE(view_->is_connected());
    EXPECT_EQ(view_->get_manager(), nullptr);
}

// News of the servers arrives on a network thread, but the dialog may only be touched on the main
// thread. The view therefore remembers the news and calls the refresh from its next update.
TEST_F(main_view_test, server_changes_reach_the_dialog_on_the_main_thread_only)
{
    const auto manager = std::make_shared<profiler_network_manager>(std::make_shared<shared_thread_map>());
    main_view networked(manager);
    networked.set_base_id(base);
    EXPECT_TRUE(networked.is_connected());
    int refreshes = 0;
    const auto main_thread = std::this_thread::get_id();
    networked.set_servers_refresh([&] {
        ++refreshes;
        EXPECT_EQ(std::this_thread::get_id(), main_thread);
    });
    std::thread network([&] { manager->get_mesh_network().servers_changed(); });
    // After the join the news has certainly arrived, so a count of 0 means it is waiting and not
    // that it is late.
    network.join();
    EXPECT_EQ(refreshes, 0);
    networked.update();
    EXPECT_EQ(refreshes, 1);
    // One change gives one refresh. An update without further news must not repeat it.
    networked.update();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(main_view_test, news_from_the_networks_threads_ends_the_main_threads_rest)
{
    // Starts with a new queue, so that no wake left over from another test can end the waits
    // counted here.
    kelo::gl::message_queue::destroy_instance();
    kelo::gl::message_queue& queue = *kelo::gl::message_queue::instance();
    // A platform that only counts the waits it was asked for: a woken
    // queue ends its wait before it asks.
    int platform_waits = 0;
    // The pump stands in for the platform. It returns at once, so a missing wake shows up as a
    // counted wait and does not hang the test.
    queue.set_event_pump([&](int wait_ms) {
        platform_waits += wait_ms != 0 ? 1 : 0;
        return true;
    });
    const auto manager = std::make_shared<profiler_network_manager>(std::make_shared<shared_thread_map>());
    main_view networked(manager);
    // The three kinds of news the manager can bring from its threads. Each one must wake the queue
    // by itself.
    const std::pair<const char*, std::function<void()>> news[] = {
        {"the hosts changed", [&] { manager->get_mesh_network().servers_changed(); }},
        {"a header", [&] {
             manager->header_ready(std::make_shared<const profiler_message>(
                 kelo::monitoring::test::header_message("H", 5, R"([{"n":"4242","c":[{"n":"Frame"}]}])")));
         }},
        {"a frame", [&] {
             auto frame = std::make_shared<profiler_message>();
             frame->msg_type = profiler_message::frame_kind;
             frame->host = "H";
             manager->frame_ready(frame);
         }},
    };
    for (const auto& [what, arrive] : news) {
        std::thread network(arrive);
        network.join();
        // The wait of -1 is not 0, so the pump would count it if the queue passed it on. A queue
        // already woken by the news returns without doing so.
        queue.wait(-1);
        EXPECT_EQ(platform_waits, 0) << what;
        // Cleared for the next kind of news, so that one failure is not counted against the ones
        // after it.
        platform_waits = 0;
    }
    // The pump refers to platform_waits, a local variable of this test, so the queue must not live
    // on with it.
    kelo::gl::message_queue::destroy_instance();
}

TEST_F(main_view_test, profiling_runs_only_while_the_view_is_shown_and_not_minimised)
{
    view_->update();
    EXPECT_TRUE(current().is_enabled());

    ASSERT_TRUE(view_->get_recorder()->start_recording());
    // It is the window around the view that is minimised, not the view's own widget. The view
    // notices this in its next update, which also ends the running recording.
    window_->minimize();
    view_->update();
    EXPECT_FALSE(current().is_enabled());
    EXPECT_FALSE(view_->get_recorder()->is_recording());

    window_->restore();
    view_->update();
    EXPECT_TRUE(current().is_enabled());

    ASSERT_TRUE(view_->get_recorder()->start_recording());
    // Unlike minimising, show takes effect at once: profiling and the recording are off before any
    // update.
    view_->show(false);
    EXPECT_FALSE(current().is_enabled());
    EXPECT_FALSE(view_->get_recorder()->is_recording());
    view_->show(true);
    EXPECT_TRUE(current().is_enabled());

    // "Enable" off: the view does not switch profiling on.
    view_->enable(false);
    // The view and its toggle are both set to off, so that neither of them asks for profiling when
    // update runs.
    enable_->set_state_field(false);
    view_->update();
    EXPECT_FALSE(current().is_enabled());
}

TEST_F(main_view_test, a_loaded_recording_switches_profiling_off_and_keeps_it_off)
{
    view_->update();
    ASSERT_TRUE(current().is_enabled());
    ASSERT_TRUE(view_->get_recorder()->start_recording());
    ASSERT_TRUE(view_->load_recording(write_pair()));
    // Loading switches profiling off and stops the recorder within the call itself, without
    // waiting for an update.
    EXPECT_FALSE(current().is_enabled());
    EXPECT_FALSE(view_->get_recorder()->is_recording());
    // The view is still shown and enabled, which would normally switch profiling on. The loaded
    // recording must take precedence until it is closed.
    view_->update();
    EXPECT_FALSE(current().is_enabled());

    view_->close_recording();
    view_->update();
    EXPECT_TRUE(current().is_enabled());
}

TEST_F(main_view_test, update_says_when_it_changed_what_the_view_shows)
{
    // Updates until one changes nothing; false when that never comes.
    const auto settles = [this] {
        for (int i = 0; i < 10; ++i)
            if (!view_->update())
                return true;
        return false;
    };
    // A new view lays itself out once, then has nothing to change.
    EXPECT_TRUE(view_->update());
    EXPECT_TRUE(settles());

    ASSERT_TRUE(view_->load_recording(write_pair()));
    EXPECT_TRUE(view_->update());
    EXPECT_TRUE(settles());
    // A playback step.
    step_playback(view_->get_data(), 1);
    view_->get_core().request_dirty(view_core::dirty_playback);
    view_->on_playback_frame();
    EXPECT_TRUE(view_->update());
    EXPECT_TRUE(settles());

    // Live data: a frame received asks for its cells and its curves.
    view_->close_recording();
    EXPECT_TRUE(settles());
    view_->get_plots().request(plot_view::flag_curves);
    EXPECT_TRUE(view_->update());
    // A request for live cells is used up by a single update: the first reports a change, and the
    // second has nothing left to do.
    view_->get_core().request_hierarchy(flags::live_cells);
    EXPECT_TRUE(view_->update());
    EXPECT_FALSE(view_->update());
}

TEST_F(main_view_test, resume_live_preview_is_offered_only_with_a_recording)
{
    view_->update();
    // The entry follows the recording in update, so each of the three states is checked after one.
    EXPECT_FALSE(resume_->enabled());
    ASSERT_TRUE(view_->load_recording(write_pair()));
    view_->update();
    EXPECT_TRUE(resume_->enabled());
    view_->close_recording();
    view_->update();
    EXPECT_FALSE(resume_->enabled());
}

TEST_F(main_view_test, playback_switches_the_controls_and_the_slider_follows_the_frame)
{
    ASSERT_TRUE(view_->load_recording(write_pair()));
    view_->update();
    EXPECT_TRUE(playback_->enabled());
    EXPECT_FALSE(live_->enabled());
    EXPECT_EQ(slider_->get_value(), 0.0);
    // The slider runs over the recording's frames.
    EXPECT_EQ(slider_->get_min_value(), 0.0);
    // The slider counts frames from 0, so three recorded frames give a maximum of 2. The slider
    // was made with a different range.
    EXPECT_EQ(slider_->get_max_value(), 2.0);

    // Five steps from frame 0 would lead to frame 5. The frame stops at the last one, 2, and the
    // slider and the plot's cursor must agree on it.
    step_playback(view_->get_data(), 5);
    view_->get_core().request_dirty(view_core::dirty_playback);
    view_->on_playback_frame();
    view_->update();
    EXPECT_EQ(slider_->get_value(), 2.0);
    EXPECT_EQ(view_->get_plots().get_cursor(), 2.0f);

    view_->close_recording();
    view_->update();
    EXPECT_FALSE(playback_->enabled());
    EXPECT_TRUE(live_->enabled());
}

TEST_F(main_view_test, a_load_and_a_step_ask_for_the_recorded_cells_and_nothing_without_a_recording)
{
    // Without a recording there is no frame to show, so the call must leave the flags and the
    // cursor as they were.
    view_->on_playback_frame();
    EXPECT_EQ(view_->get_core().get_hierarchy_flags(), 0u);
    EXPECT_EQ(view_->get_plots().get_cursor(), 0.0f);

    // The bits set at construction are removed first. The comparisons below are exact and would
    // otherwise see them as well.
    view_->get_core().take_dirty_flags();
    view_->get_plots().clear_flags();
    ASSERT_TRUE(view_->load_recording(write_pair()));
    // A load: the rows are made again from the first recorded frame, the
    // plot becomes the recorded one, the menu and the controls follow.
    EXPECT_EQ(view_->get_core().take_hierarchy_flags(),
              flags::rebuild_rows | flags::clear_rows | flags::recorded_cells);
    // Masked, because a load may ask the plot for more than this. The bit for the new plot item is
    // the one that must be there.
    EXPECT_EQ(view_->get_plots().get_flags() & plot_view::flag_plot_item, plot_view::flag_plot_item);
    EXPECT_EQ(view_->get_core().get_dirty_flags(), view_core::dirty_recording | view_core::dirty_playback);
    EXPECT_EQ(*view_->get_data().frame_index, 0);
    view_->get_plots().clear_flags();
    view_->on_playback_frame();
    // A step within the recording asks for new cell values and curves but not for new rows, as the
    // tree of profilers is the same in all its frames.
    EXPECT_EQ(view_->get_core().get_hierarchy_flags(), flags::recorded_cells);
    EXPECT_EQ(view_->get_plots().get_flags(), plot_view::flag_curves);
}

TEST_F(main_view_test, a_resize_gives_the_hierarchy_and_its_list_the_height_left_in_the_view)
{
    // The first update lays out: the dirty bits are set at construction.
    // The panel at y 50 gets what is left of 600 above the 2 pixel margin.
    view_->update();
    EXPECT_EQ(hierarchy_->height(), 548);
    EXPECT_EQ(hierarchy_->min_size().height, 548);
    EXPECT_EQ(hierarchy_->max_size().height, 548);
    // The list starts at y 30 inside the hierarchy and keeps 2 free, which leaves 548 - 2 - 30 =
    // 516.
    EXPECT_EQ(list_->max_size().height, 548 - 2 - 30);

    profiling_->set_size(800, 700);
    view_->update();
    EXPECT_EQ(hierarchy_->height(), 548);  // nothing asked
    // The new size is taken up only when the dirty bit asks for it. Then 700 - 50 - 2 gives 648.
    view_->get_core().request_dirty(view_core::dirty_view_size);
    view_->update();
    EXPECT_EQ(hierarchy_->height(), 648);
}

// The program's end: the recording is stopped as every recording is, and
// one of no frame leaves nothing behind; the log says so.
TEST_F(main_view_test, a_view_destroyed_while_recording_no_frame_removes_the_recording_and_logs_it)
{
    ASSERT_TRUE(view_->get_recorder()->start_recording());
    // The capture begins after the recording has started, so it holds what the end of the view
    // logs.
    kelo::test::log_capture capture;
    view_.reset();
    // No pair is written in this test, so anything found in the folder would come from the
    // recording.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
    EXPECT_EQ(capture.count_containing("held no frame and was removed."), 1);
}

TEST_F(main_view_test, stepping_a_loaded_recording_shows_each_frame_in_the_cells_and_the_cursor)
{
    ASSERT_TRUE(view_->load_recording(write_pair()));
    view_->update();
    const auto entries = list_->get_list_items();
    ASSERT_EQ(entries.size(), 3u);  // the pair's host entry, thread 1234, draw
    EXPECT_EQ(entries[2]->get_name(), "draw");
    // Reads a cell of the draw row, the third in the list. The row is looked up on each call,
    // because an update may make the rows again. A cell has the id column + 1 within its row.
    const auto draw_cell = [&](std::int32_t column) {
        auto* row = static_cast<kelo::wixel::container*>(list_->get_list_items()[2]->get_parent());
        return row->get_item(column + 1, kelo::wixel::item_type::label)->get_name();
    };
    // Column 0 shows the number of calls, filled up with blanks to five characters, and column 4
    // the CPU usage with one decimal.
    EXPECT_EQ(draw_cell(0), "    2");
    EXPECT_EQ(draw_cell(4), "10.0");
    struct case_ {
        std::int32_t step;
        std::string calls;
        float cursor;
    };
    // The steps lead from frame 0 to 1, to 2, again to 2 because it is the last, and back to 0.
    // Frame 1 has no values for draw, so its cell shows dots and not the number of the frame
    // before.
    for (const case_& c : {case_{1, "...", 1.0f}, case_{1, "    4", 2.0f}, case_{1, "    4", 2.0f}, case_{-2, "    2", 0.0f}}) {
        step_playback(view_->get_data(), c.step);
        view_->get_core().request_dirty(view_core::dirty_playback);
        view_->on_playback_frame();
        view_->update();
        EXPECT_EQ(draw_cell(0), c.calls) << c.cursor;
        EXPECT_EQ(view_->get_plots().get_cursor(), c.cursor);
        EXPECT_EQ(slider_->get_value(), c.cursor);
    }
    // Stepping changes the cells in place and must not add rows.
    EXPECT_EQ(list_->get_list_items().size(), 3u);
}

TEST_F(main_view_test, the_commands_reach_the_list_through_its_port)
{
    // The port only needs the list itself, so it can be had before a recording is loaded.
    EXPECT_NE(view_->make_list_port(), nullptr);
    ASSERT_TRUE(view_->load_recording(write_pair()));
    view_->update();
    // Index 2 is the draw row, after the host entry and the thread. Through the port it is known
    // by its profiler id, 111.
    list_->set_selected(2);
    auto port = view_->make_list_port();
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->get_selected_ids().size(), 1u);
    EXPECT_EQ(port->get_selected_ids()[0], 111u);
    // The command takes the selected ids from the port and adds a curve for a profiler that has
    // none yet.
    toggle_plot(view_->get_data(), view_->get_plots(), *port);
    EXPECT_TRUE(view_->get_plots().has_curve(111));
    // The whole recording at once: frame f at step f, 0 where it is missing.
    view_->get_plots().set_column(0);
    EXPECT_EQ(view_->get_plots().get_shown_curves().at(0).samples, (std::vector<double>{2.0, 0.0, 4.0}));

    list_->remove_item(list_->get_list_items()[0]);
    hierarchy_->remove_item(list_, true);
    // The list has left the tree, so the fixture's pointer is cleared. A port asked for now must
    // be null, because the view looks for the list anew and does not find it.
    list_ = nullptr;
    EXPECT_EQ(view_->make_list_port(), nullptr);
}

}  // namespace kelo::monitoring
