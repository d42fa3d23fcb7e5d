/*
 * Runs the functions behind frame stepping, the frame slider, the plot presets, the typed maximum
 * and the record button against real view, plot and recorder objects. The frame tests first write
 * a recording with record_fixture_pair, load it through view_core and read the shown frame back
 * from the view's data. What a command asks to be refreshed is read from flags. The take_
 * functions empty what they return, so flags raised by earlier steps have to be dropped before a
 * command's own flags can be compared. The table tests of the plot commands make a new plot_view
 * for each case, so no case depends on the one before.
 */
#include "kelo/monitoring/view/view_commands.h"

#include "kelo/monitoring/profiler_recorder.h"
#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/monitoring/view/plot_panel.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/monitoring/view/tests/view_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace kelo::monitoring {

using kelo::monitoring::test::fake_list;
namespace flags = kelo::monitoring::hierarchy_flags;

namespace {

class view_commands_test : public kelo::monitoring::test::records_folder_test {
protected:
    // Opens a new recording of `frames` frames and drops the flags that loading raised in the
    // view, the hierarchy and the plots, so that a test sees only those of its command. It returns
    // void because the ASSERT_ macros need that.
    void load(int frames)
    {
        const std::string pair = test::record_fixture_pair(frames);
        ASSERT_FALSE(pair.empty());
        ASSERT_TRUE(view_.load_recording(pair, 1));
        view_.take_dirty_flags();
        view_.take_hierarchy_flags();
        view_.get_plots().clear_flags();
    }
    // Dereferences the index without a check, so it may be called only after load.
    std::int32_t shown() { return *view_.get_data().frame_index; }

    view_core view_{nullptr};
    // Built from the data of view_, so it has to be declared after view_: members are initialised
    // in the order of their declaration.
    fake_list list_{view_.get_data()};
};

}  // namespace

TEST_F(view_commands_test, steps_stay_within_the_recording)
{
    load(3);
    EXPECT_TRUE(step_frame(view_, list_, -1));
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(step_frame(view_, list_, 1));
    EXPECT_TRUE(step_frame(view_, list_, 1));
    EXPECT_EQ(shown(), 2);
    // With three frames the last index is 2. A step from there would give 3, but the index stays
    // at 2 and the call still returns true, as the step back at the start does.
    EXPECT_TRUE(step_frame(view_, list_, 1));
    EXPECT_EQ(shown(), 2);
    EXPECT_FLOAT_EQ(view_.get_plots().get_cursor(), 2.0f);
    // A step asks for the playback controls to be refreshed, since the slider has to follow it. A
    // move made by the slider itself asks for nothing.
    EXPECT_EQ(view_.take_dirty_flags(), view_core::dirty_playback);
    EXPECT_TRUE(list_.flags & flags::recorded_cells);
    EXPECT_TRUE(view_.get_plots().get_flags() & plot_view::flag_curves);
}

TEST_F(view_commands_test, the_slider_rounds_to_the_nearest_frame_and_keeps_its_place)
{
    load(5);
    struct case_ {
        double value;
        std::int32_t frame;
    };
    // Halves go up: 2.5 gives 3 and 0.5 gives 1, while 2.49 gives 2. Values outside are held at 0
    // and at 4, the last index of five frames. 1e300 and NaN fit no int32, and converting them is
    // undefined in C++, so they have to be dealt with before the conversion; NaN ends at 0.
    const case_ cases[] = {{2.5, 3},   {2.49, 2}, {0.5, 1},  {-3.0, 0},
                           {99.0, 4},  {1e300, 4}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(go_to_frame(view_, list_, c.value));
        EXPECT_EQ(shown(), c.frame) << c.value;
    }
    // The slider is not moved back: no control refresh is asked for.
    EXPECT_EQ(view_.take_dirty_flags(), 0u);
    // The rounding alone, without a view: with 0 as the second argument even 2.0 gives 0, and -0.5
    // gives no negative index.
    EXPECT_EQ(slider_frame(2.0, 0), 0);
    EXPECT_EQ(slider_frame(-0.5, 3), 0);
}

TEST_F(view_commands_test, with_nothing_loaded_steps_and_the_slider_do_nothing)
{
    EXPECT_FALSE(step_frame(view_, list_, 1));
    EXPECT_FALSE(step_frame(view_, list_, -1));
    EXPECT_FALSE(go_to_frame(view_, list_, 2.0));
    EXPECT_FALSE(view_.get_data().is_playing());
    // The refused commands leave the list without any request.
    EXPECT_EQ(list_.flags, 0u);
    view_.take_dirty_flags();  // what construction asked for
    EXPECT_EQ(view_.take_dirty_flags(), 0u);
}

TEST(plot_commands, presets_set_the_column_range_and_ask_for_curves_and_scale)
{
    struct case_ {
        std::int32_t column;
        double max;
        const char* title;
    };
    // The title ties each index to the column it is meant for, so a change in the order of
    // plot_column_labels fails here.
    const case_ cases[] = {{0, 1000.0, "Calls/Sec"}, {2, 50.0, "Avg"}, {4, 100.0, "%"}, {8, 100.0, "%"},
                           {1, 100.0, "Min"}};
    for (const auto& c : cases) {
        plot_view plots;
        // The flags are compared exactly below, so none may be left from construction.
        plots.clear_flags();
        ASSERT_TRUE(preset_plot_column(plots, c.column));
        EXPECT_EQ(plots.get_column(), c.column);
        EXPECT_DOUBLE_EQ(plots.get_y_max(), c.max) << c.column;
        EXPECT_EQ(plots.get_flags(), plot_view::flag_curves | plot_view::flag_scale);
        EXPECT_STREQ(plot_column_labels[static_cast<std::size_t>(c.column)], c.title);
    }
    plot_view plots;
    EXPECT_FALSE(preset_plot_column(plots, 9));
    EXPECT_FALSE(preset_plot_column(plots, -1));
    // A refused column changes nothing: 4 is the column a new plot_view starts with.
    EXPECT_EQ(plots.get_column(), 4);
}

TEST(plot_commands, the_typed_maximum_is_taken_only_when_above_the_minimum)
{
    struct case_ {
        const char* text;
        max_change result;
        double max_after;
    };
    // The minimum is 0, so "0" and "-5" are refused. "100.0004" is too near to the present 100 to
    // count as a change, and the maximum stays exactly 100. The number at the start of "12.5abc"
    // is enough. "1e400" is too large for a double, and "1e39" fits a double but not a float,
    // whose largest value is about 3.4e38.
    const case_ cases[] = {
        {"200", max_change::changed, 200.0},   {"100.0004", max_change::unchanged, 100.0},
        {"12.5abc", max_change::changed, 12.5}, {"", max_change::refused, 100.0},
        {"0", max_change::refused, 100.0},      {"-5", max_change::refused, 100.0},
        {"abc", max_change::refused, 100.0},    {"1e400", max_change::refused, 100.0},
        {"1e39", max_change::refused, 100.0},
    };
    for (const auto& c : cases) {
        plot_view plots;
        plots.clear_flags();
        EXPECT_EQ(set_max_from_text(plots, c.text), c.result) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(plots.get_y_max(), c.max_after) << '"' << c.text << '"';
        // Only a changed maximum raises flags; the unchanged and the refused ones must cause no
        // redraw.
        EXPECT_EQ(plots.get_flags() != 0, c.result == max_change::changed) << '"' << c.text << '"';
    }
}

TEST(plot_commands, a_typed_maximum_of_200_gives_a_scale_of_200_100_0)
{
    plot_view plots;
    ASSERT_EQ(set_max_from_text(plots, "200"), max_change::changed);
    // The texts run from the maximum down to the minimum in equal steps: 200, 100, 0.
    EXPECT_EQ(scale_texts(plots.get_y_min(), plots.get_y_max(), plot_scale_intervals),
              (std::vector<std::string>{"200", "100", "0"}));
}

TEST_F(view_commands_test, record_starts_only_with_profiling_on_and_a_new_file)
{
    profiler_recorder recorder;
    // The second argument says whether profiling is on, the third whether recording is wanted. A
    // refused start gives a message, a successful one below gives none.
    const record_outcome off = toggle_recording(recorder, false, true);
    EXPECT_FALSE(off.recording);
    EXPECT_EQ(off.message, record_needs_profiling_text);
    EXPECT_FALSE(recorder.is_recording());

    const record_outcome on = toggle_recording(recorder, true, true);
    EXPECT_TRUE(on.recording);
    EXPECT_TRUE(on.message.empty());
    EXPECT_TRUE(recorder.is_recording());
}

TEST_F(view_commands_test, a_recording_that_cannot_start_stays_off_and_says_why)
{
    // The records folder is a file: no data file can be made there.
    const std::string blocked = path("blocked");
    // A file in the folder's place stops every user, while a folder without write permission would
    // not stop a privileged one.
    kelo::test::write_text_file(blocked, "x");
    kelo::directory_registry::instance()->set_directory(kelo::directory_registry::records_key, blocked);
    profiler_recorder recorder;
    const record_outcome outcome = toggle_recording(recorder, true, true);
    EXPECT_FALSE(outcome.recording);
    EXPECT_EQ(outcome.message, record_start_failed_text);
}

TEST_F(view_commands_test, a_recording_of_no_frame_is_removed_and_the_user_told)
{
    profiler_recorder recorder;
    ASSERT_TRUE(toggle_recording(recorder, true, true).recording);
    const std::string data = recorder.get_data_path();
    // The data file exists from the start on, before any frame, so stopping has a file to remove.
    ASSERT_TRUE(std::filesystem::exists(data));
    const record_outcome stopped = toggle_recording(recorder, true, false);
    EXPECT_FALSE(stopped.recording);
    EXPECT_EQ(stopped.message, record_empty_removed_text);
    EXPECT_FALSE(std::filesystem::exists(data));
    EXPECT_FALSE(std::filesystem::exists(recorder.get_header_path()));
    // Nothing runs any more: a second stop says nothing.
    EXPECT_TRUE(stop_recording(recorder).message.empty());
}

TEST_F(view_commands_test, a_recording_with_frames_is_kept_and_opens)
{
    // The fixture runs a recorder of its own through two frames and stops it, so the pair on disk
    // is complete before load_record reads it.
    const std::string pair = test::record_fixture_pair(2);
    ASSERT_FALSE(pair.empty());
    recording_header header;
    recording_frames frames;
    EXPECT_TRUE(profiler_recorder::load_record(pair, header, frames));
    EXPECT_EQ(frames.size(), 2u);
}

}  // namespace kelo::monitoring
