#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_drag_fixture.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kelo::test {
namespace {

using std::chrono_literals::operator""s;
using std::chrono_literals::operator""ms;

constexpr const char* lost_line = "the connection to the display was lost";

std::mt19937& random_source()
{
    static std::mt19937 random{std::random_device{}()};
    return random;
}

// A moment picked at random within [low, high], said in the test's output so
// that a failing run can be told apart.
std::chrono::milliseconds moment_between(int low, int high, const std::string& what)
{
    const int picked = std::uniform_int_distribution<int>(low, high)(random_source());
    std::cout << "[ moment   ] the X server ends " << picked << " ms " << what << std::endl;
    return std::chrono::milliseconds(picked);
}

// A session ends at whatever moment (a logout, a remote display dropped, the
// X server stopped): the program then ends as its display lost ends it, with
// status 1, its log saying why and that it stopped, a recording of no frame
// removed; never by a crash, a hang, a broken pipe or Xlib's own exit.
class display_lost : public program_drag {
protected:
    // Ends the X server `after` from now, as a session's end does: asked
    // to end, or killed (the server then leaves what it was doing at once).
    void end_the_session(std::chrono::milliseconds after)
    {
        const bool killed = std::bernoulli_distribution(0.5)(random_source());
        std::cout << "[ moment   ] the X server is " << (killed ? "killed" : "asked to end") << std::endl;
        const auto at = std::chrono::steady_clock::now() + after;
        poll_until([&] { return std::chrono::steady_clock::now() >= at; }, after + 1s);
        x_server_->signal(killed ? SIGKILL : SIGTERM);
        ended_at_ = std::chrono::steady_clock::now();
        ASSERT_TRUE(x_server_->wait_exit(step_limit).has_value()) << "the X server did not end";
    }

    // What the program's end told: its status, its log and its output.
    struct end_seen {
        std::optional<int> status;
        int signal = 0;
        std::string log;
        std::string output;
    };

    end_seen wait_for_the_end()
    {
        end_seen end;
        end.status = program_process_->wait_exit(step_limit);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - ended_at_).count();
        std::cout << "[ end      ] " << seconds << " s after the X server ended; load average " << load_average()
                  << std::endl;
        end.signal = program_process_->end_signal();
        end.log = log_text(folder_.path());
        end.output = read_text_file(folder_ / "program.txt");
        return end;
    }

    // Fails unless the program ended as a lost display ends it: status 1,
    // the log's word on the loss and its stop line, nothing of Xlib's own
    // end, no crash report. Where it may have quit first, its quit's end
    // counts too.
    void expect_the_end_of_a_lost_display(const end_seen& end, bool may_have_quit = false)
    {
        ASSERT_TRUE(end.status.has_value()) << "the program still ran " << step_limit.count()
                                            << " s after its display was lost:\n" << end.output;
        EXPECT_EQ(end.signal, 0) << "ended by signal " << end.signal << ":\n" << end.output;
        const bool quit = may_have_quit && end.status == 0;
        if (!quit) {
            EXPECT_EQ(end.status, 1) << end.output;
            EXPECT_NE(end.log.find(lost_line), std::string::npos) << end.log;
            EXPECT_EQ(lines_of_an_ordered_end_after_the_loss(end.log), "")
                << "the window's own end ran after the display was lost:\n" << end.log;
        }
        const std::string stopped = "stopped with exit code " + std::to_string(end.status.value_or(-1));
        EXPECT_NE(end.log.find(stopped), std::string::npos) << "no \"" << stopped << "\":\n" << end.log;
        EXPECT_EQ(end.output.find("XIO"), std::string::npos) << "Xlib's own end:\n" << end.output;
        EXPECT_TRUE(crash_reports().empty()) << "crash report " << crash_reports() << ":\n" << end.output;
    }

    // What the log says after the loss that only the program's ordered end,
    // which closes its window and GL, would say: only its end tasks run, and
    // they remove a recording and say that it stopped.
    static std::string lines_of_an_ordered_end_after_the_loss(const std::string& log)
    {
        const std::size_t lost = log.find(lost_line);
        if (lost == std::string::npos)
            return "";
        std::istringstream after(log.substr(lost));
        std::string line;
        std::string ordered;
        std::getline(after, line);
        while (std::getline(after, line))
            if (line.find("held no frame and was removed.") == std::string::npos &&
                line.find("stopped with exit code") == std::string::npos)
                ordered += line + "\n";
        return ordered;
    }

    // The recording started before the loss: removed, and the log says so.
    void expect_the_recording_removed(const std::string& name)
    {
        EXPECT_TRUE(recordings_left().empty()) << "left:" << left_text();
        EXPECT_NE(removed_line().find(name), std::string::npos) << "no line names " << name;
    }

    // Starts the program, waits for its whole window and starts a
    // recording; the recording's name.
    std::string start_and_record()
    {
        picture<4> shot;
        start_and_wait_for_the_window(id_, place_, shot, "screen.png");
        if (::testing::Test::HasFatalFailure())
            return "";
        record(place_);
        if (::testing::Test::HasFatalFailure() || recordings_left().empty())
            return "";
        const std::string file = recordings_left().front();
        return file.substr(0, file.find('.'));
    }

    // Presses at (x, y) on the desktop and moves by (dx, dy) `steps` times,
    // `pause` seconds apart (20 ms, as a hand pulls; none, as a quick hand
    // does, and the program then has many moves to catch up with): in a
    // process of its own, so that the session can end meanwhile.
    std::unique_ptr<child_process> pull_in_the_background(int x, int y, int steps, int dx, int dy,
                                                          const char* pause = "0.02")
    {
        std::vector<std::string> chain{"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y),
                                       "mousedown", "1"};
        for (int step = 0; step < steps; ++step)
            chain.insert(chain.end(),
                         {"sleep", pause, "mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
        chain.insert(chain.end(), {"mouseup", "1"});
        return std::make_unique<child_process>(chain, environment_, folder_ / "pull.txt");
    }

    // Moves the pointer back and forth over the window at g, `steps` times
    // 10 ms apart: each move is a frame to draw.
    std::unique_ptr<child_process> move_over_the_window(int steps)
    {
        std::vector<std::string> chain{"xdotool"};
        for (int step = 0; step < steps; ++step) {
            const int x = place_.x + 200 + (step % 2 == 0 ? 0 : 600);
            const int y = place_.y + 200 + (step % 3) * 50;
            chain.insert(chain.end(), {"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.01"});
        }
        return std::make_unique<child_process>(chain, environment_, folder_ / "moves.txt");
    }

    std::string crash_reports() const
    {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().filename().string().rfind("qor_report", 0) == 0)
                names += " " + entry.path().filename().string();
        return names;
    }

    std::chrono::steady_clock::time_point ended_at_;
};

// The moments a user meets most: at rest, pulling the grip (the view and the
// window change size each frame), dragging the title bar, with the quit box
// open, and quitting (the end may then be the quit's own).
enum class session_moment {
    at_rest,
    pulling_the_grip,
    pulling_the_grip_quickly,
    dragging_the_title_bar,
    with_the_quit_box_open,
    quitting
};

const char* name_of(session_moment moment)
{
    switch (moment) {
    case session_moment::at_rest:
        return "at_rest";
    case session_moment::pulling_the_grip:
        return "pulling_the_grip";
    case session_moment::pulling_the_grip_quickly:
        return "pulling_the_grip_quickly";
    case session_moment::dragging_the_title_bar:
        return "dragging_the_title_bar";
    case session_moment::with_the_quit_box_open:
        return "with_the_quit_box_open";
    case session_moment::quitting:
        return "quitting";
    }
    return "unknown";
}

void PrintTo(session_moment moment, std::ostream* out)
{
    *out << name_of(moment);
}

class display_lost_while_recording : public display_lost, public ::testing::WithParamInterface<session_moment> {};

TEST_P(display_lost_while_recording, ends_the_program_as_it_says_and_removes_the_recording)
{
    const std::string name = start_and_record();
    ASSERT_FALSE(name.empty());
    std::unique_ptr<child_process> hand;
    switch (GetParam()) {
    case session_moment::at_rest:
        ASSERT_NO_FATAL_FAILURE(end_the_session(moment_between(0, 500, "after the recording began")));
        break;
    case session_moment::pulling_the_grip:
        hand = pull_in_the_background(place_.x + place_.width - 5, place_.y + place_.height - 5, 60, 0, 5);
        ASSERT_NO_FATAL_FAILURE(end_the_session(moment_between(0, 1000, "into the pull of the grip")));
        break;
    case session_moment::pulling_the_grip_quickly:
        hand = pull_in_the_background(place_.x + place_.width - 5, place_.y + place_.height - 5, 100, 0, 4, "0");
        ASSERT_NO_FATAL_FAILURE(end_the_session(moment_between(0, 300, "into the quick pull of the grip")));
        break;
    case session_moment::dragging_the_title_bar:
        hand = pull_in_the_background(place_.x + 300, place_.y + 8, 60, 3, 4);
        ASSERT_NO_FATAL_FAILURE(end_the_session(moment_between(0, 1000, "into the drag of the title bar")));
        break;
    case session_moment::with_the_quit_box_open: {
        picture<4> shot;
        std::optional<bar_rect> bar;
        ASSERT_TRUE(ask_to_quit_and_wait_for_the_box(id_, place_, shot, bar)) << "no quit box";
        ASSERT_NO_FATAL_FAILURE(end_the_session(moment_between(0, 300, "after the quit box showed")));
        break;
    }
    case session_moment::quitting:
        tool({"xdotool", "windowfocus", "--sync", id_, "key", "ctrl+alt+shift+q"});
        ASSERT_NO_FATAL_FAILURE(end_the_session(moment_between(0, 100, "after the quit's keys")));
        break;
    }
    const end_seen end = wait_for_the_end();
    expect_the_end_of_a_lost_display(end, GetParam() == session_moment::quitting);
    expect_the_recording_removed(name);
}

INSTANTIATE_TEST_SUITE_P(, display_lost_while_recording,
                         ::testing::Values(session_moment::at_rest, session_moment::pulling_the_grip,
                                           session_moment::pulling_the_grip_quickly,
                                           session_moment::dragging_the_title_bar,
                                           session_moment::with_the_quit_box_open, session_moment::quitting),
                         [](const ::testing::TestParamInfo<session_moment>& info) { return name_of(info.param); });

// Under the managers people run, which reparent the window into a frame of
// their own (openbox, xfwm4, metacity) or float it (i3), the session ends
// while the pointer moves over the window.
class display_lost_under_a_manager : public display_lost, public ::testing::WithParamInterface<std::string> {};

TEST_P(display_lost_under_a_manager, with_the_pointer_moving_ends_the_program_as_it_says_and_removes_the_recording)
{
    ASSERT_NO_FATAL_FAILURE(start_desktop_manager(GetParam()));
    const std::string name = start_and_record();
    ASSERT_FALSE(name.empty());
    const std::unique_ptr<child_process> hand = move_over_the_window(200);
    ASSERT_NO_FATAL_FAILURE(end_the_session(moment_between(0, 1000, "into the pointer's moves")));
    const end_seen end = wait_for_the_end();
    expect_the_end_of_a_lost_display(end);
    expect_the_recording_removed(name);
}

INSTANTIATE_TEST_SUITE_P(managers, display_lost_under_a_manager,
                         ::testing::Values("openbox", "xfwm4", "metacity", "i3"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The session ends while the program starts: before it reaches the display
// (it then cannot start, and says so), while it makes its window and GL
// context, or as it draws its first frames. Each start picks its moment
// within its range: from a tenth of a second to four.
struct start_range {
    int low_ms;
    int high_ms;
};

void PrintTo(const start_range& range, std::ostream* out)
{
    *out << range.low_ms << "_to_" << range.high_ms << "_ms";
}

class display_lost_at_the_start : public display_lost, public ::testing::WithParamInterface<start_range> {};

TEST_P(display_lost_at_the_start, ends_the_program_as_it_says)
{
    program_process_ = start_program("program.txt");
    ASSERT_NO_FATAL_FAILURE(
        end_the_session(moment_between(GetParam().low_ms, GetParam().high_ms, "after the program's launch")));
    const end_seen end = wait_for_the_end();
    if (end.log.find(lost_line) == std::string::npos && end.log.find("cannot start") != std::string::npos) {
        // It never reached the display: it cannot start, and ends so.
        EXPECT_EQ(end.status, 1) << end.output;
        EXPECT_EQ(end.signal, 0) << "ended by signal " << end.signal << ":\n" << end.output;
        EXPECT_NE(end.log.find("stopped with exit code 1"), std::string::npos) << end.log;
        return;
    }
    expect_the_end_of_a_lost_display(end);
}

INSTANTIATE_TEST_SUITE_P(, display_lost_at_the_start,
                         ::testing::Values(start_range{100, 300}, start_range{300, 700}, start_range{700, 1500},
                                           start_range{1500, 4000}),
                         [](const ::testing::TestParamInfo<start_range>& info) {
                             return std::to_string(info.param.low_ms) + "_to_" + std::to_string(info.param.high_ms) +
                                    "_ms";
                         });

}  // namespace
}  // namespace kelo::test
