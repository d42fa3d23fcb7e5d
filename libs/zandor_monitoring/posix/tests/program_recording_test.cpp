#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"
#include "libs/zandor_monitoring/posix/tests/support/scripted_chooser.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelo::test {
namespace {

using std::chrono_literals::operator""s;

// A program that shows no live data records no frame: each way a recording
// of it ends removes the pair.
class recording_here : public program_run {
protected:
    // Starts the program, waits for its whole window and starts a recording.
    void start_and_record(std::string& id, geometry& g, picture<4>& shot)
    {
        ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "recording.png"));
        ASSERT_NO_FATAL_FAILURE(record(g));
    }

    // After a stop while the window shows: a box says the recording was
    // removed, nothing of it is left, and once the box is answered the record
    // button looks as it did before the recording (`before`, the pointer
    // away from it).
    void expect_removed_with_a_box(const std::string& id, geometry& g, picture<4>& shot, const picture<4>& before,
                                   const std::string& kept_as)
    {
        const bool box = box_once_still(id, g, shot, "stopped.png").has_value();
        keep_beside_the_test("stopped.png", kept_as);
        EXPECT_TRUE(box) << "no box after the recording stopped";
        EXPECT_TRUE(recordings_left().empty()) << "left:" << left_text();
        if (!box)
            return;
        tool({"xdotool", "key", "Return"});
        EXPECT_TRUE(box_gone(id, g, shot, "stopped.png")) << "Enter left the box";
        tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
        EXPECT_TRUE(poll_until(
            [&] {
                return screenshot("stopped.png", shot) &&
                       changed_pixels(before, shot, g.x + record_x - 30, g.y + record_y - 5, 60, 10) == 0;
            },
            30s))
            << "the record button still shows a recording";
    }
};

// The record button again after a search: the search's refreshes held no
// row, so they are no frames.
TEST_F(recording_here, stopped_by_its_button_after_a_search_it_is_removed_and_a_box_says_so)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_record(id, g, shot));
    const picture<4> before = shot;
    click_in(g, 130, 156);
    tool({"xdotool", "windowfocus", "--sync", id, "type", "abc"});
    tool({"xdotool", "key", "Return"});
    // The search is done and drawn before the button is pressed again.
    ASSERT_TRUE(wait_until_still(id, g, shot, "searched.png"));
    click_in(g, record_x, record_y);
    expect_removed_with_a_box(id, g, shot, before, "program_run_record_after_a_search.png");
    quit();
}

// Opening a recording stops the one running, as the button does.
TEST_F(recording_here, stopped_by_opening_a_recording_it_is_removed_and_a_box_says_so)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_record(id, g, shot));
    const picture<4> before = shot;
    ASSERT_NO_FATAL_FAILURE(open_recording_and_wait_for_its_list(g, shot, "opened.png"));
    expect_removed_with_a_box(id, g, shot, before, "program_run_record_then_open.png");
    quit();
}

// Opening a file that is no recording stops the one running too: one box
// says both, that the recording was removed and why the file could not be
// opened. It stands taller, its bar higher in the window, than the box of
// the same open made without a recording.
TEST_F(recording_here, stopped_by_an_open_that_fails_it_is_removed_and_the_opens_box_says_so_too)
{
    const std::string bad = folder_ / "bad.kvr";
    write_text_file(bad, "not json");
    use_chooser_answering(folder_, display_, environment_, bad);
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "recording.png"));
    const auto open_and_read_the_box = [&](const std::string& kept_as) {
        choose_open_recording(g, shot);
        std::optional<bar_rect> bar;
        EXPECT_TRUE(poll_until([&] { return (bar = box_once_still(id, g, shot, "told.png")).has_value(); }, 60s))
            << "no box after the open\n" << read_text_file(folder_ / "program.txt");
        keep_beside_the_test("told.png", kept_as);
        tool({"xdotool", "key", "Return"});
        EXPECT_TRUE(box_gone(id, g, shot, "told.png")) << "Enter left a box";
        return bar;
    };
    const std::optional<bar_rect> alone = open_and_read_the_box("program_run_open_fails.png");
    ASSERT_TRUE(alone.has_value());
    ASSERT_NO_FATAL_FAILURE(record(g));
    const std::optional<bar_rect> both = open_and_read_the_box("program_run_record_then_open_fails.png");
    ASSERT_TRUE(both.has_value());
    EXPECT_LT(both->top, alone->top) << "the box says no more than the open's";
    EXPECT_TRUE(recordings_left().empty()) << "left:" << left_text();
    quit();
}

// The program's end stops a recording: no box can say it, the log does.
// A closed terminal hangs it up, another program may destroy its window, and
// the display may go away (the X server ends with the session).
enum class program_end {
    ctrl_alt_shift_q,
    quit_box_answered_with_enter,
    terminate_signal,
    interrupt_signal,
    hangup_signal,
    window_destroyed,
    display_lost
};

const char* name_of(program_end end)
{
    switch (end) {
    case program_end::ctrl_alt_shift_q:
        return "ctrl_alt_shift_q";
    case program_end::quit_box_answered_with_enter:
        return "quit_box_answered_with_enter";
    case program_end::terminate_signal:
        return "terminate_signal";
    case program_end::interrupt_signal:
        return "interrupt_signal";
    case program_end::hangup_signal:
        return "hangup_signal";
    case program_end::window_destroyed:
        return "window_destroyed";
    case program_end::display_lost:
        return "display_lost";
    }
    return "unknown";
}

void PrintTo(program_end end, std::ostream* out)
{
    *out << name_of(end);
}

class recording_at_the_end : public recording_here, public ::testing::WithParamInterface<program_end> {
protected:
    void ask_to_end(const std::string& id, geometry& g)
    {
        switch (GetParam()) {
        case program_end::ctrl_alt_shift_q:
            tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+alt+shift+q"});
            return;
        case program_end::quit_box_answered_with_enter: {
            picture<4> shot;
            std::optional<bar_rect> bar;
            ASSERT_TRUE(ask_to_quit_and_wait_for_the_box(id, g, shot, bar)) << "no quit box";
            tool({"xdotool", "key", "Return"});
            return;
        }
        case program_end::terminate_signal:
            program_process_->signal(SIGTERM);
            return;
        case program_end::interrupt_signal:
            program_process_->signal(SIGINT);
            return;
        case program_end::hangup_signal:
            program_process_->signal(SIGHUP);
            return;
        case program_end::window_destroyed:
            tool({"xdotool", "windowclose", id});
            return;
        case program_end::display_lost:
            x_server_->signal(SIGTERM);
            ASSERT_TRUE(x_server_->wait_exit(step_limit).has_value()) << "the X server did not end";
            return;
        }
    }

    // A lost display is a failure the program cannot mend: it says so in its status.
    int exit_code() const { return GetParam() == program_end::display_lost ? 1 : 0; }
};

TEST_P(recording_at_the_end, is_removed_and_the_log_names_it)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_record(id, g, shot));
    const std::string name = recordings_left().front().substr(0, recordings_left().front().find('.'));
    ASSERT_NO_FATAL_FAILURE(ask_to_end(id, g));
    EXPECT_TRUE(ends_saying_it_stopped(exit_code()));
    // What a quit writes, the display lost or not.
    EXPECT_TRUE(std::filesystem::exists(folder_ / "qor_zandor_monitoring.config"));
    EXPECT_TRUE(recordings_left().empty()) << "left:" << left_text();
    EXPECT_NE(removed_line().find(name), std::string::npos) << "no line names " << name << ":\n"
                                                             << log_text(folder_.path());
}

INSTANTIATE_TEST_SUITE_P(, recording_at_the_end,
                         ::testing::Values(program_end::ctrl_alt_shift_q, program_end::quit_box_answered_with_enter,
                                           program_end::terminate_signal, program_end::interrupt_signal,
                                           program_end::hangup_signal, program_end::window_destroyed,
                                           program_end::display_lost),
                         [](const ::testing::TestParamInfo<program_end>& info) { return name_of(info.param); });

// Asked to end while the file chooser is open, the program does not wait
// for the chooser: the chooser goes with it, and the recording as at any end.
class chooser_open_at_the_end : public recording_at_the_end {
protected:
    // A chooser that never answers and says its process id.
    void use_chooser_that_waits()
    {
        const std::string zenity = stand_in_folder() + "/zenity";
        std::filesystem::create_directories(stand_in_folder());
        write_text_file(zenity, "#!/bin/sh\necho $$ > '" + folder_ / "chooser.part" + "'\nmv '" +
                                    folder_ / "chooser.part" + "' '" + folder_ / "chooser.pid" +
                                    "'\nexec sleep 3600\n");
        std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
    }
    pid_t chooser() const { return static_cast<pid_t>(std::atoi(read_text_file(folder_ / "chooser.pid").c_str())); }
};

TEST_P(chooser_open_at_the_end, ends_it_the_chooser_killed_and_the_recording_removed)
{
    use_chooser_that_waits();
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_record(id, g, shot));
    const std::string name = recordings_left().front().substr(0, recordings_left().front().find('.'));
    ASSERT_NO_FATAL_FAILURE(choose_open_recording(g, shot));
    ASSERT_TRUE(poll_until([&] { return chooser() > 0; }, 60s)) << "no chooser";
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(ask_to_end(id, g));
    EXPECT_TRUE(ends_saying_it_stopped(0));
    std::cout << "ended " << std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count()
              << " s after it was asked (load " << load_average() << ")" << std::endl;
    const bool chooser_runs = ::kill(chooser(), 0) == 0 || errno != ESRCH;
    EXPECT_FALSE(chooser_runs) << "the chooser " << chooser() << " still runs";
    if (chooser_runs)
        ::kill(chooser(), SIGKILL);
    EXPECT_TRUE(recordings_left().empty()) << "left:" << left_text();
    EXPECT_NE(removed_line().find(name), std::string::npos) << "no line names " << name << ":\n"
                                                             << log_text(folder_.path());
}

INSTANTIATE_TEST_SUITE_P(, chooser_open_at_the_end,
                         ::testing::Values(program_end::terminate_signal, program_end::interrupt_signal,
                                           program_end::hangup_signal, program_end::window_destroyed),
                         [](const ::testing::TestParamInfo<program_end>& info) { return name_of(info.param); });

// Started with hang-ups ignored (nohup), the program keeps ignoring them:
// after one it still answers, and its quit box ends it.
TEST_F(program_run, started_with_hang_ups_ignored_it_keeps_running_after_one)
{
    ASSERT_TRUE(on_path("nohup"));
    program_process_ = std::make_unique<child_process>(std::vector<std::string>{"nohup", program_}, environment_,
                                                       folder_ / "program.txt");
    std::string id;
    ASSERT_TRUE(wait_for_window_id(id));
    ASSERT_FALSE(id.empty()) << read_text_file(folder_ / "program.txt");
    geometry g;
    picture<4> shot;
    ASSERT_TRUE(wait_for_title_bar(id, g, shot, "nohup.png", 600, 300));
    ASSERT_TRUE(wait_until_still(id, g, shot, "nohup.png"));
    program_process_->signal(SIGHUP);
    std::optional<bar_rect> bar;
    ASSERT_TRUE(ask_to_quit_and_wait_for_the_box(id, g, shot, bar)) << "no quit box after a hang-up";
    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(ends_saying_it_stopped(0));
}

TEST_F(program_run, a_recording_opens_through_the_file_menu_and_steps_and_network_settings_do_not_crash)
{
    const std::string pair = use_recording_chooser(folder_, display_, environment_);
    ASSERT_FALSE(pair.empty());

    std::string id;
    picture<4> live;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_choose_open_recording(id, g, live, "live.png"));
    const auto click = [&](int x, int y) { click_in(g, x, y); };

    // The recording's host row, then its first thread's rows, opened one
    // level at a time: the profiler rows show the recorded values.
    const int list_x = g.x + 8;
    const int list_y = g.y + 184;
    const int cells_x = g.x + 395;
    picture<4> loaded;
    const bool host_row = poll_until(
        [&] { return screenshot("loaded.png", loaded) && drawn_pixels(loaded, list_x, list_y, 300, 16) > 100; }, 60s);
    keep_beside_the_test("loaded.png", "program_run_recording.png");
    ASSERT_TRUE(host_row) << "no rows after opening " << pair << "\n" << read_text_file(folder_ / "program.txt");
    click(17, 192);
    ASSERT_TRUE(poll_until(
        [&] { return screenshot("loaded.png", loaded) && drawn_pixels(loaded, list_x, list_y + 16, 300, 16) > 40; }, 30s));
    click(27, 208);
    const bool values = poll_until(
        [&] { return screenshot("loaded.png", loaded) && coloured_pixels(loaded, cells_x, list_y + 40, 700, 16) > 300; },
        30s);
    keep_beside_the_test("loaded.png", "program_run_recording.png");
    ASSERT_TRUE(values) << "no recorded values in the profiler rows";

    // The next frame: the frame slider's text goes from 0 to 1.
    click(36, 84);
    picture<4> stepped;
    EXPECT_TRUE(poll_until(
        [&] {
            return screenshot("stepped.png", stepped) &&
                   changed_pixels(loaded, stepped, g.x + 700, g.y + 78, 120, 16) > 10;
        },
        30s));
    keep_beside_the_test("stepped.png", "program_run_stepped.png");

    // Ctrl+Alt+N on a view without a network: a box says so, nothing breaks.
    // The keys carry their modifiers, so one chord is enough however late
    // the program reads it.
    picture<4> told;
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+alt+n"});
    const bool shown = poll_until(
        [&] { return screenshot("told.png", told) && changed_pixels(stepped, told, g.x, g.y, g.width, g.height) > 200; },
        60s);
    keep_beside_the_test("told.png", "program_run_network.png");
    ASSERT_TRUE(shown) << "no information box after Ctrl+Alt+N";
    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(poll_until(
        [&] { return screenshot("told.png", told) && changed_pixels(stepped, told, g.x, g.y, g.width, g.height) < 50; },
        60s))
        << "Enter left the information box";
    EXPECT_TRUE(program_process_->running());

    quit();
    const std::string log = log_text(folder_.path());
    EXPECT_EQ(log.find("could not be opened"), std::string::npos) << log;
}

}  // namespace
}  // namespace kelo::test
