#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"
#include "libs/zandor_monitoring/program.h"

#include <poll.h>
#include <signal.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

namespace kelo::test {
namespace {

namespace fs = std::filesystem;
using std::chrono_literals::operator""s;

TEST_F(program_run, starts_draws_its_top_bar_refuses_a_second_instance_and_quits_with_status_0)
{
    program_process_ = start_program("program.txt");
    ASSERT_TRUE(program_process_->started());

    std::string id;
    ASSERT_TRUE(wait_for_window_id(id));
    ASSERT_FALSE(id.empty()) << "no window; the program " << (program_process_->running() ? "runs" : "ended")
                             << ":\n" << read_text_file(folder_ / "program.txt");

    // The window follows the top widget after its first frame; wait for a
    // frame whose title bar is drawn.
    picture<4> shot;
    geometry g;
    const bool drawn = wait_for_title_bar(id, g, shot, "screen.png", 40, 20);
    // Kept beside the test for a look at what the program showed.
    keep_beside_the_test("screen.png", "program_run_screen.png");
    ASSERT_TRUE(drawn) << "no title bar at " << g.x << ", " << g.y << " (" << g.width << " x " << g.height << ")";
    EXPECT_EQ(g.x, 120);
    EXPECT_EQ(g.y, 120);
    EXPECT_GE(title_text_pixels(shot, g.x, g.y, g.width), 30) << "no title text in the bar";
    // Below the bar: the widget's body, no longer the bar's colour.
    EXPECT_FALSE(is_accent_red(pixel(shot, g.x + 2, g.y + 24)));

    // The picture the box will cover, once the start-up's layout is done.
    ASSERT_TRUE(wait_until_still(id, g, shot, "screen.png"));

    // A second start is refused while the first runs: it shows its box,
    // and Enter on the box lets it end.
    auto second = start_program("second.txt", recording_forks(environment_));
    std::string box;
    EXPECT_TRUE(wait_for_shown_window("QOR Netvarro", *second, box));
    ASSERT_FALSE(box.empty()) << read_text_file(folder_ / "second.txt");
    keep_screen_beside_the_test("refused.png", "program_run_refused.png");
    tool({"xdotool", "windowfocus", "--sync", box, "key", "Return"});
    EXPECT_EQ(second->wait_exit(step_limit), std::optional<int>(0));
    EXPECT_NE(read_text_file(folder_ / "second.txt")
                  .find("Another instance of QOR Netvarro is already running, please close/kill it first."),
              std::string::npos);
    EXPECT_EQ(forks_not_of_one_thread(), "");
    EXPECT_TRUE(program_process_->running());
    // The box lay over the window: uncovered, the window is drawn again as it was.
    picture<4> uncovered;
    EXPECT_TRUE(poll_until(
        [&] {
            return screenshot("uncovered.png", uncovered) &&
                   changed_pixels(shot, uncovered, g.x, g.y, g.width, g.height) == 0;
        },
        30s))
        << changed_pixels(shot, uncovered, g.x, g.y, g.width, g.height) << " pixels differ";

    // A quickly typed Ctrl+Alt+Shift+Q quits at once, without a box: the
    // key keeps the modifiers it was typed with, even when the program
    // handles it after they are up again.
    tool({"xdotool", "windowfocus", "--sync", id});
    tool({"xdotool", "key", "ctrl+alt+shift+q"});
    EXPECT_TRUE(ends_saying_it_stopped(0));
    const std::string log = log_text(folder_.path());
    EXPECT_NE(log.find("zandor_monitoring started"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(folder_ / "qor_zandor_monitoring.config"));
}

TEST_F(program_run, its_close_button_asks_first_escape_keeps_it_and_enter_quits)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));

    // The box is drawn in the window, centred: it changes the window's
    // middle, far from the close button and its hover tint. Each key waits
    // for the box it answers, and each answer for the box to go.
    const auto middle_changed = [&](const std::string& name, picture<4>& now) {
        return screenshot(name, now) ? changed_pixels(shot, now, g.x + g.width / 2 - 100, g.y + g.height / 2 - 40,
                                                       200, 80)
                                     : -1;
    };
    // From the screen's corner each time: xdotool's synchronous move to
    // where the pointer already is waits for a motion that never comes.
    const auto click_close = [&] {
        tool({"xdotool", "mousemove", "--sync", "1", "1", "mousemove", "--sync", std::to_string(g.x + g.width - 10),
              std::to_string(g.y + 10), "click", "1"});
    };
    picture<4> now;
    tool({"xdotool", "windowfocus", "--sync", id});
    click_close();
    const bool asked = poll_until([&] { return middle_changed("asked.png", now) > 1000; }, 60s);
    keep_beside_the_test("asked.png", "program_run_quit_box.png");
    ASSERT_TRUE(asked) << "no confirmation box after the close button";
    EXPECT_TRUE(program_process_->running()) << "the close button quit without asking";

    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(poll_until([&] { return middle_changed("kept.png", now) == 0; }, 60s)) << "Escape left the box";
    EXPECT_TRUE(program_process_->running()) << "Escape quit";

    // Asked again: the program still answers, and Enter confirms.
    click_close();
    ASSERT_TRUE(poll_until([&] { return middle_changed("asked.png", now) > 1000; }, 60s))
        << "no confirmation box after Escape";
    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(ends_saying_it_stopped(0));
}

TEST_F(program_run, a_terminate_request_ends_it_as_a_quit_does)
{
    ASSERT_NO_FATAL_FAILURE(run_until_started_then_terminate());
}

// A terminate request, an interrupt or a hang-up at any moment of the start
// once its log began ends the program as a quit does: the signal comes
// again and again from the log's first line until the program has started.
class signalled_while_starting : public program_run, public ::testing::WithParamInterface<int> {};

TEST_P(signalled_while_starting, it_ends_as_a_quit_does)
{
    program_process_ = start_program("program.txt");
    while (log_text(folder_.path()).empty() && program_process_->running())
        ::poll(nullptr, 0, 1);
    int sent = 0;
    const auto limit = std::chrono::steady_clock::now() + step_limit;
    while (program_process_->running() && std::chrono::steady_clock::now() < limit &&
           log_text(folder_.path()).find("zandor_monitoring started") == std::string::npos) {
        program_process_->signal(GetParam());
        ++sent;
        ::poll(nullptr, 0, 1);
    }
    std::cout << sent << " signals sent" << std::endl;
    EXPECT_TRUE(ends_saying_it_stopped(0)) << "ended by signal " << program_process_->end_signal();
    EXPECT_TRUE(fs::exists(folder_ / "qor_zandor_monitoring.config"));
}

INSTANTIATE_TEST_SUITE_P(, signalled_while_starting, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// The number in the program's "first frame drawn N ms after launch" line;
// -1 while there is none.
long long first_frame_ms(const std::string& output)
{
    const std::string before = "first frame drawn ";
    const auto at = output.find(before);
    if (at == std::string::npos)
        return -1;
    return std::atoll(output.c_str() + at + before.size());
}

// How long a user looks at an empty window: the program's own count from
// its launch to its first frame, and the moment a screenshot shows its title
// bar (polled, so a little later). The figures depend on the machine and its
// load, which is printed with them.
TEST_F(program_run, prints_the_time_from_launch_to_the_first_frame)
{
    const auto asked = std::chrono::steady_clock::now();
    program_process_ = start_program("program.txt");
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_TRUE(wait_for_title_bar(id, g, shot, "first_frame.png")) << read_text_file(folder_ / "program.txt");
    const auto seen_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
    long long drawn_ms = -1;
    EXPECT_TRUE(poll_until([&] { return (drawn_ms = first_frame_ms(read_text_file(folder_ / "program.txt"))) >= 0; },
                           30s))
        << read_text_file(folder_ / "program.txt");
    std::cout << "[ startup  ] first frame drawn " << drawn_ms << " ms after launch (the program's count); title bar seen "
              << seen_ms << " ms after the start (screenshots); load average " << load_average() << std::endl;
    RecordProperty("first_frame_ms", static_cast<int>(drawn_ms));
    EXPECT_GT(drawn_ms, 0);
    EXPECT_LE(drawn_ms, seen_ms + 20) << "the count starts at launch and the frame was seen after it was drawn";

    quit();
}

// A display no X server listens on.
std::string display_nobody_serves()
{
    std::string display = ":";
    display += std::to_string(65000 + ::getpid() % 500);
    return display;
}

TEST_F(program_run, without_a_display_it_says_why_and_ends_with_status_1)
{
    // Nothing listens there, so SDL can only fall back on a driver that
    // draws nowhere; the box is logged, as no display can show it.
    environment_ = environment_with({{"DISPLAY", display_nobody_serves()},
                                     {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                     {"XDG_RUNTIME_DIR", folder_ / "run"}});
    program_process_ = start_program("program.txt");
    EXPECT_TRUE(ends_saying_it_stopped(1));
    const std::string output = read_text_file(folder_ / "program.txt");
    EXPECT_NE(output.find("zandor_monitoring cannot start: the window cannot be created"), std::string::npos)
        << output;
    // A sanitized program ends this way without a leak report either.
    EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
    const std::string log = log_text(folder_.path());
    EXPECT_NE(log.find("zandor_monitoring cannot start"), std::string::npos) << log;
}

// Why a text the program wrote is no set of clean lines: a character that is
// no UTF-8 or breaks a line, or a line that begins inside a hostile text
// (their forged part always follows "name"). Empty when it is clean.
std::string unclean_log_lines(const std::string& text)
{
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (std::string fault = log_text_fault(text, breaks, text.size()); !fault.empty())
        return fault;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (const auto forged = line.find("forged");
            forged != std::string::npos && line.rfind("name", forged) == std::string::npos)
            return "a line of its own: " + line.substr(0, 200);
    return "";
}

// SDL names the video driver it was given in its error, which the program
// logs as it gives up and again as the box it cannot show; the lock file's
// path comes from the runtime folder. Both are the environment's texts.
TEST_F(program_run, hostile_texts_in_its_environment_reach_its_log_and_output_only_quoted)
{
    // What SDL's box would run when its own cannot open the display.
    use_box_zenity(box_zenity::fails_without_a_display);
    for (const auto& hostile : hostile_texts()) {
        fs::remove_all(folder_ / "logs");
        environment_ = environment_with({{"DISPLAY", display_nobody_serves()},
                                         {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                         {"SDL_VIDEODRIVER", hostile.text},
                                         {"XDG_RUNTIME_DIR", folder_ / ("run/" + hostile.text)}});
        program_process_ = start_program("program.txt", recording_forks(environment_));
        ASSERT_TRUE(ends_saying_it_stopped(1)) << hostile.what;
        // No display answers, so no box is tried: nothing forked, no zenity.
        EXPECT_EQ(forks_recorded(), 0u) << hostile.what << ": " << forks_not_of_one_thread();
        EXPECT_EQ(box_zenity_starts(), "") << hostile.what;
        const std::string log = log_text(folder_.path());
        for (const char* site : {"single instance: the lock file", "SDL video unavailable: ",
                                 "zandor_monitoring cannot start: the window cannot be created (",
                                 "Message box not shown (zandor_monitoring): "})
            EXPECT_NE(log.find(site), std::string::npos) << hostile.what << ": " << site << "\n"
                                                         << log.substr(0, 2000);
        EXPECT_EQ(unclean_log_lines(log), "") << hostile.what;
        EXPECT_EQ(unclean_log_lines(read_text_file(folder_ / "program.txt")), "") << hostile.what;
    }
}

// Where no display answers, SDL's own box cannot open one and SDL runs
// zenity, whose failure it takes for a button pressed. So no box is tried
// at all, whatever zenity the program would find: its failed start is
// logged as a box not shown, and nothing is forked (SDL's box and zenity
// both would be). The program's own driver, named or not, is no display.
TEST_F(program_run, where_no_display_answers_its_failed_start_is_logged_and_no_box_is_tried_whatever_zenity_it_finds)
{
    const std::string no_display = display_nobody_serves();
    const struct {
        const char* what;
        std::optional<box_zenity> stand_in;
        bool zenity_elsewhere_on_path;
    } zenities[] = {
        {name_of(box_zenity::fails_without_a_display), box_zenity::fails_without_a_display, true},
        {name_of(box_zenity::shows), box_zenity::shows, true},
        {"this machine's zenity, if it has one", std::nullopt, true},
        {"no zenity on its PATH", std::nullopt, false},
    };
    for (const auto& zenity : zenities)
        for (const char* driver : {"x11", "no such driver"}) {
            const std::string what = std::string(zenity.what) + ", SDL_VIDEODRIVER " + driver;
            fs::remove(stand_in_folder() + "/zenity");
            if (zenity.stand_in)
                use_box_zenity(*zenity.stand_in);
            fs::remove_all(folder_ / "logs");
            std::map<std::string, std::string> changes{{"DISPLAY", no_display},
                                                       {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                                       {"SDL_VIDEODRIVER", driver},
                                                       {"XDG_RUNTIME_DIR", folder_ / "run"}};
            if (!zenity.zenity_elsewhere_on_path)
                changes["PATH"] = stand_in_folder();
            program_process_ = start_program("program.txt", recording_forks(environment_with(changes)));
            ASSERT_TRUE(ends_saying_it_stopped(1)) << what;
            EXPECT_EQ(forks_recorded(), 0u) << what << ": " << forks_not_of_one_thread();
            EXPECT_EQ(box_zenity_starts(), "") << what;
            const std::string log = log_text(folder_.path());
            EXPECT_NE(log.find("Message box not shown (zandor_monitoring): zandor_monitoring cannot start: the window "
                               "cannot be created"),
                      std::string::npos)
                << what << "\n" << log;
        }
}

// A start that fails where a box can be shown: the box says why, and comes
// from a process of one thread (a process forked from several could hang
// for ever); closing it ends the program with status 1.
TEST_F(program_run, a_failed_start_shows_why_in_a_box_from_a_process_of_one_thread_and_ends_with_status_1)
{
    environment_ = environment_with({{"DISPLAY", display_},
                                     {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                     {"SDL_VIDEODRIVER", "no_such_driver"},
                                     {"XDG_RUNTIME_DIR", folder_ / "run"}});
    program_process_ = start_program("program.txt", recording_forks(environment_));
    std::string box;
    EXPECT_TRUE(wait_for_shown_window("zandor_monitoring", *program_process_, box));
    ASSERT_FALSE(box.empty()) << read_text_file(folder_ / "program.txt");
    keep_screen_beside_the_test("failed.png", "program_run_failed_start.png");
    tool({"xdotool", "windowfocus", "--sync", box, "key", "Return"});
    EXPECT_TRUE(ends_saying_it_stopped(1));
    EXPECT_EQ(forks_not_of_one_thread(), "");
    const std::string log = log_text(folder_.path());
    EXPECT_NE(log.find("zandor_monitoring cannot start: the window cannot be created"), std::string::npos) << log;
    EXPECT_EQ(log.find("Message box not shown"), std::string::npos) << log;
}

// A terminate request while a failed start's box is shown ends the program
// without waiting for the box, which goes with it, and SDL's own process
// that shows it too.
TEST_F(program_run, a_terminate_request_while_its_box_is_shown_ends_it_and_the_box)
{
    environment_ = environment_with({{"DISPLAY", display_},
                                     {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                     {"SDL_VIDEODRIVER", "no_such_driver"},
                                     {"XDG_RUNTIME_DIR", folder_ / "run"}});
    program_process_ = start_program("program.txt");
    std::string box;
    ASSERT_TRUE(wait_for_shown_window("zandor_monitoring", *program_process_, box));
    ASSERT_FALSE(box.empty()) << read_text_file(folder_ / "program.txt");
    program_process_->signal(SIGTERM);
    EXPECT_TRUE(ends_saying_it_stopped(1));
    EXPECT_TRUE(poll_until([&] { return shown_top_level_window("zandor_monitoring").empty(); }, 30s))
        << "the box is still shown";
}

// Only the program makes a process of its own a box process: the box
// process's variable set by hand changes nothing, and the program shows its
// window.
TEST_F(program_run, the_box_process_variable_set_by_hand_changes_nothing_and_it_shows_its_window)
{
    for (const char* value : {"7", "abc"}) {
        SCOPED_TRACE(std::string("KELO_MESSAGE_BOX_FD=") + value);
        fs::remove_all(folder_ / "logs");
        environment_ = environment_with({{"DISPLAY", display_},
                                         {"KELO_MESSAGE_BOX_FD", value},
                                         {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                         {"XDG_RUNTIME_DIR", folder_ / "run"}});
        ASSERT_NO_FATAL_FAILURE(run_until_started_then_terminate());
    }
}

TEST_F(program_run, a_lock_file_it_cannot_open_does_not_keep_it_from_starting)
{
    // A folder where the lock file goes: the lock cannot be taken, and that
    // says nothing of another instance.
    fs::create_directory(folder_ / ("run/" + std::string(instance_guid) + ".lock"));
    ASSERT_NO_FATAL_FAILURE(run_until_started_then_terminate());
    const std::string log = log_text(folder_.path());
    EXPECT_NE(log.find(std::string(instance_guid) + ".lock cannot be used: err="), std::string::npos) << log;
    EXPECT_NE(log.find("zandor_monitoring runs without its single-instance lock"), std::string::npos) << log;
    EXPECT_EQ(read_text_file(folder_ / "program.txt").find("Another instance"), std::string::npos);
}

}  // namespace
}  // namespace kelo::test
