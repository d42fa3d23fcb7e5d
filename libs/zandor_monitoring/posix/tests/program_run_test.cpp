#include "kelo/directory_registry.h"
#include "kelo/gl/ui/wixel/widget_look.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/picture.h"
#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/child_process.h"
#include "libs/zandor_monitoring/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

namespace kelo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the program's log files in the folder hold.
std::string log_text(const std::string& folder)
{
    std::string text;
    if (!fs::is_directory(folder + "/logs"))
        return text;
    for (const auto& entry : fs::directory_iterator(folder + "/logs"))
        if (entry.path().filename().string().rfind("log_", 0) == 0)
            text += read_text_file(entry.path().string());
    return text;
}

// The system's load average over the last minute, as it reads.
std::string load_average();

// The program as a user runs it: a copy in a folder of its own (its logs and
// settings land there), the generated skin, a virtual X server of its own
// with a 1920 x 1080 screen, and input sent by xdotool.
class program_run : public ::testing::Test {
protected:
    // A bound on one of the program's own steps (its start, up to its first
    // frame; its stop once asked; its end after its stop line): it only
    // catches a hang, far above what a busy machine takes: with the whole
    // sanitized suite and three busy loops per core beside it (a load of about
    // 45 on 8 cores), the sanitized program took up to 32 s from launch to its
    // first frame and up to 60 s from its stop line to its end, most of it
    // the leak check.
    static constexpr std::chrono::seconds step_limit{300};

    void SetUp() override
    {
        // A missing tool fails the run: skipping would hide a missing install step.
        for (const char* tool : {"Xvfb", "xdotool", "import", "xwininfo"})
            if (!on_path(tool))
                GTEST_FAIL() << tool << " is not installed (scripts/deps.sh installs it)";

        program_ = folder_ / "zandor_monitoring";
        fs::copy_file(ZANDOR_MONITORING_EXE, program_);
        fs::permissions(program_, fs::perms::owner_all);
        fs::create_directory(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all);

        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // One that reset as its last client (a tool) left would drop the
        // program's connection made meanwhile.
        x_server_ = std::make_unique<child_process>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1920x1080x24",
                                     "-nolisten", "tcp", "-noreset"},
            environment_with({}), folder_ / "xvfb.txt");
        ::close(ends[1]);
        const std::string number = read_line(ends[0], 60s);
        ::close(ends[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display: " << read_text_file(folder_ / "xvfb.txt");
        display_ = ":" + number;
        environment_ = environment_with({{"DISPLAY", display_},
                                         {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                         {"XDG_RUNTIME_DIR", folder_ / "run"}});
    }

    void TearDown() override
    {
        program_process_.reset();
        if (x_server_) {
            x_server_->signal(SIGTERM);
            x_server_->wait_exit(10s);
            x_server_.reset();
        }
    }

    static bool on_path(const std::string& name)
    {
        std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
        std::string dir;
        while (std::getline(path, dir, ':'))
            if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
                return true;
        return false;
    }

    std::unique_ptr<child_process> start_program(const std::string& output)
    {
        return start_program(output, environment_);
    }
    std::unique_ptr<child_process> start_program(const std::string& output,
                                                 const std::vector<std::string>& environment)
    {
        return std::make_unique<child_process>(std::vector<std::string>{program_}, environment, folder_ / output);
    }

    // The environment with the fork recorder loaded: each fork of the
    // program (or of a process it starts) adds the number of threads that
    // ran in the forking process to forks.txt. The recorder is copied beside
    // the program, as LD_PRELOAD splits its list at spaces.
    std::vector<std::string> recording_forks(std::vector<std::string> environment)
    {
        const std::string recorder = folder_ / "fork_thread_recorder.so";
        fs::copy_file(FORK_THREAD_RECORDER, recorder, fs::copy_options::overwrite_existing);
        fs::remove(folder_ / "forks.txt");
        std::string sanitizer_options;
        for (auto entry = environment.begin(); entry != environment.end();) {
            const std::string name = entry->substr(0, entry->find('='));
            if (name == "ASAN_OPTIONS")
                sanitizer_options = entry->substr(name.size() + 1) + ":";
            entry = name == "ASAN_OPTIONS" || name == "LD_PRELOAD" ? environment.erase(entry) : entry + 1;
        }
        // The sanitizer's runtime would refuse to start after another library.
        environment.push_back("ASAN_OPTIONS=" + sanitizer_options + "verify_asan_link_order=0");
        environment.push_back("LD_PRELOAD=" + recorder);
        environment.push_back("KELO_TEST_FORK_RECORD=" + std::string(folder_ / "forks.txt"));
        return environment;
    }

    // Why the forks recorded since recording_forks are not all forks of a
    // process of one thread, or there were none; empty when they are.
    std::string forks_not_of_one_thread()
    {
        const std::vector<std::string> forks = read_lines(folder_ / "forks.txt");
        if (forks.empty())
            return "no fork recorded";
        std::string counts;
        for (const auto& threads : forks)
            counts += " " + threads;
        return std::all_of(forks.begin(), forks.end(), [](const std::string& t) { return t == "1"; })
                   ? ""
                   : "threads at each fork:" + counts;
    }

    std::string tool(const std::vector<std::string>& argv, int* code = nullptr)
    {
        return run_for_output(argv, environment_, folder_ / "tool.txt", code);
    }

    // Gives the keyboard focus to the desktop's root window, as another
    // program's window takes it. The program's window then holds no grip
    // on the pointer while a button is down: SDL keeps none for a window
    // without the keyboard, and lets go of the press's own whenever the
    // pointer comes into the window. A release outside it goes elsewhere.
    void give_the_keyboard_to_the_desktop()
    {
        std::istringstream info(tool({"xwininfo", "-root"}));
        std::string word;
        while (info >> word && word != "id:") {
        }
        std::string root;
        info >> root;
        tool({"xdotool", "windowfocus", "--sync", root});
    }

    // The id of the program's window once it is mapped; empty when none.
    std::string window_id()
    {
        std::string output = tool({"xdotool", "search", "--onlyvisible", "--name", "^zandor_monitoring$"});
        return output.substr(0, output.find('\n'));
    }

    struct geometry {
        int x = -1;
        int y = -1;
        int width = 0;
        int height = 0;
    };
    geometry window_geometry(const std::string& id)
    {
        geometry g;
        std::istringstream lines(tool({"xdotool", "getwindowgeometry", "--shell", id}));
        std::string line;
        while (std::getline(lines, line)) {
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X")
                g.x = value;
            else if (key == "Y")
                g.y = value;
            else if (key == "WIDTH")
                g.width = value;
            else if (key == "HEIGHT")
                g.height = value;
        }
        return g;
    }

    // The id of a shown top-level window with that title, as xwininfo lists
    // them: it also sees the windows of message boxes, which xdotool's
    // search by name misses. A window listed but not yet mapped takes no
    // keys, so it does not count.
    std::string shown_top_level_window(const std::string& title)
    {
        std::istringstream lines(tool({"xwininfo", "-root", "-children"}));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("\"" + title + "\"") == std::string::npos)
                continue;
            std::istringstream words(line);
            std::string id;
            words >> id;
            if (tool({"xwininfo", "-id", id}).find("Map State: IsViewable") != std::string::npos)
                return id;
        }
        return "";
    }

    // The whole screen as the X server shows it.
    bool screenshot(const std::string& name, picture<4>& shot)
    {
        const std::string path = folder_ / name;
        int code = 0;
        tool({"import", "-display", display_, "-window", "root", path}, &code);
        return code == 0 && picture<4>::load_png(path, shot, false);
    }

    // Waits for the program's window, at least that large, and a frame that
    // draws its title bar; keeps the window's id, place and that screenshot.
    bool wait_for_title_bar(std::string& id, geometry& g, picture<4>& shot, const std::string& name,
                            int min_width = 40, int min_height = 0);

    // Waits until the window has kept its place, size and picture for a
    // second: at start-up it lays out again as its fonts and images
    // arrive. Keeps the window's place and that screenshot.
    bool wait_until_still(const std::string& id, geometry& g, picture<4>& shot, const std::string& name);

    // Starts the program in its folder and waits for its whole window, title
    // bar drawn and start-up done; keeps the window's id, place and that
    // screenshot.
    void start_and_wait_for_the_window(std::string& id, geometry& g, picture<4>& shot, const std::string& name)
    {
        program_process_ = start_program("program.txt");
        ASSERT_TRUE(
            poll_until([&] { return !(id = window_id()).empty() || !program_process_->running(); }, step_limit));
        ASSERT_FALSE(id.empty()) << read_text_file(folder_ / "program.txt");
        ASSERT_TRUE(wait_for_title_bar(id, g, shot, name, 600, 300)) << read_text_file(folder_ / "program.txt");
        ASSERT_TRUE(wait_until_still(id, g, shot, name));
    }

    // Chooses File, then "Open Recording" (its first entry), with the
    // window at g; `shot` keeps the menu as it was drawn.
    void choose_open_recording(const geometry& g, picture<4>& shot);

    // Asks the program to end as the desktop's session does: it ends with
    // status 0 and says so in its log.
    void quit()
    {
        program_process_->signal(SIGTERM);
        EXPECT_TRUE(ends_saying_it_stopped(0));
    }

    // Waits for the program's own word that it stopped with that code, then
    // for its end: after its last line a sanitized program still runs its
    // leak check. Says how long each took.
    ::testing::AssertionResult ends_saying_it_stopped(int code)
    {
        const std::string line = "zandor_monitoring stopped with exit code " + std::to_string(code);
        const auto asked = std::chrono::steady_clock::now();
        const bool said = poll_until(
            [&] { return log_text(folder_.path()).find(line) != std::string::npos || !program_process_->running(); },
            step_limit);
        const auto at_word = std::chrono::steady_clock::now();
        const std::optional<int> status = program_process_->wait_exit(step_limit);
        const auto seconds = [](auto span) { return std::chrono::duration<double>(span).count(); };
        std::cout << "[ end      ] stop line " << seconds(at_word - asked) << " s after the request, end "
                  << seconds(std::chrono::steady_clock::now() - at_word) << " s after it; load average "
                  << load_average() << std::endl;
        if (!said)
            return ::testing::AssertionFailure() << "no \"" << line << "\" within " << step_limit.count()
                                                 << " s:\n" << read_text_file(folder_ / "program.txt");
        if (!status)
            return ::testing::AssertionFailure() << "the program said it stopped, yet had not ended "
                                                 << step_limit.count() << " s later";
        if (*status != code || log_text(folder_.path()).find(line) == std::string::npos)
            return ::testing::AssertionFailure() << "status " << *status << ", log:\n" << log_text(folder_.path())
                                                 << "\nits output:\n" << read_text_file(folder_ / "program.txt");
        return ::testing::AssertionSuccess();
    }

    // Starts the program, waits for its window and its start line, then quits.
    void run_until_started_then_terminate()
    {
        program_process_ = start_program("program.txt");
        std::string id;
        ASSERT_TRUE(
            poll_until([&] { return !(id = window_id()).empty() || !program_process_->running(); }, step_limit));
        ASSERT_FALSE(id.empty()) << read_text_file(folder_ / "program.txt");
        ASSERT_TRUE(poll_until([&] { return log_text(folder_.path()).find("zandor_monitoring started") != std::string::npos; },
                               step_limit));
        quit();
    }

    temp_folder folder_;
    std::string program_;
    std::unique_ptr<child_process> x_server_;
    std::unique_ptr<child_process> program_process_;
    std::string display_;
    std::vector<std::string> environment_;
};

struct rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

rgb pixel(const picture<4>& shot, int x, int y)
{
    const std::uint8_t* p = shot.get_pixels() + (static_cast<std::size_t>(y) * shot.get_width() + x) * 4;
    return {p[0], p[1], p[2]};
}

// Pixels where two screenshots differ.
int changed_pixels(const picture<4>& a, const picture<4>& b, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const rgb p = pixel(a, column, row);
            const rgb q = pixel(b, column, row);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30)
                ++count;
        }
    return count;
}

bool program_run::wait_until_still(const std::string& id, geometry& g, picture<4>& shot, const std::string& name)
{
    bool sampled = false;
    auto still_since = std::chrono::steady_clock::now();
    return poll_until(
        [&] {
            const geometry now = window_geometry(id);
            picture<4> now_shot;
            if (now.width <= 0 || !screenshot(name, now_shot))
                return false;
            const bool same = sampled && now.x == g.x && now.y == g.y && now.width == g.width &&
                              now.height == g.height &&
                              changed_pixels(shot, now_shot, now.x, now.y, now.width, now.height) == 0;
            if (!same)
                still_since = std::chrono::steady_clock::now();
            sampled = true;
            g = now;
            shot = std::move(now_shot);
            return same && std::chrono::steady_clock::now() - still_since >= 1s;
        },
        step_limit);
}

// The interface's first accent colour, the left end of the title bar.
bool is_accent_red(const rgb& c)
{
    return c.r > 150 && c.g < 100 && c.b < 100;
}

bool program_run::wait_for_title_bar(std::string& id, geometry& g, picture<4>& shot, const std::string& name,
                                     int min_width, int min_height)
{
    return poll_until(
        [&] {
            id = window_id();
            if (id.empty())
                return false;
            g = window_geometry(id);
            return g.width > min_width && g.height > min_height && screenshot(name, shot) &&
                   is_accent_red(pixel(shot, g.x + 2, g.y + 2));
        },
        step_limit);
}

// Light pixels of the title's text inside the bar, left of its two buttons.
int title_text_pixels(const picture<4>& shot, int x, int y, int width)
{
    int count = 0;
    for (int row = y + 1; row < y + 20; ++row)
        for (int column = x + 1; column < x + width - 40; ++column) {
            const rgb c = pixel(shot, column, row);
            if (c.r > 190 && c.g > 190 && c.b > 190)
                ++count;
        }
    return count;
}

TEST_F(program_run, starts_draws_its_top_bar_refuses_a_second_instance_and_quits_with_status_0)
{
    program_process_ = start_program("program.txt");
    ASSERT_TRUE(program_process_->started());

    std::string id;
    ASSERT_TRUE(
        poll_until([&] { return !(id = window_id()).empty() || !program_process_->running(); }, step_limit));
    ASSERT_FALSE(id.empty()) << "no window; the program " << (program_process_->running() ? "runs" : "ended")
                             << ":\n" << read_text_file(folder_ / "program.txt");

    // The window follows the top widget after its first frame; wait for a
    // frame whose title bar is drawn.
    picture<4> shot;
    geometry g;
    const bool drawn = wait_for_title_bar(id, g, shot, "screen.png", 40, 20);
    // Kept beside the test for a look at what the program showed.
    std::error_code ignored;
    fs::copy_file(folder_ / "screen.png", "program_run_screen.png", fs::copy_options::overwrite_existing, ignored);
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
    EXPECT_TRUE(poll_until(
        [&] { return !(box = shown_top_level_window("QOR Netvarro")).empty() || !second->running(); },
        step_limit));
    ASSERT_FALSE(box.empty()) << read_text_file(folder_ / "second.txt");
    picture<4> refused;
    if (screenshot("refused.png", refused))
        fs::copy_file(folder_ / "refused.png", "program_run_refused.png", fs::copy_options::overwrite_existing, ignored);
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
    std::error_code ignored;
    fs::copy_file(folder_ / "asked.png", "program_run_quit_box.png", fs::copy_options::overwrite_existing, ignored);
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

TEST_F(program_run, dragging_the_title_bar_moves_the_window_by_the_pointers_travel)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));

    // Press, move and release in one go: the program sees the whole drag
    // at once, with the pointer already at its end.
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 10), std::to_string(g.y + 8), "mousedown", "1",
          "mousemove", "--sync", std::to_string(g.x + 210), std::to_string(g.y + 158), "mouseup", "1"});
    geometry moved;
    EXPECT_TRUE(poll_until(
        [&] {
            moved = window_geometry(id);
            return moved.x == g.x + 200 && moved.y == g.y + 150;
        },
        30s))
        << "from " << g.x << ", " << g.y << " to " << moved.x << ", " << moved.y;
    EXPECT_EQ(moved.width, g.width);
    EXPECT_TRUE(poll_until([&] { return screenshot("moved.png", shot) && is_accent_red(pixel(shot, g.x + 202, g.y + 152)); },
                           30s))
        << "no title bar drawn where the window went";

    quit();
}

TEST_F(program_run, a_terminate_request_ends_it_as_a_quit_does)
{
    ASSERT_NO_FATAL_FAILURE(run_until_started_then_terminate());
}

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

std::string load_average()
{
    std::string text = read_text_file("/proc/loadavg");
    return text.substr(0, text.find(' '));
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

TEST_F(program_run, without_a_display_it_says_why_and_ends_with_status_1)
{
    // Nothing listens there, so SDL can only fall back on a driver that
    // draws nowhere; the box is logged, as no display can show it.
    environment_ = environment_with({{"DISPLAY", ":" + std::to_string(65000 + ::getpid() % 500)},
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
    for (const auto& hostile : hostile_texts()) {
        fs::remove_all(folder_ / "logs");
        environment_ = environment_with({{"DISPLAY", ":" + std::to_string(65000 + ::getpid() % 500)},
                                         {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                         {"SDL_VIDEODRIVER", hostile.text},
                                         {"XDG_RUNTIME_DIR", folder_ / ("run/" + hostile.text)}});
        program_process_ = start_program("program.txt", recording_forks(environment_));
        ASSERT_TRUE(ends_saying_it_stopped(1)) << hostile.what;
        // SDL tries its box, which it forks, on the display that is not there.
        EXPECT_EQ(forks_not_of_one_thread(), "") << hostile.what;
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
    EXPECT_TRUE(poll_until(
        [&] { return !(box = shown_top_level_window("zandor_monitoring")).empty() || !program_process_->running(); },
        step_limit));
    ASSERT_FALSE(box.empty()) << read_text_file(folder_ / "program.txt");
    picture<4> shot;
    std::error_code ignored;
    if (screenshot("failed.png", shot))
        fs::copy_file(folder_ / "failed.png", "program_run_failed_start.png", fs::copy_options::overwrite_existing,
                      ignored);
    tool({"xdotool", "windowfocus", "--sync", box, "key", "Return"});
    EXPECT_TRUE(ends_saying_it_stopped(1));
    EXPECT_EQ(forks_not_of_one_thread(), "");
    const std::string log = log_text(folder_.path());
    EXPECT_NE(log.find("zandor_monitoring cannot start: the window cannot be created"), std::string::npos) << log;
    EXPECT_EQ(log.find("Message box not shown"), std::string::npos) << log;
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

namespace kelo::test {
namespace {

// A recording pair made by the project's recorder, as a user would keep it,
// and the desktop's chooser, scripted on PATH: it answers with the pair's
// header. The pair's header path; empty when none could be made.
// The desktop's chooser, scripted on PATH: it answers with `answer`, which
// holds no quote.
void use_chooser_answering(const temp_folder& folder, const std::string& display,
                           std::vector<std::string>& environment, const std::string& answer)
{
    const std::string bin = folder / "bin";
    fs::create_directories(bin);
    write_text_file(bin + "/zenity", "#!/bin/sh\nprintf '%s\\n' '" + answer + "'\n");
    fs::permissions(bin + "/zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    environment = environment_with({{"DISPLAY", display},
                                    {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                    {"XDG_RUNTIME_DIR", folder / "run"},
                                    {"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});
}

std::string use_recording_chooser(const temp_folder& folder, const std::string& display,
                                  std::vector<std::string>& environment)
{
    const std::string records = folder / "records";
    fs::create_directory(records);
    directory_registry::instance()->set_directory(directory_registry::records_key, records);
    const std::string pair = monitoring::test::record_fixture_pair(3);
    directory_registry::instance()->set_directory(directory_registry::records_key, "");
    use_chooser_answering(folder, display, environment, pair);
    return pair;
}

// Pixels of the rectangle that are neither the background nor black: text,
// frames and coloured cells drawn there.
int drawn_pixels(const picture<4>& shot, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const rgb c = pixel(shot, column, row);
            if (c.r + c.g + c.b > 200)
                ++count;
        }
    return count;
}

// Pixels of a clear hue (not grey): the cells coloured by their values.
int coloured_pixels(const picture<4>& shot, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const rgb c = pixel(shot, column, row);
            if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 15)
                ++count;
        }
    return count;
}

void program_run::choose_open_recording(const geometry& g, picture<4>& shot)
{
    const auto click = [&](int x, int y) {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + x), std::to_string(g.y + y), "click", "1"});
    };
    click(60, 33);
    ASSERT_TRUE(poll_until(
        [&] { return screenshot("menu.png", shot) && drawn_pixels(shot, g.x + 8, g.y + 46, 110, 12) > 30; }, 30s))
        << "no File menu";
    click(55, 52);
}

TEST_F(program_run, a_recording_opens_through_the_file_menu_and_steps_and_network_settings_do_not_crash)
{
    const std::string pair = use_recording_chooser(folder_, display_, environment_);
    ASSERT_FALSE(pair.empty());

    std::string id;
    picture<4> live;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, live, "live.png"));

    ASSERT_NO_FATAL_FAILURE(choose_open_recording(g, live));
    const auto click = [&](int x, int y) {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + x), std::to_string(g.y + y), "click", "1"});
    };

    // The recording's host row, then its first thread's rows, opened one
    // level at a time: the profiler rows show the recorded values.
    const int list_x = g.x + 8;
    const int list_y = g.y + 184;
    const int cells_x = g.x + 395;
    picture<4> loaded;
    std::error_code ignored;
    const bool host_row = poll_until(
        [&] { return screenshot("loaded.png", loaded) && drawn_pixels(loaded, list_x, list_y, 300, 16) > 100; }, 60s);
    fs::copy_file(folder_ / "loaded.png", "program_run_recording.png", fs::copy_options::overwrite_existing, ignored);
    ASSERT_TRUE(host_row) << "no rows after opening " << pair << "\n" << read_text_file(folder_ / "program.txt");
    click(17, 192);
    ASSERT_TRUE(poll_until(
        [&] { return screenshot("loaded.png", loaded) && drawn_pixels(loaded, list_x, list_y + 16, 300, 16) > 40; }, 30s));
    click(27, 208);
    const bool values = poll_until(
        [&] { return screenshot("loaded.png", loaded) && coloured_pixels(loaded, cells_x, list_y + 40, 700, 16) > 300; },
        30s);
    fs::copy_file(folder_ / "loaded.png", "program_run_recording.png", fs::copy_options::overwrite_existing, ignored);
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
    fs::copy_file(folder_ / "stepped.png", "program_run_stepped.png", fs::copy_options::overwrite_existing, ignored);

    // Ctrl+Alt+N on a view without a network: a box says so, nothing breaks.
    // The keys carry their modifiers, so one chord is enough however late
    // the program reads it.
    picture<4> told;
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+alt+n"});
    const bool shown = poll_until(
        [&] { return screenshot("told.png", told) && changed_pixels(stepped, told, g.x, g.y, g.width, g.height) > 200; },
        60s);
    fs::copy_file(folder_ / "told.png", "program_run_network.png", fs::copy_options::overwrite_existing, ignored);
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

// A box's title bar: red turning to orange, as the window's own.
bool is_bar_colour(const rgb& c)
{
    return c.r > 150 && c.g < 130 && c.b < 80 && c.r - c.g > 80;
}

struct bar_rect {
    int left = 0;
    int top = 0;
    int right = 0;  // past the last column
    int bottom = 0;  // past the last row
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The title bar of a box in the window: the tallest band of rows that each
// hold 16 pixels of bar colour (a frame's line is one row), which is not the
// window's own bar (at its top, as wide as the window; it is dark while a
// box has the keyboard). Empty when none is 8 rows tall.
std::optional<bar_rect> box_title_bar(const picture<4>& shot, int x, int y, int width, int height)
{
    std::optional<bar_rect> best;
    std::optional<bar_rect> band;
    for (int row = y; row <= y + height; ++row) {
        int count = 0, left = x + width, right = x;
        for (int column = x; row < y + height && column < x + width; ++column)
            if (is_bar_colour(pixel(shot, column, row))) {
                ++count;
                left = std::min(left, column);
                right = column + 1;
            }
        if (count >= 16) {
            if (!band)
                band = bar_rect{left, row, right, row + 1};
            band->left = std::min(band->left, left);
            band->right = std::max(band->right, right);
            band->bottom = row + 1;
            continue;
        }
        const bool window_bar = band && band->top <= y + 2 && band->width() >= width - 4;
        if (band && !window_bar && band->height() >= 8 && (!best || band->height() > best->height()))
            best = band;
        band.reset();
    }
    return best;
}

TEST_F(program_run, the_quit_box_dragged_past_each_edge_keeps_a_grip_in_the_window_and_still_answers)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));
    const auto bar_now = [&](const std::string& name) {
        return wait_until_still(id, g, shot, name) ? box_title_bar(shot, g.x, g.y, g.width, g.height)
                                                   : std::nullopt;
    };

    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+F4"});
    std::optional<bar_rect> bar;
    ASSERT_TRUE(poll_until([&] { return (bar = bar_now("asked.png")).has_value(); }, 60s)) << "no quit box";
    const int whole_width = bar->width();

    // Each drag takes the bar where it shows and lets go outside the window.
    struct drag {
        const char* where;
        int x;
        int y;
    };
    const drag drags[] = {
        {"right", 1915, 300}, {"left", 2, 300},   {"down", 900, 1075}, {"up", 900, 2},
        {"down_right", 1915, 1075}, {"up_left", 2, 2}, {"up_right", 1915, 2}, {"down_left", 2, 1075},
    };
    for (const drag& d : drags) {
        const int from_x = (bar->left + bar->right) / 2;
        const int from_y = (bar->top + bar->bottom) / 2;
        tool({"xdotool", "mousemove", "--sync", std::to_string(from_x), std::to_string(from_y), "mousedown", "1",
              "mousemove", "--sync", std::to_string(d.x), std::to_string(d.y), "mouseup", "1"});
        const auto before = *bar;
        const bool moved = poll_until(
            [&] {
                bar = bar_now("dragged.png");
                return bar && (bar->left != before.left || bar->top != before.top || bar->right != before.right);
            },
            30s);
        std::error_code ignored;
        fs::copy_file(folder_ / "dragged.png", std::string("program_run_box_dragged_") + d.where + ".png",
                      fs::copy_options::overwrite_existing, ignored);
        ASSERT_TRUE(moved) << d.where << ": the box did not move, or no part of its bar is in the window";
        EXPECT_GE(bar->width(), 60) << d.where;
        EXPECT_GE(bar->height(), 12) << d.where;
        EXPECT_GE(bar->left, g.x) << d.where;
        EXPECT_LE(bar->right, g.x + g.width) << d.where;
        EXPECT_GE(bar->top, g.y) << d.where;
        EXPECT_LE(bar->bottom, g.y + g.height) << d.where;
    }

    // Taken again by what shows of it, it comes back whole, and still answers.
    tool({"xdotool", "mousemove", "--sync", std::to_string((bar->left + bar->right) / 2),
          std::to_string((bar->top + bar->bottom) / 2), "mousedown", "1", "mousemove", "--sync",
          std::to_string(g.x + g.width / 2), std::to_string(g.y + g.height / 3), "mouseup", "1"});
    EXPECT_TRUE(poll_until([&] { return (bar = bar_now("back.png")) && bar->width() == whole_width; }, 30s))
        << "the box did not come back whole";
    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "kept.png") &&
                                        !box_title_bar(shot, g.x, g.y, g.width, g.height); },
                           30s))
        << "Escape left the box";
    EXPECT_TRUE(program_process_->running()) << "the box answered Yes";
    quit();
}

TEST_F(program_run, a_box_dragged_partly_out_stays_where_it_was_let_go_when_the_window_is_moved_from_outside)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));
    const auto bar_now = [&](const std::string& name) {
        return wait_until_still(id, g, shot, name) ? box_title_bar(shot, g.x, g.y, g.width, g.height)
                                                   : std::nullopt;
    };
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+F4"});
    std::optional<bar_rect> bar;
    ASSERT_TRUE(poll_until([&] { return (bar = bar_now("asked.png")).has_value(); }, 60s)) << "no quit box";
    const int whole_width = bar->width();

    // Let go past the window's right edge: part of the box stays out.
    const int from_y = (bar->top + bar->bottom) / 2;
    tool({"xdotool", "mousemove", "--sync", std::to_string((bar->left + bar->right) / 2), std::to_string(from_y),
          "mousedown", "1", "mousemove", "--sync", "1915", std::to_string(from_y), "mouseup", "1"});
    ASSERT_TRUE(poll_until([&] { return (bar = bar_now("out.png")) && bar->width() < whole_width; }, 30s))
        << "the box is not partly out of the window";
    const bar_rect out = *bar;
    const geometry before = g;

    tool({"xdotool", "windowmove", "--sync", id, std::to_string(before.x), std::to_string(before.y + 60)});
    ASSERT_TRUE(poll_until([&] { return (bar = bar_now("moved.png")) && g.y == before.y + 60; }, 30s))
        << "the window did not move, or the box left it";
    std::cout << "[ box      ] bar's left " << out.left - before.x << " in the window before the move, "
              << bar->left - g.x << " after it" << std::endl;
    EXPECT_EQ(bar->left - g.x, out.left - before.x);
    EXPECT_EQ(bar->top - g.y, out.top - before.y);
    EXPECT_EQ(bar->width(), out.width());
    quit();
}

// The number in the program's "N frames drawn" line at its end; -1 when none.
long long frames_drawn(const std::string& output)
{
    const std::string after = " frames drawn";
    const auto at = output.find(after);
    if (at == std::string::npos || at == 0)
        return -1;
    const auto before = output.find_last_not_of("0123456789", at - 1);
    return std::atoll(output.c_str() + (before == std::string::npos ? 0 : before + 1));
}

TEST_F(program_run, moves_from_outside_and_title_drags_draw_no_frames_for_the_windows_moves)
{
    // The frames of a run: started, the pointer moved away, left still, the
    // gesture made, left still again, quit.
    const auto frames_of_a_run = [&](const std::string& what, const std::function<void(const std::string&,
                                                                                        const geometry&)>& gesture) {
        std::string id;
        geometry g;
        picture<4> shot;
        start_and_wait_for_the_window(id, g, shot, "screen.png");
        if (HasFatalFailure())
            return -1LL;
        tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
        EXPECT_TRUE(wait_until_still(id, g, shot, "screen.png")) << what;
        gesture(id, g);
        EXPECT_TRUE(wait_until_still(id, g, shot, "screen.png")) << what;
        quit();
        const std::string output = read_text_file(folder_ / "program.txt");
        fs::rename(folder_ / "program.txt", folder_ / ("program_" + what + ".txt"));
        const long long frames = frames_drawn(output);
        EXPECT_GE(frames, 0) << what << ": no count of frames in its output:\n" << output;
        return frames;
    };
    const long long still = frames_of_a_run("still", [](const std::string&, const geometry&) {});
    // Sideways: nothing of the window comes into sight that was out of it.
    const long long moved = frames_of_a_run("moved", [&](const std::string& id, const geometry& g) {
        for (int move = 1; move <= 10; ++move)
            tool({"xdotool", "windowmove", "--sync", id, std::to_string(g.x + 10 * move), std::to_string(g.y)});
    });
    const long long dragged = frames_of_a_run("dragged", [&](const std::string&, const geometry& g) {
        std::vector<std::string> chain{"xdotool", "mousemove", "--sync", std::to_string(g.x + 10),
                                       std::to_string(g.y + 8), "mousedown", "1"};
        // A hand's pace: each step read on its own.
        for (int step = 0; step < 20; ++step)
            chain.insert(chain.end(), {"sleep", "0.05", "mousemove_relative", "--", "5", "0"});
        chain.insert(chain.end(), {"mouseup", "1", "mousemove", "1900", "1060"});
        tool(chain);
    });
    ASSERT_FALSE(HasFatalFailure());
    std::cout << "[ frames   ] left still " << still << "; 10 moves from outside " << moved - still
              << " more; a 20-step title drag " << dragged - still << " more" << std::endl;
    RecordProperty("frames_for_10_moves", static_cast<int>(moved - still));
    RecordProperty("frames_for_a_20_step_drag", static_cast<int>(dragged - still));
    EXPECT_LT(moved - still, 10) << "a move from outside draws a frame of its own";
    EXPECT_LT(dragged - still, 2 * 20) << "a step of the drag draws its window's move besides the step itself";
}

TEST_F(program_run, a_box_naming_a_long_missing_file_fits_in_the_window)
{
    // Longer than the window is wide in any font, and past the box's bound.
    use_chooser_answering(folder_, display_, environment_, "/missing/" + std::string(300, 'W') + ".kvr");
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));

    ASSERT_NO_FATAL_FAILURE(choose_open_recording(g, shot));
    std::optional<bar_rect> bar;
    const bool told = poll_until(
        [&] { return wait_until_still(id, g, shot, "told.png") && (bar = box_title_bar(shot, g.x, g.y, g.width, g.height)); },
        60s);
    std::error_code ignored;
    fs::copy_file(folder_ / "told.png", "program_run_long_name.png", fs::copy_options::overwrite_existing, ignored);
    ASSERT_TRUE(told) << "no box after choosing a missing file";
    EXPECT_GT(bar->left, g.x) << "the box's left end is out of the window";
    EXPECT_LT(bar->right, g.x + g.width) << "the box's right end is out of the window";
    // Its text, wrapped, is drawn inside the box below its bar.
    EXPECT_GT(drawn_pixels(shot, bar->left, bar->bottom, bar->width(), 40), 300);

    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "closed.png") &&
                                        !box_title_bar(shot, g.x, g.y, g.width, g.height); },
                           30s))
        << "Enter left the box";
    quit();
    EXPECT_NE(log_text(folder_.path()).find(std::string(300, 'W') + ".kvr"), std::string::npos)
        << "the log lost the whole name";
}

// The row past a box's frame: its left edge, a darker red than the bar's,
// followed down from the bar.
int box_frame_bottom(const picture<4>& shot, const bar_rect& bar, int window_bottom)
{
    const auto frame_red = [](const rgb& c) { return c.r > 100 && c.r - c.g > 60 && c.r - c.b > 60; };
    int row = bar.bottom;
    while (row < window_bottom && frame_red(pixel(shot, bar.left, row)))
        ++row;
    return row;
}

// A button's blue, in the column through the middle of the box's bar,
// between the bar and the frame's bottom: where to click it. None when no
// button shows there.
std::optional<std::pair<int, int>> box_button(const picture<4>& shot, const bar_rect& bar, int frame_bottom)
{
    const int column = (bar.left + bar.right) / 2;
    for (int row = frame_bottom - 1; row > bar.bottom; --row) {
        const rgb c = pixel(shot, column, row);
        if (c.b > 100 && c.b > c.r + 50)
            return std::pair{column, row};
    }
    return std::nullopt;
}

TEST_F(program_run, the_box_of_a_recording_of_300_threads_shows_its_frame_and_its_ok_button_in_the_window_before_and_after_f3)
{
    fs::create_directory(folder_ / "records");
    use_chooser_answering(folder_, display_, environment_,
                          monitoring::test::write_pair_without_ids(folder_ / "records", "many",
                                                                   monitoring::test::long_thread_names(300, 40)));
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));
    ASSERT_NO_FATAL_FAILURE(choose_open_recording(g, shot));
    std::optional<bar_rect> bar;
    std::optional<std::pair<int, int>> ok;
    for (const char* when : {"opened", "after_f3"}) {
        const std::string name = std::string("box_") + when + ".png";
        int bottom = 0;
        poll_until(
            [&] {
                if (!wait_until_still(id, g, shot, name) || !(bar = box_title_bar(shot, g.x, g.y, g.width, g.height)))
                    return false;
                bottom = box_frame_bottom(shot, *bar, g.y + g.height);
                return (ok = box_button(shot, *bar, bottom)).has_value();
            },
            60s);
        std::error_code ignored;
        fs::copy_file(folder_ / name, std::string("program_run_300_threads_") + name,
                      fs::copy_options::overwrite_existing, ignored);
        ASSERT_TRUE(bar) << when << ": no box, or its title bar is out of the window";
        std::cout << when << ": the box is " << bottom - bar->top << " px high in a window " << g.height
                  << " px high" << std::endl;
        EXPECT_LT(bottom, g.y + g.height) << when << ": the box's frame goes past the window's bottom";
        ASSERT_TRUE(ok) << when << ": no OK button in the window";
        if (std::string(when) == "opened")
            tool({"xdotool", "windowfocus", "--sync", id, "key", "F3"});
    }
    // Its OK button answers where it shows.
    tool({"xdotool", "mousemove", "--sync", std::to_string(ok->first), std::to_string(ok->second), "click", "1"});
    EXPECT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "closed.png") &&
                                        !box_title_bar(shot, g.x, g.y, g.width, g.height); },
                           30s))
        << "OK left the box";
    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// The processor time a process and all its threads have used, in seconds.
double process_cpu_seconds(pid_t pid)
{
    const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
    // The command name may hold blanks: the fields are counted after its ")".
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // State is field 3; user and system time are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::stoull(field);
        else if (number == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The share of one core the process used over the interval, left alone.
double cores_used_at_rest(pid_t pid, std::chrono::seconds interval)
{
    const double before = process_cpu_seconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(interval);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (process_cpu_seconds(pid) - before) / wall;
}

// The program left alone with nothing to do, in the three states a user
// leaves it in: what it costs the machine while nothing changes on screen.
class program_at_rest : public program_run {
protected:
    static constexpr std::chrono::seconds interval{20};

    void click(int x, int y)
    {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g_.x + x), std::to_string(g_.y + y), "click", "1"});
    }

    // The picture of the window once what the test waits for is drawn.
    bool wait_for_screen(const std::string& name, picture<4>& shot, const std::function<bool(const picture<4>&)>& drawn)
    {
        return poll_until([&] { return screenshot(name, shot) && drawn(shot); }, 60s);
    }

    // Measures a rest; the window shows the same picture before and after it.
    double measure_rest(const std::string& state)
    {
        // The last input drawn: two pictures in a row are the same.
        picture<4> before;
        picture<4> after;
        EXPECT_TRUE(poll_until(
            [&] {
                return screenshot("rest_before.png", before) && screenshot("rest_after.png", after) &&
                       changed_pixels(before, after, g_.x, g_.y, g_.width, g_.height) == 0;
            },
            30s));
        const double cores = cores_used_at_rest(program_process_->pid(), interval);
        EXPECT_TRUE(screenshot("rest_after.png", after));
        // Kept beside the test for a look at what the program showed.
        std::error_code ignored;
        for (const char* when : {"before", "after"})
            fs::copy_file(folder_ / ("rest_" + std::string(when) + ".png"),
                          "program_at_rest_" + state + "_" + when + ".png", fs::copy_options::overwrite_existing,
                          ignored);
        EXPECT_EQ(changed_pixels(before, after, g_.x, g_.y, g_.width, g_.height), 0)
            << "the window changed while left alone (" << state << ")";
        std::cout << "CPU at rest, " << state << ": " << cores << " of a core over " << interval.count() << " s"
                  << std::endl;
        RecordProperty("cpu_at_rest_" + state, std::to_string(cores));
        return cores;
    }

    geometry g_;
};

TEST_F(program_at_rest, left_alone_it_keeps_its_picture_and_prints_the_processor_time_it_uses)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::string id;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g_, shot, "rest.png"));
    // The pointer rests away from the window, as a user's hand would.
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    measure_rest("no_recording");

    click(60, 33);
    ASSERT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return drawn_pixels(s, g_.x + 8, g_.y + 46, 110, 12) > 30;
    }));
    click(55, 52);
    const int list_x = g_.x + 8;
    const int list_y = g_.y + 184;
    ASSERT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return drawn_pixels(s, list_x, list_y, 300, 16) > 100;
    })) << read_text_file(folder_ / "program.txt");
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    measure_rest("recording_loaded");

    click(17, 192);
    ASSERT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return drawn_pixels(s, list_x, list_y + 16, 300, 16) > 40;
    }));
    click(27, 208);
    ASSERT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return coloured_pixels(s, g_.x + 395, list_y + 40, 700, 16) > 300;
    }));
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    measure_rest("rows_expanded");

    // Still awake: a click after the rest is drawn at once.
    click(17, 192);
    EXPECT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return drawn_pixels(s, list_x, list_y + 16, 300, 16) <= 40;
    })) << "the folded rows were not drawn";

    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// Title-bar drags as a quick hand makes them: xdotool sends each drag as one
// chain, so the program finds the whole gesture waiting before it has moved
// the window once.
class program_drag : public program_run {
protected:
    // Starts the program and waits for its title bar to be drawn and its
    // start-up done.
    void start_and_wait_for_the_bar()
    {
        picture<4> shot;
        start_and_wait_for_the_window(id_, place_, shot, "screen.png");
    }

    // Presses in the title bar, makes the steps (each a relative move of
    // dx, dy, with the pause between them, none when empty) and releases.
    // No --sync on the first move: after a drag the pointer is often there
    // already, and xdotool would wait for a move that never comes; the X
    // server takes one client's requests in order anyway.
    void drag(int steps, int dx, int dy, const std::string& pause = "")
    {
        std::vector<std::string> chain{"xdotool"};
        add_drag(chain, place_.x + 10, place_.y + 8, steps, dx, dy, pause);
        tool(chain);
    }

    // The same drag from (x, y) on the desktop, added to an xdotool chain.
    static void add_drag(std::vector<std::string>& chain, int x, int y, int steps, int dx, int dy,
                         const std::string& pause = "")
    {
        chain.insert(chain.end(), {"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
        for (int step = 0; step < steps; ++step) {
            if (!pause.empty() && step > 0)
                chain.insert(chain.end(), {"sleep", pause});
            chain.insert(chain.end(), {"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
        }
        chain.insert(chain.end(), {"mouseup", "1"});
    }

    // Waits until the window is within 2 pixels of (x, y) and a frame has
    // been drawn there (frames are drawn once the waiting input is
    // handled), then keeps what the window shows as its new place.
    bool lands_at(int x, int y, const std::string& what)
    {
        geometry now;
        const bool landed = poll_until(
            [&] {
                now = window_geometry(id_);
                if (std::abs(now.x - x) > 2 || std::abs(now.y - y) > 2)
                    return false;
                picture<4> shot;
                return screenshot("dragged.png", shot) && is_accent_red(pixel(shot, now.x + 2, now.y + 2)) &&
                       window_geometry(id_).x == now.x && window_geometry(id_).y == now.y;
            },
            30s);
        EXPECT_TRUE(landed) << what << ": expected " << x << ", " << y << "; the window is at " << now.x << ", "
                            << now.y;
        place_ = now;
        return landed;
    }

    std::string id_;
    geometry place_;
};

TEST_F(program_drag, fast_multi_step_drags_land_where_the_pointer_travelled)
{
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    const int x = place_.x;
    const int y = place_.y;

    drag(10, 20, 15);
    ASSERT_TRUE(lands_at(x + 200, y + 150, "10 steps of 20, 15 with no pause"));
    drag(10, 20, 15);
    ASSERT_TRUE(lands_at(x + 400, y + 300, "the same drag again"));
    drag(40, 5, 4, "0.004");
    ASSERT_TRUE(lands_at(x + 600, y + 460, "40 steps 4 ms apart"));
    drag(40, -5, -4, "0.008");
    ASSERT_TRUE(lands_at(x + 400, y + 300, "40 steps back, 8 ms apart"));
    quit();
}

TEST_F(program_drag, a_drag_after_the_window_was_moved_from_outside_starts_from_its_new_place)
{
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    tool({"xdotool", "windowmove", "--sync", id_, "300", "400"});
    ASSERT_TRUE(lands_at(300, 400, "moved by another program"));

    drag(1, 10, 10);
    ASSERT_TRUE(lands_at(310, 410, "a drag of 10, 10 from there"));
    quit();
}

TEST_F(program_drag, two_drags_back_to_back_end_where_the_pointer_was_let_go)
{
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    // A drag, then a press and a second drag, each from the window at
    // (600, 400). The second press comes the pause (none, 20 ms, 50 ms,
    // 1 s) after the desktop shows the window where the first drag took
    // it, as a hand presses on the bar it sees (a press where the window
    // has not yet arrived goes to the desktop); the program may not yet
    // have handled the first release. With no move between them the second press finds a window
    // that moved under a still pointer; a first drag up or left has let go
    // outside the window's old place. The last cases let go outside it and
    // press 300 pixels to the left, on the moved window's bar, where the
    // window was not before.
    struct case_ {
        int first_dx, first_dy;
        const char* pause;
        bool move_before_press;
        int press_x;  // the first press's distance from the window's left edge
        int second_dx, second_dy;
    };
    const case_ cases[] = {
        {-100, -75, "0.05", false, 10, -100, -75}, {-100, -75, "1", false, 10, -100, -75},
        {0, -75, "0.05", false, 10, 0, -75},       {-100, 0, "0.05", false, 10, -100, 0},
        {-100, 0, "1", false, 10, -100, 0},        {-60, 60, "0.05", false, 10, -60, 60},
        {60, -60, "0.05", false, 10, 60, -60},     {60, -60, "1", false, 10, 60, -60},
        {100, 75, "0.05", false, 10, 100, 75},     {150, 100, "0.05", true, 10, -60, -40},
        {40, 30, "0.05", true, 10, -130, -90},     {-322, -85, "0.05", true, 310, 50, 40},
        {-322, -85, "0.05", true, 310, -40, -30},  {-322, -85, "1", true, 310, 50, 40},
        {-100, -75, "0", false, 10, -100, -75},    {60, -60, "0.02", false, 10, 60, -60},
        {-322, -85, "0", true, 310, 50, 40},
    };
    for (const case_& c : cases) {
        const std::string what = std::to_string(c.first_dx) + ", " + std::to_string(c.first_dy) + " then " +
                                 c.pause + " s later " + (c.move_before_press ? "from " : "with no move ") +
                                 std::to_string(c.second_dx) + ", " + std::to_string(c.second_dy);
        tool({"xdotool", "windowmove", "--sync", id_, "600", "400"});
        ASSERT_TRUE(lands_at(600, 400, "moved back for: " + what));
        std::vector<std::string> first{"xdotool"};
        add_drag(first, 600 + c.press_x, 408, 1, c.first_dx, c.first_dy);
        tool(first);
        const int x = 600 + c.first_dx;
        const int y = 400 + c.first_dy;
        const bool followed = poll_until(
            [&] {
                const geometry now = window_geometry(id_);
                return now.x == x && now.y == y;
            },
            30s);
        EXPECT_TRUE(followed) << what << ": the window did not follow the first drag";
        // The second press on the moved window's bar, 10 pixels in.
        std::vector<std::string> second{"xdotool", "sleep", c.pause};
        add_drag(second, x + 10, y + 8, 1, c.second_dx, c.second_dy);
        if (!c.move_before_press)
            second.erase(second.begin() + 3, second.begin() + 6);
        tool(second);
        const int to_x = x + c.second_dx;
        const int to_y = y + c.second_dy;
        // Every case is tried: each starts from a window placed anew.
        if (lands_at(to_x, to_y, what)) {
            EXPECT_EQ(place_.x, to_x) << what;
            EXPECT_EQ(place_.y, to_y) << what;
        }
    }
    quit();
}

TEST_F(program_drag, a_drag_past_the_screens_bottom_keeps_the_title_bar_on_the_screen)
{
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    // The pointer stops at the screen's last row; the window would follow
    // it until only 8 rows of its bar were left on the screen.
    const int x = place_.x;
    drag(4, 0, 400);
    ASSERT_TRUE(lands_at(x, 1080 - 20, "dragged to the bottom edge"));
    // Kept beside the test for a look at the bar at the screen's foot.
    std::error_code ignored;
    fs::copy_file(folder_ / "dragged.png", "program_drag_bottom.png", fs::copy_options::overwrite_existing, ignored);

    // Its bar can still be taken: a drag back up moves it.
    drag(1, 0, -300);
    ASSERT_TRUE(lands_at(x, 1080 - 20 - 300, "dragged back up"));
    quit();
}

TEST_F(program_drag, a_grip_drag_past_the_screens_bottom_stops_the_window_at_it)
{
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    const int base_height = place_.height;
    // The grip at the lower right corner, pulled down past the screen's
    // last row: the pointer stops there, a few rows above the window's foot.
    // In two long moves the window grows in one go from far above the
    // screen's foot; in many short ones the window's sizes come in while
    // the pull goes on.
    struct pull {
        const char* what;
        std::vector<int> moves;
        const char* pause;  // between the moves, none when empty
    };
    const pull pulls[] = {{"two long moves", {300, 400}, ""},
                          {"20 moves of 30", std::vector<int>(20, 30), ""},
                          {"20 moves of 30, 20 ms apart", std::vector<int>(20, 30), "0.02"},
                          {"20 moves of 30, 50 ms apart", std::vector<int>(20, 30), "0.05"}};
    for (const pull& p : pulls) {
        const int x = place_.x + place_.width - 5;
        const int y = place_.y + base_height - 5;
        std::vector<std::string> chain{"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"};
        for (std::size_t k = 0; k < p.moves.size(); ++k) {
            if (*p.pause && k > 0)
                chain.insert(chain.end(), {"sleep", p.pause});
            chain.insert(chain.end(), {"mousemove_relative", "--", "0", std::to_string(p.moves[k])});
        }
        chain.insert(chain.end(), {"mouseup", "1"});
        tool(chain);
        geometry now;
        const bool reached = poll_until(
            [&] {
                now = window_geometry(id_);
                return now.y + now.height >= 1080;
            },
            30s);
        ASSERT_TRUE(reached) << p.what << ": its foot stayed at " << now.y + now.height;
        // The pull's last moves may still be on their way: the window at the
        // same size twice running, drawn at it with its dark red outline on
        // its last row, on the screen.
        picture<4> shot;
        const auto outline = [](const rgb& c) { return c.r > 80 && c.g < 50 && c.b < 50; };
        const bool drawn = poll_until(
            [&] {
                const geometry before = now;
                now = window_geometry(id_);
                const int last_row = now.y + now.height - 1;
                return now.height == before.height && screenshot("grip.png", shot) &&
                       last_row < static_cast<int>(shot.get_height()) && outline(pixel(shot, now.x + 20, last_row));
            },
            30s);
        std::cout << p.what << ": the window is " << now.width << " x " << now.height << ", its foot at "
                  << now.y + now.height << std::endl;
        EXPECT_EQ(now.y + now.height, 1080) << p.what << ": the window is " << now.height << " high";
        EXPECT_TRUE(drawn) << p.what << ": no frame drawn at the new size";
        std::error_code ignored;
        fs::copy_file(folder_ / "grip.png", "program_drag_grip.png", fs::copy_options::overwrite_existing, ignored);
        // Pushed back up to its first height for the next pull.
        tool({"xdotool", "mousemove", std::to_string(x), std::to_string(now.y + now.height - 5), "mousedown", "1",
              "mousemove_relative", "--", "0", std::to_string(base_height - now.height), "mouseup", "1"});
        ASSERT_TRUE(poll_until([&] { return window_geometry(id_).height == base_height; }, 30s)) << p.what;
    }
    quit();
}

// The grip pressed the moment the pointer arrives on it, pulled in two
// moves, three times down and up, then once more down while another window
// has the keyboard: each pull takes the whole travel, and the title bar
// still moves the window afterwards.
TEST_F(program_drag, the_grip_pressed_as_the_pointer_arrives_follows_every_pull_and_leaves_the_bar_working)
{
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    const int base_height = place_.height;
    const auto height_becomes = [&](int expected, const std::string& what) {
        geometry now;
        const bool reached = poll_until(
            [&] {
                now = window_geometry(id_);
                return now.height == expected;
            },
            30s);
        EXPECT_TRUE(reached) << what << ": expected " << expected << " high, the window is " << now.height;
        return reached;
    };
    // Each pull waits for the window to follow its first move, as a hand
    // does, before it makes the second.
    const auto pull = [&](int from_y, int first, int second, const std::string& what) {
        const std::string x = std::to_string(place_.x + place_.width - 5);
        const std::string y = std::to_string(from_y);
        const int height = window_geometry(id_).height;
        // The pointer comes from outside the window and enters it on the grip.
        tool({"xdotool", "mousemove", std::to_string(place_.x + place_.width + 100), y, "mousemove", "--sync", x, y,
              "mousedown", "1", "mousemove_relative", "--", "0", std::to_string(first)});
        const bool followed = height_becomes(height + first, what + ", its first move");
        tool({"xdotool", "mousemove_relative", "--", "0", std::to_string(second), "mouseup", "1"});
        return followed && height_becomes(height + first + second, what + ", its second move");
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(pull(place_.y + base_height - 5, 300, 100, "pulled down"));
        ASSERT_TRUE(pull(place_.y + base_height + 400 - 5, -300, -100, "pushed back up"));
    }
    // With the keyboard elsewhere, a pull let go below the window is let go
    // where the window never hears of it: the program keeps no hold on the
    // pointer for a window without the keyboard, and the window grown under
    // the pointer ends the press's own. A step back up, once followed,
    // shows the program has seen it grow. The pointer is on the grip
    // already: its coming in would end that hold at the press.
    give_the_keyboard_to_the_desktop();
    tool({"xdotool", "mousemove", std::to_string(place_.x + place_.width - 5),
          std::to_string(place_.y + base_height - 5), "mousedown", "1", "mousemove_relative", "--", "0", "300"});
    ASSERT_TRUE(height_becomes(base_height + 300, "pulled down, the keyboard elsewhere"));
    tool({"xdotool", "mousemove_relative", "--", "0", "-1"});
    ASSERT_TRUE(height_becomes(base_height + 299, "a step back up"));
    tool({"xdotool", "mousemove_relative", "--", "0", "101", "mouseup", "1"});
    ASSERT_TRUE(height_becomes(base_height + 400, "let go below the window"));
    // The title bar then moves the window, and the grip no longer follows
    // the pointer.
    const int x = place_.x;
    const int y = place_.y;
    drag(1, 30, 20);
    ASSERT_TRUE(lands_at(x + 30, y + 20, "a title-bar drag after the pulls"));
    EXPECT_EQ(window_geometry(id_).height, base_height + 400);
    quit();
}

TEST_F(program_drag, drags_it_keeps_up_with_land_where_the_pointer_was_released)
{
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    const int x = place_.x;
    const int y = place_.y;
    // Steps far enough apart that the window follows each one before the
    // next: the pointer then stays at the same place in the window, and
    // the desktop drops such a move. The release still ends the drag.
    drag(2, 30, 20, "0.15");
    ASSERT_TRUE(lands_at(x + 60, y + 40, "2 steps of 30, 20, 150 ms apart"));
    drag(5, 20, 15, "0.1");
    ASSERT_TRUE(lands_at(x + 160, y + 115, "5 steps of 20, 15, 100 ms apart"));
    drag(2, -80, -55, "0.15");
    ASSERT_TRUE(lands_at(x, y + 5, "2 steps back, 150 ms apart"));
    quit();
}

TEST_F(program_drag, a_drag_let_go_over_the_close_button_asks_nothing)
{
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    const geometry from = place_;
    picture<4> before;
    ASSERT_TRUE(screenshot("before.png", before));
    // Pressed 60 pixels left of the bar's right end, then 5 steps of 48 to
    // the right: the desktop drops the moves of steps the window had
    // already followed, so the pointer ends over the close button of a
    // window one step behind.
    std::vector<std::string> chain{"xdotool", "mousemove", std::to_string(from.x + from.width - 60),
                                   std::to_string(from.y + 8), "mousedown", "1"};
    for (int step = 0; step < 5; ++step)
        chain.insert(chain.end(), {"sleep", "0.1", "mousemove_relative", "--", "48", "0"});
    chain.insert(chain.end(), {"mouseup", "1"});
    tool(chain);
    // A box would dim the bar, which lands_at waits for: the middle tells.
    lands_at(from.x + 240, from.y, "5 steps of 48 to the right");

    // The window's middle is as it was: no "Quit zandor_monitoring ?" box.
    picture<4> after;
    ASSERT_TRUE(screenshot("after.png", after));
    int changed = 0;
    for (int row = from.height / 2 - 40; row < from.height / 2 + 40; ++row)
        for (int column = from.width / 2 - 100; column < from.width / 2 + 100; ++column) {
            const rgb p = pixel(before, from.x + column, from.y + row);
            const rgb q = pixel(after, place_.x + column, place_.y + row);
            changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
        }
    std::error_code ignored;
    fs::copy_file(folder_ / "after.png", "program_drag_over_close.png", fs::copy_options::overwrite_existing, ignored);
    EXPECT_EQ(changed, 0) << "the window's middle changed: a box opened";
    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// The dark red of a selected row: the toolkit's selection colour.
bool is_selection_red(const rgb& c)
{
    const auto& red = wixel::widget_look::selection_red;
    const auto near = [](int drawn, double channel) {
        return std::abs(drawn - static_cast<int>(channel * 255.0 + 0.5)) < 12;
    };
    return near(c.r, red[0]) && near(c.g, red[1]) && near(c.b, red[2]);
}

TEST_F(program_run, a_clicked_row_and_a_ctrl_clicked_row_are_drawn_in_the_selection_colour)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::string id;
    picture<4> shot;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "selection.png"));
    const auto click = [&](int x, int y) {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + x), std::to_string(g.y + y), "click", "1"});
    };
    const auto shows = [&](const std::function<bool(const picture<4>&)>& drawn) {
        return poll_until([&] { return screenshot("selection.png", shot) && drawn(shot); }, 30s);
    };
    click(60, 33);
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, g.x + 8, g.y + 46, 110, 12) > 30; }));
    click(55, 52);
    const int list_x = g.x + 8;
    const int list_y = g.y + 184;
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, list_x, list_y, 300, 16) > 100; }))
        << read_text_file(folder_ / "program.txt");
    // The host row and its first thread opened: the thread's profiler row
    // below it, then the second thread.
    click(17, 192);
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, list_x, list_y + 16, 300, 16) > 40; }));
    click(27, 208);
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, list_x, list_y + 48, 300, 16) > 20; }));

    // A click on the host row, a Ctrl+click on the second thread (rows far
    // enough apart that the two clicks are not a double click), the pointer
    // away: points right of the names show the two rows chosen.
    click(300, 192);
    tool({"xdotool", "windowfocus", "--sync", id, "mousemove", "--sync", std::to_string(g.x + 300),
          std::to_string(g.y + 240), "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    const bool selected = shows([&](const picture<4>& s) {
        return is_selection_red(pixel(s, g.x + 300, g.y + 192)) && is_selection_red(pixel(s, g.x + 300, g.y + 240));
    });
    std::error_code ignored;
    fs::copy_file(folder_ / "selection.png", "program_run_selection.png", fs::copy_options::overwrite_existing, ignored);
    EXPECT_TRUE(selected) << "the clicked rows are not drawn selected";
    for (const int y : {208, 224}) {
        const rgb between = pixel(shot, g.x + 300, g.y + y);
        EXPECT_FALSE(is_selection_red(between))
            << "the row at " << y << " is not selected: " << between.r << ", " << between.g << ", " << between.b;
    }

    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

TEST_F(program_run, a_quick_ctrl_click_on_the_next_row_adds_it_and_two_clicks_on_one_spot_stay_a_double_click)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::string id;
    picture<4> shot;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "clicks.png"));
    const auto at = [&](int x, int y) {
        return std::vector<std::string>{"mousemove", "--sync", std::to_string(g.x + x), std::to_string(g.y + y)};
    };
    const auto run = [&](std::vector<std::vector<std::string>> steps) {
        std::vector<std::string> chain{"xdotool"};
        for (const auto& step : steps)
            chain.insert(chain.end(), step.begin(), step.end());
        tool(chain);
    };
    const auto shows = [&](const std::function<bool(const picture<4>&)>& drawn) {
        return poll_until([&] { return screenshot("clicks.png", shot) && drawn(shot); }, 30s);
    };
    const std::vector<std::string> away{"mousemove", "--sync", "1900", "1060"};
    const std::vector<std::string> click{"click", "1"};
    run({at(60, 33), click});
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, g.x + 8, g.y + 46, 110, 12) > 30; }));
    run({at(55, 52), click});
    const int list_x = g.x + 8;
    const int list_y = g.y + 184;
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, list_x, list_y, 300, 16) > 100; }))
        << read_text_file(folder_ / "program.txt");
    // The host row opened: its two threads below it.
    run({at(17, 192), click});
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, list_x, list_y + 32, 300, 16) > 20; }));

    // A click on the host row and at once a Ctrl+click on the row below it,
    // 16 pixels lower, well within the double-click time: two clicks.
    run({{"windowfocus", "--sync", id}, at(300, 192), click, at(300, 208), {"keydown", "ctrl"}, click,
         {"keyup", "ctrl"}, away});
    const bool selected = shows([&](const picture<4>& s) {
        return is_selection_red(pixel(s, g.x + 300, g.y + 192)) && is_selection_red(pixel(s, g.x + 300, g.y + 208));
    });
    std::error_code ignored;
    fs::copy_file(folder_ / "clicks.png", "program_run_quick_ctrl_click.png", fs::copy_options::overwrite_existing,
                  ignored);
    EXPECT_TRUE(selected) << "the Ctrl+clicked row was taken for a double click";
    EXPECT_FALSE(is_selection_red(pixel(shot, g.x + 300, g.y + 224))) << "the row below the two is selected";

    // Two quick clicks on one spot of the frame slider are a double click:
    // they open the slider's field, its number selected (a light block),
    // and a typed frame number shows that frame.
    const picture<4> frame_0 = shot;
    const auto light_pixels = [&](const picture<4>& s) {
        int count = 0;
        for (int row = 78; row < 94; ++row)
            for (int column = 700; column < 820; ++column) {
                const rgb c = pixel(s, g.x + column, g.y + row);
                count += c.r > 200 && c.g > 200 && c.b > 200;
            }
        return count;
    };
    run({at(600, 84), {"click", "--repeat", "2", "--delay", "40", "1"}});
    const bool field = shows([&](const picture<4>& s) { return light_pixels(s) > 80; });
    fs::copy_file(folder_ / "clicks.png", "program_run_slider_field.png", fs::copy_options::overwrite_existing,
                  ignored);
    ASSERT_TRUE(field) << "a double click on the slider opened no field";
    run({{"key", "1", "Return"}, away});
    EXPECT_TRUE(shows([&](const picture<4>& s) {
        return light_pixels(s) <= 80 && changed_pixels(frame_0, s, g.x + 700, g.y + 78, 120, 16) > 10;
    })) << "the typed frame is not shown";
    fs::copy_file(folder_ / "clicks.png", "program_run_slider_typed.png", fs::copy_options::overwrite_existing, ignored);

    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

TEST_F(program_run, after_a_middle_drag_let_go_outside_a_click_opens_the_file_menu_and_escape_closes_it)
{
    std::string id;
    picture<4> shot;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "middle_drag.png"));
    ASSERT_GT(g.width, 1300) << "the drag's path is laid out for the first window's width";

    // A middle press over the plot, 24 pixels above the window's bottom,
    // and a drag out of the window, back in, out again and let go outside,
    // at a hand's pace, while another window has the keyboard: the release
    // goes where this window never hears of it.
    give_the_keyboard_to_the_desktop();
    std::vector<std::string> drag{"xdotool", "mousemove", "--sync", std::to_string(g.x + 1168),
                                  std::to_string(g.y + g.height - 24), "mousedown", "2"};
    const std::vector<std::vector<std::string>> steps = {{"31", "30", "0"},   {"-11", "-48", "0.03"},
                                                         {"104", "49", "0.01"}, {"-142", "-41", "0.03"},
                                                         {"-60", "30", "0.01"}, {"-76", "29", "0.01"},
                                                         {"-13", "-4", "0"},    {"-91", "17", "0.03"}};
    for (const auto& step : steps)
        drag.insert(drag.end(), {"mousemove_relative", "--", step[0], step[1], "sleep", step[2]});
    drag.insert(drag.end(), {"mouseup", "2"});
    tool(drag);

    // File's menu shows its entries under the bar, over what was there
    // before; Escape takes them away.
    picture<4> before;
    ASSERT_TRUE(screenshot("middle_drag.png", before));
    const auto menu_pixels = [&] {
        return screenshot("middle_drag.png", shot) ? changed_pixels(before, shot, g.x + 8, g.y + 46, 110, 12) : -1;
    };
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 60), std::to_string(g.y + 33), "click", "1"});
    const bool opened = poll_until([&] { return menu_pixels() > 100; }, 30s);
    std::error_code ignored;
    fs::copy_file(folder_ / "middle_drag.png", "program_run_middle_drag.png", fs::copy_options::overwrite_existing,
                  ignored);
    ASSERT_TRUE(opened) << "a left click after the middle drag opened no menu";
    tool({"xdotool", "windowfocus", "--sync", id, "key", "Escape"});
    EXPECT_TRUE(poll_until([&] { return menu_pixels() <= 10; }, 30s)) << "Escape left the menu open";

    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

TEST_F(program_run, two_clicks_another_program_sends_a_second_apart_are_no_double_click)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::string id;
    picture<4> shot;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "sent_clicks.png"));
    const auto click = [&](int x, int y) {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + x), std::to_string(g.y + y), "click", "1"});
    };
    const auto shows = [&](const std::function<bool(const picture<4>&)>& drawn) {
        return poll_until([&] { return screenshot("sent_clicks.png", shot) && drawn(shot); }, 30s);
    };
    click(60, 33);
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, g.x + 8, g.y + 46, 110, 12) > 30; }));
    click(55, 52);
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, g.x + 8, g.y + 184, 300, 16) > 100; }))
        << read_text_file(folder_ / "program.txt");
    // The frame slider's number: frame 0, then frame 1 after one step on.
    const auto number_changed = [&](const picture<4>& a, const picture<4>& b) {
        return changed_pixels(a, b, g.x + 700, g.y + 78, 120, 16);
    };
    const picture<4> frame_0 = shot;
    click(36, 84);
    ASSERT_TRUE(shows([&](const picture<4>& s) { return number_changed(frame_0, s) > 10; }));

    // Two clicks on the slider's number that another program sends, a
    // second apart, with no time of the window system's. Were they a double
    // click, the slider's field would be open and take the typed frame 2.
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 600), std::to_string(g.y + 84), "click", "--window",
          id, "--repeat", "2", "--delay", "1000", "1"});
    tool({"xdotool", "key", "2", "Return"});
    // One step back from frame 1 is frame 0 again; from frame 2 it is not.
    click(18, 84);
    const bool back_at_0 = shows([&](const picture<4>& s) { return number_changed(frame_0, s) <= 5; });
    std::error_code ignored;
    fs::copy_file(folder_ / "sent_clicks.png", "program_run_sent_clicks.png", fs::copy_options::overwrite_existing,
                  ignored);
    EXPECT_TRUE(back_at_0) << "the sent clicks opened the slider's field";

    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// Sizes a window manager imposes, as a tiling one does: the window keeps
// each, its bar, menus, search field and boxes where they show, and its
// own size back gives its first picture again.
TEST_F(program_run, a_size_the_window_system_imposes_is_kept_and_the_view_is_laid_out_at_it)
{
    std::string id;
    geometry g;
    picture<4> own;
    // The pointer away from the window: no hover tint in the pictures.
    tool({"xdotool", "mousemove", "--sync", "1", "1"});
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, own, "own.png"));
    const geometry first = g;
    struct case_ {
        const char* what;
        int width;
        int height;
    };
    const case_ cases[] = {
        {"own", first.width, first.height},     {"taller", first.width, first.height + 250},
        {"shorter", first.width, 300},          {"narrower", 900, first.height},
        {"narrower_and_taller", 900, 700},      {"own_again", first.width, first.height},
    };
    // The part of the window under its bar with the menus, the controls and
    // the search field, left of anything a narrower window cuts.
    const auto controls_differ = [&](const picture<4>& shot) {
        return changed_pixels(own, shot, first.x + 2, first.y + 22, 600, 150);
    };
    std::optional<int> box_width;
    for (const case_& c : cases) {
        const std::string name = std::string("imposed_") + c.what + ".png";
        std::error_code ignored;
        tool({"xdotool", "windowsize", id, std::to_string(c.width), std::to_string(c.height)});
        picture<4> shot;
        ASSERT_TRUE(wait_until_still(id, g, shot, name)) << c.what;
        fs::copy_file(folder_ / name, "program_run_" + name, fs::copy_options::overwrite_existing, ignored);
        // Kept: nothing puts another size back.
        EXPECT_EQ(g.width, c.width) << c.what;
        EXPECT_EQ(g.height, c.height) << c.what;
        EXPECT_EQ(g.x, first.x) << c.what;
        EXPECT_EQ(g.y, first.y) << c.what;
        // The bar at the window's top, its close button at the window's right end.
        EXPECT_TRUE(is_accent_red(pixel(shot, g.x + 2, g.y + 2))) << c.what;
        EXPECT_GE(title_text_pixels(shot, g.x, g.y, g.width), 30) << c.what;
        EXPECT_TRUE(is_bar_colour(pixel(shot, g.x + g.width - 60, g.y + 10))) << c.what;
        EXPECT_GE(drawn_pixels(shot, g.x + g.width - 18, g.y + 2, 16, 16), 10) << c.what << ": no close button";
        EXPECT_EQ(controls_differ(shot), 0) << c.what << ": the menus, controls and search field moved";
        if (std::string(c.what) == "own_again") {
            EXPECT_EQ(changed_pixels(own, shot, g.x, g.y, g.width, g.height), 0) << "not laid out as at first";
        }

        // File's menu opens under its bar; Escape takes it away.
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 60), std::to_string(g.y + 33), "click", "1"});
        picture<4> menu;
        const bool opened = poll_until(
            [&] { return screenshot(name, menu) && changed_pixels(shot, menu, g.x + 8, g.y + 46, 110, 12) > 100; },
            30s);
        fs::copy_file(folder_ / name, "program_run_menu_" + name, fs::copy_options::overwrite_existing, ignored);
        EXPECT_TRUE(opened) << c.what << ": no File menu where it shows";
        tool({"xdotool", "windowfocus", "--sync", id, "key", "Escape"});
        tool({"xdotool", "mousemove", "--sync", "1", "1"});
        ASSERT_TRUE(poll_until([&] { return screenshot(name, menu) && controls_differ(menu) == 0; }, 30s))
            << c.what << ": Escape left the menu open";

        // The quit box opens whole inside the window.
        tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+F4"});
        std::optional<bar_rect> bar;
        const bool asked = poll_until(
            [&] { return screenshot(name, menu) && (bar = box_title_bar(menu, g.x, g.y, g.width, g.height)); }, 30s);
        fs::copy_file(folder_ / name, "program_run_box_" + name, fs::copy_options::overwrite_existing, ignored);
        ASSERT_TRUE(asked) << c.what << ": no quit box in the window";
        if (!box_width)
            box_width = bar->width();
        EXPECT_EQ(bar->width(), *box_width) << c.what << ": the box is cut";
        EXPECT_GT(bar->left, g.x) << c.what;
        EXPECT_LT(bar->right, g.x + g.width) << c.what;
        EXPECT_GT(bar->top, g.y + 20) << c.what;
        EXPECT_LT(bar->bottom + 40, g.y + g.height) << c.what << ": no room for its buttons";
        tool({"xdotool", "key", "Escape"});
        ASSERT_TRUE(poll_until(
            [&] { return screenshot(name, menu) && !box_title_bar(menu, g.x, g.y, g.width, g.height); }, 30s))
            << c.what << ": Escape left the box";
    }
    EXPECT_TRUE(program_process_->running());
    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// How many requests to move or size the window the tiling window manager
// refused, as it last said.
long refused_requests(const std::string& said)
{
    const auto at = said.rfind("refused ");
    return at == std::string::npos ? 0 : std::atol(said.c_str() + at + 8);
}

// Under a tiling window manager the window keeps its tile: the program lays
// its view out in it, takes clicks all over it, and asks for its own size
// only as its view settles, never again at rest.
TEST_F(program_run, under_a_tiling_window_manager_the_view_is_laid_out_in_the_tile_and_nothing_fights_it)
{
    child_process manager({TILING_WINDOW_MANAGER_EXE, "960", "1040"}, environment_, folder_ / "manager.txt");
    ASSERT_TRUE(poll_until([&] { return read_text_file(folder_ / "manager.txt").find("ready") != std::string::npos; },
                           60s))
        << "the window manager did not start: " << read_text_file(folder_ / "manager.txt");
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "tiled.png"));
    std::error_code ignored;
    fs::copy_file(folder_ / "tiled.png", "program_run_tiled.png", fs::copy_options::overwrite_existing, ignored);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 960);
    EXPECT_EQ(g.height, 1040);
    EXPECT_TRUE(is_accent_red(pixel(shot, g.x + 2, g.y + 2))) << "no title bar at the tile's top";
    EXPECT_GE(title_text_pixels(shot, g.x, g.y, g.width), 30);
    EXPECT_GE(drawn_pixels(shot, g.x + g.width - 18, g.y + 2, 16, 16), 10) << "no close button at the tile's right end";

    // At rest nothing asks the window manager for anything.
    const long asked = refused_requests(read_text_file(folder_ / "manager.txt"));
    ASSERT_TRUE(wait_until_still(id, g, shot, "tiled.png"));
    EXPECT_EQ(refused_requests(read_text_file(folder_ / "manager.txt")), asked) << "the program fights its tile";

    // File's menu opens under its bar.
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 60), std::to_string(g.y + 33), "click", "1"});
    picture<4> now;
    EXPECT_TRUE(poll_until(
        [&] { return screenshot("tiled.png", now) && changed_pixels(shot, now, g.x + 8, g.y + 46, 110, 12) > 100; },
        30s))
        << "no File menu";
    tool({"xdotool", "windowfocus", "--sync", id, "key", "Escape"});
    ASSERT_TRUE(wait_until_still(id, g, shot, "tiled.png"));

    // The quit box opens whole in the middle of the tile.
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+F4"});
    std::optional<bar_rect> bar;
    ASSERT_TRUE(poll_until(
        [&] { return screenshot("tiled.png", now) && (bar = box_title_bar(now, g.x, g.y, g.width, g.height)); }, 30s))
        << "no quit box in the tile";
    fs::copy_file(folder_ / "tiled.png", "program_run_tiled_box.png", fs::copy_options::overwrite_existing, ignored);
    EXPECT_LT(std::abs((bar->left + bar->right) / 2 - (g.x + g.width / 2)), 20);
    EXPECT_GT(bar->top, g.y + g.height / 3);
    EXPECT_LT(bar->bottom, g.y + g.height / 2);
    tool({"xdotool", "key", "Escape"});
    ASSERT_TRUE(poll_until([&] { return screenshot("tiled.png", now) && !box_title_bar(now, g.x, g.y, g.width, g.height); },
                           30s))
        << "Escape left the box";

    // The scroll bar along the tile's foot, under the view that takes the
    // tile's height, takes a drag: the view scrolls to its right part.
    tool({"xdotool", "mousemove", "--sync", "1", "1"});
    ASSERT_TRUE(wait_until_still(id, g, shot, "tiled.png"));
    const int bar_y = g.y + g.height - 6;
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 200), std::to_string(bar_y), "mousedown", "1",
          "mousemove", "--sync", std::to_string(g.x + 700), std::to_string(bar_y), "mouseup", "1"});
    EXPECT_TRUE(poll_until(
        [&] { return screenshot("tiled.png", now) && changed_pixels(shot, now, g.x + 2, g.y + 22, 600, 150) > 1000; },
        30s))
        << "the scroll bar at the tile's foot did not take the drag";
    fs::copy_file(folder_ / "tiled.png", "program_run_tiled_scrolled.png", fs::copy_options::overwrite_existing,
                  ignored);
    EXPECT_EQ(refused_requests(read_text_file(folder_ / "manager.txt")), asked) << "the program fights its tile";
    EXPECT_TRUE(program_process_->running());
    quit();
    manager.signal(SIGTERM);
    EXPECT_EQ(manager.wait_exit(step_limit), std::optional<int>(0));
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// Pixels of the rectangle more than a little off that colour.
int pixels_off(const picture<4>& shot, const rgb& colour, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const rgb c = pixel(shot, column, row);
            if (std::abs(c.r - colour.r) + std::abs(c.g - colour.g) + std::abs(c.b - colour.b) > 30)
                ++count;
        }
    return count;
}

TEST_F(program_run, the_quit_box_dragged_over_the_search_field_hides_it_down_to_its_lower_frame)
{
    std::string id;
    geometry g;
    picture<4> view;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, view, "view.png"));
    picture<4> shot;
    std::optional<bar_rect> bar;
    int bottom = 0;
    const auto box_now = [&](const std::string& name) {
        if (!wait_until_still(id, g, shot, name) || !(bar = box_title_bar(shot, g.x, g.y, g.width, g.height)))
            return false;
        bottom = box_frame_bottom(shot, *bar, g.y + g.height);
        return true;
    };
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+F4"});
    ASSERT_TRUE(poll_until([&] { return box_now("asked.png"); }, 60s)) << "no quit box";

    // The strip between its answers and its lower frame, taken to the
    // middle of "Search for Profilers", near the field's left end.
    const int field_left = g.x + 16;
    const int field_middle = g.y + 156;
    const int from_x = (bar->left + bar->right) / 2;
    const int from_y = (bar->top + bar->bottom) / 2;
    const int to_x = from_x + field_left - bar->left;
    const int to_y = from_y + field_middle - (bottom - 6);
    tool({"xdotool", "mousemove", "--sync", std::to_string(from_x), std::to_string(from_y), "mousedown", "1",
          "mousemove", "--sync", std::to_string(to_x), std::to_string(to_y), "mouseup", "1"});
    ASSERT_TRUE(poll_until([&] { return box_now("over_the_field.png") && std::abs(bar->left - field_left) <= 2; }, 30s))
        << "the box did not come over the field";
    std::error_code ignored;
    fs::copy_file(folder_ / "over_the_field.png", "program_run_quit_box_over_the_search_field.png",
                  fs::copy_options::overwrite_existing, ignored);

    // Inside its frame, below its title bar's left end: the box's own colour.
    const rgb own = pixel(shot, bar->left + 4, bar->bottom + 3);
    const int x = bar->left + 2;
    const int width = bar->width() - 4;
    const int y = bottom - 9;
    ASSERT_GT(pixels_off(view, own, x, y, width, 8), 40) << "the field is not under the strip";
    EXPECT_EQ(pixels_off(shot, own, x, y, width, 8), 0)
        << "the view shows between the box's answers and its lower frame, rows " << y << " to " << y + 7;

    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "kept.png") &&
                                        !box_title_bar(shot, g.x, g.y, g.width, g.height); },
                           30s))
        << "Escape left the box";
    quit();
}

TEST_F(program_run, ctrl_f4_over_an_information_box_shows_the_quit_box_in_its_place)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));
    // An empty part of the hierarchy, below where the boxes open.
    const auto click_elsewhere = [&] {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 600), std::to_string(g.y + 420), "click", "1"});
    };
    click_elsewhere();
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+alt+n"});
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "told.png") &&
                                        box_title_bar(shot, g.x, g.y, g.width, g.height); },
                           60s))
        << "no information box after Ctrl+Alt+N";
    const picture<4> told = shot;

    click_elsewhere();
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+F4"});
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "asked.png") &&
                                        changed_pixels(told, shot, g.x, g.y, g.width, g.height) > 200; },
                           60s))
        << "no quit box after Ctrl+F4";
    std::error_code ignored;
    fs::copy_file(folder_ / "asked.png", "program_run_quit_box_in_place_of_a_message.png",
                  fs::copy_options::overwrite_existing, ignored);
    // Escape answers the quit box: no box is left behind it.
    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "kept.png") &&
                                        !box_title_bar(shot, g.x, g.y, g.width, g.height); },
                           30s))
        << "a box is still open after the quit box was answered";
    fs::copy_file(folder_ / "kept.png", "program_run_after_the_quit_box.png", fs::copy_options::overwrite_existing,
                  ignored);
    EXPECT_TRUE(program_process_->running());
    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// Where a box's title bar shows in the window, for the test's output.
std::string place_of(const std::optional<bar_rect>& bar, int window_x, int window_width)
{
    if (!bar)
        return "no box";
    return "box x " + std::to_string(bar->left - window_x) + "-" + std::to_string(bar->right - window_x) + " of " +
           std::to_string(window_width);
}

TEST_F(program_run, a_box_open_as_the_window_is_made_narrower_and_shorter_from_outside_fits_it_and_its_ok_answers)
{
    use_chooser_answering(folder_, display_, environment_, "/missing/" + std::string(300, 'W') + ".kvr");
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));
    ASSERT_NO_FATAL_FAILURE(choose_open_recording(g, shot));
    std::optional<bar_rect> bar;
    ASSERT_TRUE(poll_until(
        [&] {
            return wait_until_still(id, g, shot, "told.png") && (bar = box_title_bar(shot, g.x, g.y, g.width, g.height));
        },
        60s))
        << "no box after choosing a missing file";
    std::cout << "opened at " << g.width << " x " << g.height << ": " << place_of(bar, g.x, g.width) << std::endl;

    tool({"xdotool", "windowsize", id, "500", "420"});
    int bottom = 0;
    std::optional<std::pair<int, int>> ok;
    const bool fitted = poll_until(
        [&] {
            if (!wait_until_still(id, g, shot, "made_smaller.png") || g.width != 500 || g.height != 420)
                return false;
            bar = box_title_bar(shot, g.x, g.y, g.width, g.height);
            if (!bar || bar->right >= g.x + g.width)
                return false;
            bottom = box_frame_bottom(shot, *bar, g.y + g.height);
            return (ok = box_button(shot, *bar, bottom)).has_value();
        },
        60s);
    std::error_code ignored;
    fs::copy_file(folder_ / "made_smaller.png", "program_run_box_made_smaller.png",
                  fs::copy_options::overwrite_existing, ignored);
    std::cout << "made 500 x 420: " << place_of(bar, g.x, g.width);
    if (bar && bottom > 0)
        std::cout << ", y " << bar->top - g.y << "-" << bottom - g.y << " of " << g.height;
    std::cout << std::endl;
    ASSERT_TRUE(fitted) << "the box is cut at the window's right edge, or its OK is out of sight: "
                        << place_of(bar, g.x, g.width);
    EXPECT_GT(bar->left, g.x);
    EXPECT_GT(bar->top, g.y);
    EXPECT_LT(bottom, g.y + g.height) << "the box's frame goes past the window's bottom";
    // The name, wrapped at the window's width, takes several lines.
    EXPECT_GT(ok->second - bar->bottom, 100) << "the text is not wrapped again";
    EXPECT_GT(drawn_pixels(shot, bar->left, bar->bottom, bar->width(), ok->second - bar->bottom - 20), 1000);

    tool({"xdotool", "mousemove", "--sync", std::to_string(ok->first), std::to_string(ok->second), "click", "1"});
    EXPECT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "closed.png") &&
                                        !box_title_bar(shot, g.x, g.y, g.width, g.height); },
                           30s))
        << "OK left the box";
    quit();
}

TEST_F(program_run, given_1900_by_700_from_outside_the_quit_box_opens_centred_in_the_window)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));
    // At the screen's left edge, the whole window shows on the 1920 pixel screen.
    tool({"xdotool", "windowmove", id, "0", "0", "windowsize", id, "1900", "700"});
    ASSERT_TRUE(poll_until(
        [&] { return wait_until_still(id, g, shot, "wide.png") && g.x == 0 && g.width == 1900 && g.height == 700; },
        60s))
        << "the window did not keep 1900 x 700 at the screen's left edge";

    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+F4"});
    std::optional<bar_rect> bar;
    const bool asked = poll_until(
        [&] {
            return wait_until_still(id, g, shot, "asked.png") && (bar = box_title_bar(shot, g.x, g.y, g.width, g.height));
        },
        60s);
    std::error_code ignored;
    fs::copy_file(folder_ / "asked.png", "program_run_quit_box_1900_by_700.png", fs::copy_options::overwrite_existing,
                  ignored);
    std::cout << "quit box at 1900 x 700: " << place_of(bar, g.x, g.width) << std::endl;
    ASSERT_TRUE(asked) << "no quit box";
    // The box's middle at the window's, a frame's width aside.
    EXPECT_LE(std::abs((bar->left + bar->right) / 2 - (g.x + g.width / 2)), 3) << place_of(bar, g.x, g.width);
    EXPECT_GT(bar->top, g.y + g.height / 3);
    EXPECT_LT(bar->bottom, g.y + g.height / 2);

    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "kept.png") &&
                                        !box_title_bar(shot, g.x, g.y, g.width, g.height); },
                           30s))
        << "Escape left the box";
    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// One of the tests' own window managers (tiling_window_manager's
// arguments), once it manages the screen.
std::unique_ptr<child_process> start_window_manager(const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>& environment,
                                                    const std::string& output)
{
    std::vector<std::string> argv{TILING_WINDOW_MANAGER_EXE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto manager = std::make_unique<child_process>(argv, environment, output);
    const bool ready = poll_until([&] { return read_text_file(output).find("ready") != std::string::npos; }, 60s);
    EXPECT_TRUE(ready) << "the window manager did not start: " << read_text_file(output);
    return ready ? std::move(manager) : nullptr;
}

void stop_window_manager(std::unique_ptr<child_process>& manager)
{
    if (!manager)
        return;
    manager->signal(SIGTERM);
    EXPECT_EQ(manager->wait_exit(std::chrono::seconds(300)), std::optional<int>(0));
    manager.reset();
}

// Under a floating window manager that grants each request to move or size
// a window only a while after it came (a busy desktop, a compositor), the
// window opens at its view's size and its grip grows it, as with no window
// manager: a request not answered yet is no size given from outside.
TEST_F(program_run, under_a_window_manager_answering_late_the_window_opens_at_its_views_size_and_the_grip_grows_it)
{
    struct case_ {
        const char* what;
        const char* delay_ms;  // null: no window manager
    };
    const case_ cases[] = {{"no window manager", nullptr}, {"granted after 300 ms", "300"}, {"granted after 1 s", "1000"}};
    constexpr int pull = 150;
    geometry own;
    for (const case_& c : cases) {
        std::unique_ptr<child_process> manager;
        if (c.delay_ms != nullptr) {
            manager = start_window_manager({"--grant-after", c.delay_ms}, environment_, folder_ / "manager.txt");
            ASSERT_TRUE(manager) << c.what;
        }
        program_process_ = start_program("program.txt");
        std::string id;
        geometry g;
        picture<4> shot;
        const std::string name = std::string("late_") + (c.delay_ms != nullptr ? c.delay_ms : "none") + ".png";
        ASSERT_TRUE(wait_for_title_bar(id, g, shot, name, 600, 300)) << c.what;
        if (c.delay_ms == nullptr) {
            ASSERT_TRUE(wait_until_still(id, g, shot, name));
            own = g;
        } else {
            // The answer comes late: the window reaches the view's size, then stays.
            const bool reached = poll_until(
                [&] {
                    g = window_geometry(id);
                    return g.width == own.width && g.height == own.height;
                },
                60s);
            EXPECT_TRUE(reached) << c.what << ": the window is " << g.width << " x " << g.height;
            ASSERT_TRUE(wait_until_still(id, g, shot, name));
        }
        std::error_code ignored;
        fs::copy_file(folder_ / name, "program_run_" + name, fs::copy_options::overwrite_existing, ignored);
        const geometry opened = g;
        EXPECT_EQ(g.width, own.width) << c.what;
        EXPECT_EQ(g.height, own.height) << c.what;
        EXPECT_TRUE(is_accent_red(pixel(shot, g.x + 2, g.y + 2))) << c.what;

        // The grip at the lower right corner pulled down in two moves.
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + g.width - 5), std::to_string(g.y + g.height - 5),
              "mousedown", "1", "mousemove_relative", "--", "0", std::to_string(pull / 2), "mousemove_relative", "--",
              "0", std::to_string(pull - pull / 2), "mouseup", "1"});
        const bool grew = poll_until([&] { return window_geometry(id).height == own.height + pull; }, 60s);
        tool({"xdotool", "mousemove", "--sync", "1", "1"});
        ASSERT_TRUE(wait_until_still(id, g, shot, "grown_" + name));
        fs::copy_file(folder_ / ("grown_" + name), "program_run_grown_" + name, fs::copy_options::overwrite_existing,
                      ignored);
        EXPECT_TRUE(grew) << c.what << ": the window is " << g.height << " high";
        EXPECT_EQ(g.width, own.width) << c.what;
        EXPECT_EQ(g.height, own.height + pull) << c.what;
        // The window's dark red outline on its last row: a frame drawn at the new size.
        const rgb foot = pixel(shot, g.x + 20, g.y + g.height - 1);
        EXPECT_TRUE(foot.r > 80 && foot.g < 50 && foot.b < 50) << c.what << ": no frame at the new size";
        std::cout << c.what << ": opens at " << opened.width << " x " << opened.height << ", the grip grows it to "
                  << g.width << " x " << g.height << std::endl;
        quit();
        fs::remove_all(folder_ / "logs", ignored);
        stop_window_manager(manager);
    }
}

// Under a tiling window manager a drag of the title bar is refused: the
// window stays, and clicks land where things are drawn.
TEST_F(program_run, under_a_tiling_window_manager_a_refused_title_drag_leaves_clicks_where_things_are_drawn)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::unique_ptr<child_process> manager =
        start_window_manager({"960", "1040"}, environment_, folder_ / "manager.txt");
    ASSERT_TRUE(manager);
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "refused.png"));
    ASSERT_EQ(g.x, 0);
    ASSERT_EQ(g.y, 0);

    const long before = refused_requests(read_text_file(folder_ / "manager.txt"));
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 200), std::to_string(g.y + 8), "mousedown", "1",
          "mousemove", "--sync", std::to_string(g.x + 250), std::to_string(g.y + 58), "mousemove", "--sync",
          std::to_string(g.x + 300), std::to_string(g.y + 108), "mouseup", "1"});
    ASSERT_TRUE(poll_until(
        [&] { return refused_requests(read_text_file(folder_ / "manager.txt")) > before; }, 60s))
        << "the drag asked for nothing";
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    ASSERT_TRUE(wait_until_still(id, g, shot, "refused.png"));
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);

    // File opens its menu where it is drawn; its first entry opens a recording.
    const auto click = [&](int x, int y) {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + x), std::to_string(g.y + y), "click", "1"});
    };
    const auto shows = [&](const std::function<bool(const picture<4>&)>& drawn) {
        return poll_until([&] { return screenshot("refused.png", shot) && drawn(shot); }, 60s);
    };
    const picture<4> before_menu = shot;
    click(60, 33);
    const bool menu = shows(
        [&](const picture<4>& s) { return changed_pixels(before_menu, s, g.x + 8, g.y + 46, 110, 12) > 100; });
    std::error_code ignored;
    fs::copy_file(folder_ / "refused.png", "program_run_refused_drag_menu.png", fs::copy_options::overwrite_existing,
                  ignored);
    ASSERT_TRUE(menu) << "no File menu where File is drawn";
    click(55, 52);
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, g.x + 8, g.y + 184, 300, 16) > 100; }))
        << "no rows: " << read_text_file(folder_ / "program.txt");

    // A click on the host row selects that row.
    click(300, 192);
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    const bool selected = shows([&](const picture<4>& s) { return is_selection_red(pixel(s, g.x + 300, g.y + 192)); });
    fs::copy_file(folder_ / "refused.png", "program_run_refused_drag_row.png", fs::copy_options::overwrite_existing,
                  ignored);
    EXPECT_TRUE(selected) << "the clicked row is not drawn selected";
    quit();
    stop_window_manager(manager);
}

// A taller size given from outside makes the view taller as its grip
// would: with 300 thread rows shown, the rows reach the window's foot and
// the grip is in its corner, as after a pull of the grip to that size; the
// view's own size back looks as before.
TEST_F(program_run, a_taller_size_given_from_outside_lays_the_view_out_as_its_grip_would)
{
    fs::create_directory(folder_ / "records");
    use_chooser_answering(folder_, display_, environment_,
                          monitoring::test::write_pair_without_ids(folder_ / "records", "many",
                                                                   monitoring::test::long_thread_names(300, 40)));
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "given.png"));
    ASSERT_NO_FATAL_FAILURE(choose_open_recording(g, shot));
    // The box the recording opens with, closed; then the host row opened.
    ASSERT_TRUE(poll_until(
        [&] { return wait_until_still(id, g, shot, "given.png") && box_title_bar(shot, g.x, g.y, g.width, g.height); },
        60s))
        << "no box after opening the recording";
    tool({"xdotool", "windowfocus", "--sync", id, "key", "Return"});
    ASSERT_TRUE(poll_until(
        [&] { return wait_until_still(id, g, shot, "given.png") && !box_title_bar(shot, g.x, g.y, g.width, g.height); },
        60s));
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + 17), std::to_string(g.y + 192), "click", "1",
          "mousemove", "--sync", "1900", "1060"});
    ASSERT_TRUE(poll_until(
        [&] { return screenshot("given.png", shot) && drawn_pixels(shot, g.x + 8, g.y + g.height - 40, 300, 16) > 40; },
        60s))
        << "no thread rows";
    picture<4> own;
    ASSERT_TRUE(wait_until_still(id, g, own, "given_own.png"));
    const geometry first = g;
    constexpr int taller = 900;

    tool({"xdotool", "windowsize", id, std::to_string(first.width), std::to_string(taller)});
    picture<4> given;
    ASSERT_TRUE(poll_until([&] { return window_geometry(id).height == taller; }, 60s));
    ASSERT_TRUE(wait_until_still(id, g, given, "given_taller.png"));
    std::error_code ignored;
    fs::copy_file(folder_ / "given_taller.png", "program_run_given_taller.png", fs::copy_options::overwrite_existing,
                  ignored);
    EXPECT_EQ(g.height, taller) << "the size given was not kept";
    // Rows down to the window's foot: in the last 60 pixels above its bottom edge.
    EXPECT_GT(drawn_pixels(given, g.x + 8, g.y + g.height - 60, 300, 40), 100) << "no rows at the window's foot";

    tool({"xdotool", "windowsize", id, std::to_string(first.width), std::to_string(first.height)});
    ASSERT_TRUE(poll_until([&] { return window_geometry(id).height == first.height; }, 60s));
    ASSERT_TRUE(wait_until_still(id, g, shot, "given_back.png"));
    EXPECT_EQ(changed_pixels(own, shot, g.x, g.y, g.width, g.height), 0) << "its own size back looks otherwise";

    // The grip pulled to the same size draws the same picture.
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + g.width - 5), std::to_string(g.y + g.height - 5),
          "mousedown", "1", "mousemove_relative", "--", "0", std::to_string(taller - first.height), "mouseup", "1",
          "mousemove", "--sync", "1900", "1060"});
    ASSERT_TRUE(poll_until([&] { return window_geometry(id).height == taller; }, 60s)) << "the grip did not pull";
    picture<4> pulled;
    ASSERT_TRUE(wait_until_still(id, g, pulled, "given_pulled.png"));
    fs::copy_file(folder_ / "given_pulled.png", "program_run_given_pulled.png", fs::copy_options::overwrite_existing,
                  ignored);
    EXPECT_EQ(changed_pixels(given, pulled, g.x, g.y, g.width, g.height), 0)
        << "the size given from outside is laid out otherwise than the grip's";
    quit();
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

// A window manager people run, started by the test with a configuration of
// its own, or none.
struct desktop_manager {
    const char* name;
    // Its size hints fix the window's least and largest size to its own
    // size: a manager that honours them refuses any other size.
    bool honours_size_hints;
    // Where it places the window that asks for (120, 120).
    int opens_x;
    int opens_y;
};

// Its name in the tests' names and output.
void PrintTo(const desktop_manager& manager, std::ostream* out)
{
    *out << manager.name;
}

// The window's own moves and sizes, its menus, rows and boxes, under the
// managers people run: one that reparents the window into a frame and
// honours its size hints (openbox), a tiling one that floats a window of a
// fixed size (i3), and none.
class program_under_a_manager : public program_drag, public ::testing::WithParamInterface<desktop_manager> {
protected:
    void TearDown() override
    {
        program_process_.reset();
        if (manager_) {
            manager_->signal(SIGTERM);
            EXPECT_TRUE(manager_->wait_exit(step_limit).has_value()) << GetParam().name << " did not end";
            manager_.reset();
        }
        program_drag::TearDown();
    }

    // Starts the manager, its files and folders in the test's own, and waits
    // until it manages the screen: it then names its check window on the root.
    void start_the_manager()
    {
        const std::string name = GetParam().name;
        if (name == "none")
            return;
        const std::string home = folder_ / name;
        for (const char* dir : {"config", "cache", "data", "run"})
            fs::create_directories(home + "/" + dir);
        fs::permissions(home + "/run", fs::perms::owner_all);
        const auto environment = environment_with({{"DISPLAY", display_},
                                                   {"XDG_CONFIG_HOME", home + "/config"},
                                                   {"XDG_CONFIG_DIRS", home + "/config"},
                                                   {"XDG_CACHE_HOME", home + "/cache"},
                                                   {"XDG_DATA_HOME", home + "/data"},
                                                   {"XDG_RUNTIME_DIR", home + "/run"}});
        std::vector<std::string> argv;
        if (name == "openbox") {
            write_text_file(home + "/rc.xml", "<?xml version=\"1.0\"?>\n"
                                              "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"/>\n");
            argv = {"openbox", "--config-file", home + "/rc.xml", "--sm-disable"};
        } else {
            // No bar, nothing started, the pointer left where the test puts it.
            write_text_file(home + "/i3.config", "# i3 config file (v4)\n"
                                              "font -misc-fixed-medium-r-normal--13-120-75-75-C-70-iso10646-1\n"
                                              "ipc-socket " + home + "/run/ipc\n"
                                              "mouse_warping none\n");
            argv = {"i3", "-c", home + "/i3.config", "--shmlog-size=0"};
        }
        for (const std::string& needed : {argv[0], std::string("xprop")})
            ASSERT_TRUE(on_path(needed)) << needed << " is not installed (scripts/deps.sh installs it)";
        manager_ = std::make_unique<child_process>(argv, environment, folder_ / (name + ".txt"));
        const bool ready = poll_until(
            [&] {
                return tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id #") != std::string::npos ||
                       !manager_->running();
            },
            step_limit);
        ASSERT_TRUE(ready && manager_->running()) << name << " did not start: " << read_text_file(folder_ / (name + ".txt"));
    }

    // Keeps the screen as it shows now beside the test, for a look.
    void keep(const std::string& shot, const std::string& step)
    {
        std::error_code ignored;
        fs::copy_file(folder_ / shot, std::string("program_under_") + GetParam().name + "_" + step + ".png",
                      fs::copy_options::overwrite_existing, ignored);
    }

    // Clicks at (x, y) in the window as it is placed now.
    void click(int x, int y)
    {
        tool({"xdotool", "mousemove", "--sync", std::to_string(place_.x + x), std::to_string(place_.y + y), "click",
              "1"});
    }

    // Waits for a screenshot of what `drawn` looks for.
    bool shows(const std::string& step, const std::function<bool(const picture<4>&)>& drawn)
    {
        picture<4> shot;
        const bool seen = poll_until([&] { return screenshot("shown.png", shot) && drawn(shot); }, 60s);
        keep("shown.png", step);
        return seen;
    }

    // Gives the window a size from outside and waits until it is still at the
    // size it keeps (the one given, or its own under a manager that honours
    // its size hints) and shows what `drawn` looks for.
    ::testing::AssertionResult give_size(int width, int height, picture<4>& shot, const std::string& name,
                                         const std::function<bool(const picture<4>&)>& drawn)
    {
        const geometry kept = GetParam().honours_size_hints ? window_geometry(id_) : geometry{0, 0, width, height};
        tool({"xdotool", "windowsize", id_, std::to_string(width), std::to_string(height)});
        if (poll_until(
                [&] {
                    return wait_until_still(id_, place_, shot, name) && place_.width == kept.width &&
                           place_.height == kept.height && drawn(shot);
                },
                60s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "asked " << width << " x " << height << ", the window is "
                                             << place_.width << " x " << place_.height;
    }

    std::unique_ptr<child_process> manager_;
};

TEST_P(program_under_a_manager, the_window_moves_opens_file_grows_by_its_grip_takes_a_size_and_its_quit_box_holds_it)
{
    ASSERT_NO_FATAL_FAILURE(start_the_manager());
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    keep("screen.png", "opened");
    const geometry own = place_;
    std::cout << GetParam().name << ": opens at " << own.x << ", " << own.y << ", " << own.width << " x " << own.height
              << std::endl;
    EXPECT_EQ(own.x, GetParam().opens_x);
    EXPECT_EQ(own.y, GetParam().opens_y);
    // Floated, not tiled: the window keeps the view's size.
    EXPECT_EQ(own.width, 1609);
    EXPECT_GT(own.height, 400);
    EXPECT_LT(own.height, 600);

    // Two drags back to back, the second pressed where the first let go.
    drag(1, 150, 100);
    ASSERT_TRUE(lands_at(own.x + 150, own.y + 100, "the first drag"));
    drag(1, -120, -40);
    ASSERT_TRUE(lands_at(own.x + 30, own.y + 60, "the second drag"));
    keep("dragged.png", "dragged");

    // File opens its menu where it is drawn; a recording's host row is
    // selected where it shows.
    click(60, 33);
    ASSERT_TRUE(shows("file_menu", [&](const picture<4>& s) {
        return drawn_pixels(s, place_.x + 8, place_.y + 46, 110, 12) > 30;
    })) << "no File menu where File is drawn";
    click(55, 52);
    ASSERT_TRUE(shows("rows", [&](const picture<4>& s) {
        return drawn_pixels(s, place_.x + 8, place_.y + 184, 300, 16) > 100;
    })) << "no rows: " << read_text_file(folder_ / "program.txt");
    click(300, 192);
    tool({"xdotool", "mousemove", "--sync", "1", "1"});
    EXPECT_TRUE(shows("row", [&](const picture<4>& s) {
        return is_selection_red(pixel(s, place_.x + 300, place_.y + 192));
    })) << "the clicked row is not drawn selected";

    // The grip grows the window in two moves of the pointer.
    constexpr int pull = 150;
    tool({"xdotool", "mousemove", "--sync", std::to_string(place_.x + place_.width - 5),
          std::to_string(place_.y + place_.height - 5), "mousedown", "1", "mousemove_relative", "--", "0",
          std::to_string(pull / 2), "mousemove_relative", "--", "0", std::to_string(pull - pull / 2), "mouseup", "1"});
    geometry now;
    const bool grew = poll_until([&] { return (now = window_geometry(id_)).height == own.height + pull; }, 60s);
    tool({"xdotool", "mousemove", "--sync", "1", "1"});
    picture<4> shot;
    ASSERT_TRUE(wait_until_still(id_, place_, shot, "grown.png"));
    keep("grown.png", "grown");
    ASSERT_TRUE(grew) << "the grip left the window " << now.width << " x " << now.height;
    EXPECT_EQ(place_.height, own.height + pull) << "the window did not keep the grip's size";
    const rgb foot = pixel(shot, place_.x + 20, place_.y + place_.height - 1);
    EXPECT_TRUE(foot.r > 80 && foot.g < 50 && foot.b < 50) << "no frame at the new size";

    // A size given from outside: kept, unless the manager holds the window
    // to the size it asked for.
    ASSERT_TRUE(give_size(1200, 800, shot, "sized.png", [](const picture<4>&) { return true; }));
    keep("sized.png", "sized");
    EXPECT_TRUE(is_accent_red(pixel(shot, place_.x + 2, place_.y + 2)));
    EXPECT_GE(drawn_pixels(shot, place_.x + place_.width - 18, place_.y + 2, 16, 16), 10) << "no close button";

    // The quit box, open as another size is given, stays whole in the window.
    tool({"xdotool", "windowfocus", "--sync", id_, "key", "ctrl+F4"});
    std::optional<bar_rect> bar;
    const auto box_shows = [&](const picture<4>& s) {
        return (bar = box_title_bar(s, place_.x, place_.y, place_.width, place_.height)).has_value();
    };
    ASSERT_TRUE(poll_until([&] { return screenshot("box.png", shot) && box_shows(shot); }, 60s)) << "no quit box";
    ASSERT_TRUE(give_size(900, 600, shot, "box.png", box_shows)) << (bar ? "a box" : "no box");
    keep("box.png", "box");
    EXPECT_GT(bar->left, place_.x);
    EXPECT_LT(bar->right, place_.x + place_.width);
    EXPECT_LT(bar->bottom + 40, place_.y + place_.height) << "no room for its buttons";

    // The box holds the window: a click on the search field and letters
    // typed go nowhere, and Enter quits.
    const picture<4> asked = shot;
    click(100, 156);
    tool({"xdotool", "type", "abc"});
    ASSERT_TRUE(wait_until_still(id_, place_, shot, "held.png"));
    keep("held.png", "held");
    EXPECT_EQ(changed_pixels(asked, shot, place_.x, place_.y, place_.width, place_.height), 0)
        << "the click or the letters reached the window behind the box";
    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(ends_saying_it_stopped(0));
}

INSTANTIATE_TEST_SUITE_P(managers, program_under_a_manager,
                         ::testing::Values(desktop_manager{"none", false, 120, 120},
                                           desktop_manager{"openbox", true, 120, 120},
                                           desktop_manager{"i3", false, 122, 138}),
                         [](const ::testing::TestParamInfo<desktop_manager>& info) { return info.param.name; });

}  // namespace
}  // namespace kelo::test
