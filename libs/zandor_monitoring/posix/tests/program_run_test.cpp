#include "kelo/directory_registry.h"
#include "kelo/monitoring/view/tests/support/recording_fixture.h"
#include "kelo/picture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace kelo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program as a user runs it: a copy in a folder of its own (its logs and
// settings land there), the generated skin, a virtual X server of its own
// with a 1920 x 1080 screen, and input sent by xdotool.
class program_run : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import", "xwininfo"})
            if (!on_path(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";

        program_ = folder_ / "zandor_monitoring";
        fs::copy_file(ZANDOR_MONITORING_EXE, program_);
        fs::permissions(program_, fs::perms::owner_all);
        fs::create_directory(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all);

        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        x_server_ = std::make_unique<child_process>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1920x1080x24",
                                     "-nolisten", "tcp"},
            environment_with({}), folder_ / "xvfb.txt");
        ::close(ends[1]);
        const std::string number = read_line(ends[0], 20s);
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
        return std::make_unique<child_process>(std::vector<std::string>{program_}, environment_, folder_ / output);
    }

    // Starts the program that should open its window on the test's display.
    // Under a heavily loaded sanitizer run the X connection was seen to fail
    // once while the display answered: such a start is tried again, any other
    // end is left to the test.
    std::unique_ptr<child_process> start_program_with_window(const std::string& output)
    {
        for (int attempt = 0;; ++attempt) {
            auto process = start_program(output);
            poll_until([&] { return !window_id().empty() || !process->running(); }, 60s);
            if (process->running() || attempt == 2)
                return process;
            const std::string said = read_text_file(folder_ / output);
            int code = 1;
            tool({"xwininfo", "-root"}, &code);
            if (said.find("no display") == std::string::npos || code != 0)
                return process;
            std::cerr << "the display did not answer the program; starting it again\n" << said;
        }
    }

    std::string tool(const std::vector<std::string>& argv, int* code = nullptr)
    {
        return run_for_output(argv, environment_, folder_ / "tool.txt", code);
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

    // The id of a top-level window with that title, as xwininfo lists
    // them: it also sees the windows of message boxes, which xdotool's
    // search by name misses.
    std::string top_level_window(const std::string& title)
    {
        std::istringstream lines(tool({"xwininfo", "-root", "-children"}));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("\"" + title + "\"") == std::string::npos)
                continue;
            std::istringstream words(line);
            std::string id;
            words >> id;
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

// The interface's first accent colour, the left end of the title bar.
bool is_accent_red(const rgb& c)
{
    return c.r > 150 && c.g < 100 && c.b < 100;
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

TEST_F(program_run, starts_draws_its_top_bar_refuses_a_second_instance_and_quits_with_status_0)
{
    program_process_ = start_program_with_window("program.txt");
    ASSERT_TRUE(program_process_->started());

    std::string id;
    ASSERT_TRUE(poll_until([&] { return !(id = window_id()).empty() || !program_process_->running(); }, 60s));
    ASSERT_FALSE(id.empty()) << "no window; the program " << (program_process_->running() ? "runs" : "ended")
                             << ":\n" << read_text_file(folder_ / "program.txt");

    // The window follows the top widget after its first frame; wait for a
    // frame whose title bar is drawn.
    picture<4> shot;
    geometry g;
    const bool drawn = poll_until(
        [&] {
            g = window_geometry(id);
            return g.width > 40 && g.height > 20 && screenshot("screen.png", shot) &&
                   is_accent_red(pixel(shot, g.x + 2, g.y + 2));
        },
        120s);
    // Kept beside the test for a look at what the program showed.
    std::error_code ignored;
    fs::copy_file(folder_ / "screen.png", "program_run_screen.png", fs::copy_options::overwrite_existing, ignored);
    ASSERT_TRUE(drawn) << "no title bar at " << g.x << ", " << g.y << " (" << g.width << " x " << g.height << ")";
    EXPECT_EQ(g.x, 120);
    EXPECT_EQ(g.y, 120);
    EXPECT_GE(title_text_pixels(shot, g.x, g.y, g.width), 30) << "no title text in the bar";
    // Below the bar: the widget's body, no longer the bar's colour.
    EXPECT_FALSE(is_accent_red(pixel(shot, g.x + 2, g.y + 24)));

    // A second start is refused while the first runs: it shows its box,
    // and Enter on the box lets it end.
    auto second = start_program("second.txt");
    std::string box;
    EXPECT_TRUE(poll_until([&] { return !(box = top_level_window("QOR Netvarro")).empty() || !second->running(); },
                           60s));
    ASSERT_FALSE(box.empty()) << read_text_file(folder_ / "second.txt");
    tool({"xdotool", "windowfocus", "--sync", box, "key", "Return"});
    EXPECT_EQ(second->wait_exit(20s), std::optional<int>(0));
    EXPECT_NE(read_text_file(folder_ / "second.txt")
                  .find("Another instance of QOR Netvarro is already running, please close/kill it first."),
              std::string::npos);
    EXPECT_TRUE(program_process_->running());

    // A quickly typed Ctrl+Alt+Shift+Q quits at once, without a box: the
    // key keeps the modifiers it was typed with, even when the program
    // handles it after they are up again.
    tool({"xdotool", "windowfocus", "--sync", id});
    tool({"xdotool", "key", "ctrl+alt+shift+q"});
    EXPECT_EQ(program_process_->wait_exit(30s), std::optional<int>(0)) << read_text_file(folder_ / "program.txt");

    const std::string log = log_text(folder_.path());
    EXPECT_NE(log.find("zandor_monitoring started"), std::string::npos) << log;
    EXPECT_NE(log.find("zandor_monitoring stopped with exit code 0"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(folder_ / "qor_zandor_monitoring.config"));
}

TEST_F(program_run, its_close_button_asks_first_escape_keeps_it_and_enter_quits)
{
    program_process_ = start_program_with_window("program.txt");
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_TRUE(poll_until(
        [&] {
            id = window_id();
            if (id.empty())
                return false;
            g = window_geometry(id);
            return g.width > 40 && screenshot("screen.png", shot) && is_accent_red(pixel(shot, g.x + 2, g.y + 2));
        },
        120s))
        << read_text_file(folder_ / "program.txt");

    const auto click_close = [&] {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + g.width - 10), std::to_string(g.y + 10),
              "click", "1"});
    };
    tool({"xdotool", "windowfocus", "--sync", id});
    click_close();
    tool({"xdotool", "key", "Escape"});
    EXPECT_FALSE(program_process_->wait_exit(2s)) << "the close button or Escape quit";

    click_close();
    tool({"xdotool", "key", "Return"});
    EXPECT_EQ(program_process_->wait_exit(30s), std::optional<int>(0)) << read_text_file(folder_ / "program.txt");
    EXPECT_NE(log_text(folder_.path()).find("zandor_monitoring stopped with exit code 0"), std::string::npos);
}

TEST_F(program_run, dragging_the_title_bar_moves_the_window_by_the_pointers_travel)
{
    program_process_ = start_program_with_window("program.txt");
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_TRUE(poll_until(
        [&] {
            id = window_id();
            if (id.empty())
                return false;
            g = window_geometry(id);
            return g.width > 40 && screenshot("screen.png", shot) && is_accent_red(pixel(shot, g.x + 2, g.y + 2));
        },
        120s))
        << read_text_file(folder_ / "program.txt");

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

    program_process_->signal(SIGTERM);
    EXPECT_EQ(program_process_->wait_exit(30s), std::optional<int>(0)) << read_text_file(folder_ / "program.txt");
}

TEST_F(program_run, a_terminate_request_ends_it_as_a_quit_does)
{
    program_process_ = start_program_with_window("program.txt");
    std::string id;
    ASSERT_TRUE(poll_until([&] { return !(id = window_id()).empty() || !program_process_->running(); }, 60s));
    ASSERT_FALSE(id.empty()) << read_text_file(folder_ / "program.txt");
    ASSERT_TRUE(poll_until([&] { return log_text(folder_.path()).find("zandor_monitoring started") != std::string::npos; },
                           120s));
    program_process_->signal(SIGTERM);
    EXPECT_EQ(program_process_->wait_exit(30s), std::optional<int>(0)) << read_text_file(folder_ / "program.txt");
    EXPECT_NE(log_text(folder_.path()).find("zandor_monitoring stopped with exit code 0"), std::string::npos);
}

TEST_F(program_run, without_a_display_it_says_why_and_ends_with_status_1)
{
    // Nothing listens there, so SDL can only fall back on a driver that
    // draws nowhere; the box is logged, as no display can show it.
    environment_ = environment_with({{"DISPLAY", ":" + std::to_string(65000 + ::getpid() % 500)},
                                     {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                     {"XDG_RUNTIME_DIR", folder_ / "run"}});
    program_process_ = start_program("program.txt");
    EXPECT_EQ(program_process_->wait_exit(60s), std::optional<int>(1));
    const std::string output = read_text_file(folder_ / "program.txt");
    EXPECT_NE(output.find("zandor_monitoring cannot start: the window cannot be created"), std::string::npos)
        << output;
    const std::string log = log_text(folder_.path());
    EXPECT_NE(log.find("zandor_monitoring cannot start"), std::string::npos) << log;
    EXPECT_NE(log.find("zandor_monitoring stopped with exit code 1"), std::string::npos) << log;
}

}  // namespace
}  // namespace kelo::test

namespace kelo::test {
namespace {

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

TEST_F(program_run, a_recording_opens_through_the_file_menu_and_steps_and_network_settings_do_not_crash)
{
    // A recording pair made by the project's recorder, as a user would keep it.
    const std::string records = folder_ / "records";
    fs::create_directory(records);
    directory_registry::instance()->set_directory(directory_registry::records_key, records);
    const std::string pair = monitoring::test::record_fixture_pair(3);
    directory_registry::instance()->set_directory(directory_registry::records_key, "");
    ASSERT_FALSE(pair.empty());

    // The desktop's chooser, scripted: it answers with the pair's header.
    const std::string bin = folder_ / "bin";
    fs::create_directory(bin);
    write_text_file(bin + "/zenity", "#!/bin/sh\nprintf '%s\\n' '" + pair + "'\n");
    fs::permissions(bin + "/zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    environment_ = environment_with({{"DISPLAY", display_},
                                     {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                     {"XDG_RUNTIME_DIR", folder_ / "run"},
                                     {"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});

    program_process_ = start_program_with_window("program.txt");
    std::string id;
    ASSERT_TRUE(poll_until([&] { return !(id = window_id()).empty() || !program_process_->running(); }, 60s));
    ASSERT_FALSE(id.empty()) << read_text_file(folder_ / "program.txt");
    picture<4> live;
    geometry g;
    ASSERT_TRUE(poll_until(
        [&] {
            g = window_geometry(id);
            return g.width > 600 && g.height > 300 && screenshot("live.png", live) &&
                   is_accent_red(pixel(live, g.x + 2, g.y + 2));
        },
        120s));

    // File, then "Open Recording": the first entry under it.
    const auto click = [&](int x, int y) {
        tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + x), std::to_string(g.y + y), "click", "1"});
    };
    click(60, 33);
    ASSERT_TRUE(poll_until([&] { return screenshot("menu.png", live) && drawn_pixels(live, g.x + 8, g.y + 46, 110, 12) > 30; },
                           30s));
    click(55, 52);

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
    picture<4> told;
    bool shown = false;
    for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
        tool({"xdotool", "windowfocus", "--sync", id, "key", "--delay", "100", "ctrl+alt+n"});
        shown = poll_until(
            [&] {
                return screenshot("told.png", told) && changed_pixels(stepped, told, g.x, g.y, g.width, g.height) > 200;
            },
            8s);
    }
    EXPECT_TRUE(shown) << "no information box after Ctrl+Alt+N";
    fs::copy_file(folder_ / "told.png", "program_run_network.png", fs::copy_options::overwrite_existing, ignored);
    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(program_process_->running());

    program_process_->signal(SIGTERM);
    EXPECT_EQ(program_process_->wait_exit(30s), std::optional<int>(0)) << read_text_file(folder_ / "program.txt");
    const std::string log = log_text(folder_.path());
    EXPECT_EQ(log.find("could not be opened"), std::string::npos) << log;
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
    // Starts the program and waits for its title bar to be drawn.
    void start_and_wait_for_the_bar()
    {
        program_process_ = start_program_with_window("program.txt");
        ASSERT_TRUE(poll_until(
            [&] {
                id_ = window_id();
                if (id_.empty())
                    return false;
                place_ = window_geometry(id_);
                picture<4> shot;
                return place_.width > 40 && screenshot("screen.png", shot) &&
                       is_accent_red(pixel(shot, place_.x + 2, place_.y + 2));
            },
            120s))
            << read_text_file(folder_ / "program.txt");
    }

    // Presses in the title bar, makes the steps (each a relative move of
    // dx, dy, with the pause between them, none when empty) and releases.
    // No --sync on the first move: after a drag the pointer is often there
    // already, and xdotool would wait for a move that never comes; the X
    // server takes one client's requests in order anyway.
    void drag(int steps, int dx, int dy, const std::string& pause = "")
    {
        std::vector<std::string> chain{"xdotool", "mousemove", std::to_string(place_.x + 10),
                                       std::to_string(place_.y + 8), "mousedown", "1"};
        for (int step = 0; step < steps; ++step) {
            if (!pause.empty() && step > 0)
                chain.insert(chain.end(), {"sleep", pause});
            chain.insert(chain.end(), {"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
        }
        chain.insert(chain.end(), {"mouseup", "1"});
        tool(chain);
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

    void quit()
    {
        program_process_->signal(SIGTERM);
        EXPECT_EQ(program_process_->wait_exit(30s), std::optional<int>(0)) << read_text_file(folder_ / "program.txt");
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

}  // namespace
}  // namespace kelo::test
