/*
 * Runs the real program on a private Xvfb screen and judges it from outside, by its log, its exit
 * status, its files and screenshots. SetUp copies the program into the test's folder, starts the
 * server and builds the environment that the command-line tools share; TearDown ends the processes
 * in the reverse of their dependence on each other. Tests start the program, wait for its window
 * to appear and settle, click at offsets from the window's corner, and read back pixels or log
 * text. Waiting is done by polling with a limit, and several waits also stop when the process
 * ends, so their callers check what was found.
 */
#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"

#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

namespace kelo::test {

namespace fs = std::filesystem;
using std::chrono_literals::operator""s;

// Joins the log files in whatever order the directory gives them, so callers may search it for a
// line but not rely on the order between files. Without a logs folder the text is empty, which
// lets a poll begin before the program has written anything.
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

// With "0.52 0.58 0.59 1/389 12345" this gives "0.52". Text without a space comes back whole,
// since substr then gets npos as its length.
std::string load_average()
{
    std::string text = read_text_file("/proc/loadavg");
    return text.substr(0, text.find(' '));
}

// A fatal failure here returns at once and GoogleTest skips the test body but still calls
// TearDown, which is why TearDown checks the manager, the bus and the server for null.
void program_run::SetUp()
{
    // A missing tool fails the run: skipping would hide a missing install step.
    for (const char* tool : {"Xvfb", "xdotool", "import", "xwininfo"})
        if (!on_path(tool))
            GTEST_FAIL() << tool << " is not installed (scripts/deps.sh installs it)";

    // The program runs from a copy, so what it writes beside itself lands in the test's folder,
    // where log_text and recordings_left look.
    program_ = folder_ / "zandor_monitoring";
    fs::copy_file(ZANDOR_MONITORING_EXE, program_);
    fs::permissions(program_, fs::perms::owner_all);
    fs::create_directory(folder_ / "run");
    // A runtime directory has to be accessible to its owner alone, and fs::permissions replaces
    // the mode that the umask left.
    fs::permissions(folder_ / "run", fs::perms::owner_all);
    fs::create_directory(stand_in_folder());

    const std::string number = start_x_server();
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display: " << read_text_file(folder_ / "xvfb.txt");
    display_ = ":" + number;
    // Set only now because it needs the display number. tool() and the one-argument start_program
    // both use it, so they reach the same screen.
    environment_ = environment_with({{"DISPLAY", display_},
                                     {"KELO_SKINS_DIR", ZANDOR_MONITORING_SKIN},
                                     {"XDG_RUNTIME_DIR", folder_ / "run"}});
}

void program_run::TearDown()
{
    // The order matters from here on: the X clients go before the server, as a client whose server
    // vanishes ends with a connection error instead of its own exit.
    program_process_.reset();
    if (manager_) {
        manager_->signal(SIGTERM);
        // The test's helper, not what it checks: a manager that does not take
        // the request in time (xfwm4 once under heavy load) is stopped outright.
        if (!manager_->wait_exit(manager_grace).has_value())
            manager_->signal(SIGKILL);
        // After a SIGKILL this second wait still collects the process, so the failure is reported
        // only if even that did not end it.
        EXPECT_TRUE(manager_->wait_exit(step_limit).has_value()) << "the window manager did not end";
        manager_.reset();
    }
    // The manager's session bus, once the manager is gone.
    if (bus_) {
        bus_->signal(SIGTERM);
        EXPECT_TRUE(bus_->wait_exit(step_limit).has_value()) << "the session bus did not end";
        bus_.reset();
    }
    if (x_server_) {
        x_server_->signal(SIGTERM);
        x_server_->wait_exit(10s);
        x_server_.reset();
    }
}

// Xvfb on a display number picked at random far above those that Xvfb's
// -displayfd and xvfb-run take first (the lowest free): a number is then not
// another test's server soon after a test ended its own, so a program or a
// tool that connects late finds no server there, never another test's. A
// number in use makes Xvfb end: another is tried.
std::string program_run::start_x_server()
{
    // Static, so one sequence runs on through the tests of a process and a later test does not
    // start again from the same picks.
    static std::mt19937 random{std::random_device{}()};
    for (int tries = 0; tries < 20; ++tries) {
        const std::string picked = std::to_string(std::uniform_int_distribution<int>(1000, 50000)(random));
        int ends[2];
        // Plain pipe() leaves both ends inheritable. Xvfb needs that, as it is told the write end
        // by its descriptor number and writes its display number there once it is ready.
        if (::pipe(ends) != 0)
            return "";
        // One that reset as its last client (a tool) left would drop the
        // program's connection made meanwhile.
        x_server_ = std::make_unique<child_process>(
            std::vector<std::string>{"Xvfb", ":" + picked, "-displayfd", std::to_string(ends[1]), "-screen", "0",
                                     "1920x1080x24", "-nolisten", "tcp", "-noreset"},
            environment_with({}), folder_ / "xvfb.txt");
        ::close(ends[1]);
        const std::string number = read_line(ends[0], 60s);
        ::close(ends[0]);
        // The number read back is both the answer and the sign that the server accepts clients. An
        // empty one means that it ended or stayed silent, and the loop picks again, 20 times at
        // most.
        if (!number.empty())
            return number;
        x_server_->wait_exit(10s);
    }
    return "";
}

// Looks through PATH as a shell would, except that an empty entry, which a shell takes as the
// current directory, is passed over. An unset PATH finds nothing.
bool program_run::on_path(const std::string& name)
{
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    std::string dir;
    while (std::getline(path, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::unique_ptr<child_process> program_run::start_program(const std::string& output)
{
    return start_program(output, environment_);
}

namespace {

// The "=" is part of the comparison, so a search for PATH does not stop at a variable such as
// PATHS. The end iterator means that the variable is not set.
std::vector<std::string>::iterator find_variable(std::vector<std::string>& environment, const std::string& name)
{
    return std::find_if(environment.begin(), environment.end(),
                        [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
}

// The environment as every start of the program has it, whoever runs the
// tests: the stand-in folder first on its PATH, and no session bus unless
// one is named (as ctest gives the tests none): without one, SDL's start of
// any of its parts forks a child to launch a bus, from whatever number of
// threads the program then runs.
std::vector<std::string> as_the_tests_start_it(const std::string& stand_ins, std::vector<std::string> environment)
{
    // This iterator is good only until the next push_back, which may move the entries, so PATH is
    // dealt with completely before the bus address is added.
    const auto path = find_variable(environment, "PATH");
    if (path == environment.end())
        environment.push_back("PATH=" + stand_ins + ":/usr/bin:/bin");
    else if (*path != "PATH=" + stand_ins && path->rfind("PATH=" + stand_ins + ":", 0) != 0)
        path->insert(5, stand_ins + ":");
    if (find_variable(environment, "DBUS_SESSION_BUS_ADDRESS") == environment.end())
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    return environment;
}

}  // namespace

// The environment is completed on a copy, so the caller's list stays as it was. The output name is
// relative to the test's folder; the waits that print program.txt on failure count on the program
// having been started with that name.
std::unique_ptr<child_process> program_run::start_program(const std::string& output,
                                                          const std::vector<std::string>& environment)
{
    return std::make_unique<child_process>(std::vector<std::string>{program_},
                                           as_the_tests_start_it(stand_in_folder(), environment), folder_ / output);
}

const char* program_run::name_of(box_zenity how)
{
    return how == box_zenity::shows ? "a zenity that shows its box" : "a zenity that fails without a display";
}

// Writes a shell script named zenity into the folder that start_program puts first on PATH, so the
// program finds it before an installed one. Both kinds note their arguments first; then one exits
// 0 at once and the other prints an error and exits 1.
void program_run::use_box_zenity(box_zenity how)
{
    const std::string zenity = stand_in_folder() + "/zenity";
    // The path stands in single quotes inside the script, so the test's folder must not have a
    // single quote in its name. "$*" joins the arguments of one start with spaces.
    write_text_file(zenity, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + folder_ / "zenity_starts.txt" + "'\n" +
                                (how == box_zenity::shows ? "exit 0\n"
                                                          : "echo 'cannot open display: ' >&2\nexit 1\n"));
    fs::permissions(zenity, fs::perms::owner_all);
    fs::remove(folder_ / "zenity_starts.txt");
}

std::string program_run::box_zenity_starts()
{
    return read_text_file(folder_ / "zenity_starts.txt");
}

// Returns an environment in which the preloaded recorder notes forks in forks.txt; it takes effect
// only when handed to start_program. Call it before each run to be counted, as it also deletes the
// earlier record.
std::vector<std::string> program_run::recording_forks(std::vector<std::string> environment)
{
    const std::string recorder = folder_ / "fork_thread_recorder.so";
    fs::copy_file(FORK_THREAD_RECORDER, recorder, fs::copy_options::overwrite_existing);
    fs::remove(folder_ / "forks.txt");
    std::string sanitizer_options;
    // Both variables are taken out before new ones are appended, since a name listed twice leaves
    // it to the reader which one counts. The old sanitizer options are kept and an old preload is
    // dropped. erase returns the next entry, so the loop steps forward by itself only when nothing
    // was erased.
    for (auto entry = environment.begin(); entry != environment.end();) {
        const std::string name = entry->substr(0, entry->find('='));
        if (name == "ASAN_OPTIONS")
            sanitizer_options = entry->substr(name.size() + 1) + ":";
        entry = name == "ASAN_OPTIONS" || name == "LD_PRELOAD" ? environment.erase(entry) : entry + 1;
    }
    // The sanitizer's runtime would refuse to start after another library.
    environment.push_back("ASAN_OPTIONS=" + sanitizer_options + "verify_asan_link_order=0");
    // Earlier options come first, joined by a colon: "ASAN_OPTIONS=detect_leaks=1" ends up as
    // "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0". The preload then names the copy in
    // the test's folder.
    environment.push_back("LD_PRELOAD=" + recorder);
    environment.push_back("KELO_TEST_FORK_RECORD=" + std::string(folder_ / "forks.txt"));
    return environment;
}

// An empty result means success, so a test can compare it with "" and get the reason printed.
// Lines "1" and "3" give "threads at each fork: 1 3".
std::string program_run::forks_not_of_one_thread()
{
    const std::vector<std::string> forks = read_lines(folder_ / "forks.txt");
    // With no lines all_of would be true, and a run in which the recorder never worked would pass.
    if (forks.empty())
        return "no fork recorded";
    std::string counts;
    for (const auto& threads : forks)
        counts += " " + threads;
    return std::all_of(forks.begin(), forks.end(), [](const std::string& t) { return t == "1"; })
               ? ""
               : "threads at each fork:" + counts;
}

std::size_t program_run::forks_recorded()
{
    return read_lines(folder_ / "forks.txt").size();
}

std::string program_run::tool(const std::vector<std::string>& argv, int* code)
{
    return run_for_output(argv, environment_, folder_ / "tool.txt", code);
}

// Takes the focus from the program by giving it to the root window. The id is the word after "id:"
// in what xwininfo prints, as in "Window id: 0x50d (the root window)".
void program_run::give_the_keyboard_to_the_desktop()
{
    std::istringstream info(tool({"xwininfo", "-root"}));
    std::string word;
    while (info >> word && word != "id:") {
    }
    std::string root;
    info >> root;
    tool({"xdotool", "windowfocus", "--sync", root});
}

// The anchors make the title match as a whole, so a window whose title merely contains the name is
// not taken. Of several matches the first line counts; none gives an empty id.
std::string program_run::window_id()
{
    std::string output = tool({"xdotool", "search", "--onlyvisible", "--name", "^zandor_monitoring$"});
    return output.substr(0, output.find('\n'));
}

// True also when the program ended without showing a window, which spares the full wait. The
// caller must therefore still check that id is not empty.
bool program_run::wait_for_window_id(std::string& id)
{
    return poll_until([&] { return !(id = window_id()).empty() || !program_process_->running(); }, step_limit);
}

// Reads lines such as "WIDTH=800" and passes over keys it does not use. If the tool prints
// nothing, as for a window that has gone, the geometry stays as it was constructed.
program_run::geometry program_run::window_geometry(const std::string& id)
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

std::string program_run::shown_top_level_window(const std::string& title)
{
    // The list holds unmapped windows too, so each match is asked for its map state. The title is
    // sought with its quotes, so "Open" does not match a window called "Open file".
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

// Like wait_for_window_id, this is true when the process has ended, and id is then empty.
bool program_run::wait_for_shown_window(const std::string& title, child_process& process, std::string& id)
{
    return poll_until([&] { return !(id = shown_top_level_window(title)).empty() || !process.running(); },
                      step_limit);
}

// True only if the tool succeeded and its file could be loaded. The picture is of the whole root
// window, so window offsets need the window's position added.
bool program_run::screenshot(const std::string& name, picture<4>& shot)
{
    const std::string path = folder_ / name;
    int code = 0;
    tool({"import", "-display", display_, "-window", "root", path}, &code);
    return code == 0 && picture<4>::load_png(path, shot, false);
}

// Compares each sample with the one before and succeeds once place, size and the window's pixels
// have stayed equal for a second. Changes elsewhere on the screen do not count. On success g and
// shot hold the last sample, ready for the caller to inspect.
bool program_run::wait_until_still(const std::string& id, geometry& g, picture<4>& shot, const std::string& name)
{
    bool sampled = false;
    auto still_since = std::chrono::steady_clock::now();
    return poll_until(
        [&] {
            const geometry now = window_geometry(id);
            picture<4> now_shot;
            // A round without a usable sample compares nothing and keeps the previous sample, to
            // be compared with the next good one.
            if (now.width <= 0 || !screenshot(name, now_shot))
                return false;
            // sampled comes first because the caller's g and shot may hold anything on entry; they
            // are compared only after a round has filled them.
            const bool same = sampled && now.x == g.x && now.y == g.y && now.width == g.width &&
                              now.height == g.height &&
                              changed_pixels(shot, now_shot, now.x, now.y, now.width, now.height) == 0;
            // The second starts again at each difference: a change seen 0.4 s into the wait puts
            // success at 1.4 s or later.
            if (!same)
                still_since = std::chrono::steady_clock::now();
            sampled = true;
            g = now;
            shot = std::move(now_shot);
            return same && std::chrono::steady_clock::now() - still_since >= 1s;
        },
        step_limit);
}

bool program_run::wait_for_title_bar(std::string& id, geometry& g, picture<4>& shot, const std::string& name,
                                     int min_width, int min_height)
{
    return poll_until(
        [&] {
            // The id is asked for again in each round, so a window that is replaced while the
            // program starts is still followed.
            id = window_id();
            if (id.empty())
                return false;
            g = window_geometry(id);
            // The size test comes before the pixel test: a window still too small is not judged by
            // its colour. Two pixels in from the corner lies the title bar that the program draws
            // itself.
            return g.width > min_width && g.height > min_height && screenshot(name, shot) &&
                   is_accent_red(pixel(shot, g.x + 2, g.y + 2));
        },
        step_limit);
}

// The ASSERT macros return only from this function, so a caller has to wrap it in
// ASSERT_NO_FATAL_FAILURE or its test runs on without a window.
void program_run::start_and_wait_for_the_window(std::string& id, geometry& g, picture<4>& shot,
                                                const std::string& name)
{
    program_process_ = start_program("program.txt");
    ASSERT_TRUE(wait_for_window_id(id));
    ASSERT_FALSE(id.empty()) << read_text_file(folder_ / "program.txt");
    ASSERT_TRUE(wait_for_title_bar(id, g, shot, name, 600, 300)) << read_text_file(folder_ / "program.txt");
    ASSERT_TRUE(wait_until_still(id, g, shot, name));
}

void program_run::quit()
{
    program_process_->signal(SIGTERM);
    EXPECT_TRUE(ends_saying_it_stopped(0));
}

::testing::AssertionResult program_run::ends_saying_it_stopped(int code)
{
    // The search is for text, so "exit code 1" is also found in "exit code 15". The exit status is
    // compared as a number further down, which settles the difference.
    const std::string line = "zandor_monitoring stopped with exit code " + std::to_string(code);
    const auto asked = std::chrono::steady_clock::now();
    // Also stops when the process has ended without the line. The failure then comes from the last
    // check, with the status and log, and not from a timeout.
    const bool said = poll_until(
        [&] { return log_text(folder_.path()).find(line) != std::string::npos || !program_process_->running(); },
        step_limit);
    const auto at_word = std::chrono::steady_clock::now();
    // The wait for the end has a limit of its own that starts after the line was seen, so a slow
    // shutdown and a hang after the last word give different messages.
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
    // The log is read afresh here, because the line may have been written between the poll's look
    // at the log and its look at the process.
    if (*status != code || log_text(folder_.path()).find(line) == std::string::npos)
        return ::testing::AssertionFailure() << "status " << *status << ", log:\n" << log_text(folder_.path())
                                             << "\nits output:\n" << read_text_file(folder_ / "program.txt");
    return ::testing::AssertionSuccess();
}

void program_run::run_until_started_then_terminate()
{
    program_process_ = start_program("program.txt");
    std::string id;
    ASSERT_TRUE(wait_for_window_id(id));
    ASSERT_FALSE(id.empty()) << read_text_file(folder_ / "program.txt");
    // The window can be there before the start is logged, so SIGTERM waits for the line; otherwise
    // the test would end a program still starting.
    ASSERT_TRUE(poll_until([&] { return log_text(folder_.path()).find("zandor_monitoring started") != std::string::npos; },
                           step_limit));
    quit();
}

void program_run::choose_open_recording(const geometry& g, picture<4>& shot)
{
    // Offsets count from the window's corner: with the window at (100, 50) this clicks at (160,
    // 83).
    click_in(g, 60, 33);
    // The menu counts as open once more than 30 pixels are drawn in a strip 110 wide and 12 high
    // at (8, 46). The click that follows, at (55, 52), falls inside that strip, so it cannot come
    // before the entry is there.
    ASSERT_TRUE(poll_until(
        [&] { return screenshot("menu.png", shot) && drawn_pixels(shot, g.x + 8, g.y + 46, 110, 12) > 30; }, 30s))
        << "no File menu";
    click_in(g, 55, 52);
}

void program_run::start_and_choose_open_recording(std::string& id, geometry& g, picture<4>& shot,
                                                  const std::string& name)
{
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, name));
    ASSERT_NO_FATAL_FAILURE(choose_open_recording(g, shot));
}

void program_run::open_recording_and_wait_for_its_list(const geometry& g, picture<4>& shot, const std::string& name)
{
    ASSERT_NO_FATAL_FAILURE(choose_open_recording(g, shot));
    // The list is recognised by more than 100 drawn pixels in a strip 300 by 16 at (8, 184); an
    // empty area there keeps the poll going.
    ASSERT_TRUE(poll_until(
        [&] { return screenshot(name, shot) && drawn_pixels(shot, g.x + 8, g.y + 184, 300, 16) > 100; }, 30s))
        << read_text_file(folder_ / "program.txt");
}

void program_run::click_at(int x, int y)
{
    // --sync holds the click back until the pointer has arrived.
    tool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
}

void program_run::click_in(const geometry& g, int x, int y)
{
    click_at(g.x + x, g.y + y);
}

void program_run::drag_from_to(int from_x, int from_y, int to_x, int to_y)
{
    // Press, move and release go in one xdotool call, so no other tool call can come between them
    // and the button is not left down for the next step.
    tool({"xdotool", "mousemove", "--sync", std::to_string(from_x), std::to_string(from_y), "mousedown", "1",
          "mousemove", "--sync", std::to_string(to_x), std::to_string(to_y), "mouseup", "1"});
}

void program_run::ask_to_quit(const std::string& id)
{
    // The key goes to the window that has the focus, so the focus change must be complete before
    // it is sent.
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+F4"});
}

bool program_run::ask_to_quit_and_wait_for_the_box(const std::string& id, geometry& g, picture<4>& shot,
                                                   std::optional<bar_rect>& bar)
{
    ask_to_quit(id);
    // Each round waits for a still window first, so a box caught halfway through being drawn is
    // not measured. On success bar has a value.
    return poll_until([&] { return (bar = box_once_still(id, g, shot, "asked.png")).has_value(); }, 60s);
}

std::optional<bar_rect> program_run::box_in(const picture<4>& shot, const geometry& g)
{
    return box_title_bar(shot, g.x, g.y, g.width, g.height);
}

// No value can mean either that no box is shown or that the window never came to rest.
std::optional<bar_rect> program_run::box_once_still(const std::string& id, geometry& g, picture<4>& shot,
                                                    const std::string& name)
{
    return wait_until_still(id, g, shot, name) ? box_in(shot, g) : std::nullopt;
}

bool program_run::box_gone(const std::string& id, geometry& g, picture<4>& shot, const std::string& name,
                           std::chrono::seconds limit)
{
    // Does not use box_once_still, whose empty result would take a restless window for a closed
    // box. Here the window must be still and without a box.
    return poll_until([&] { return wait_until_still(id, g, shot, name) && !box_in(shot, g); }, limit);
}

void program_run::keep_beside_the_test(const std::string& name, const std::string& kept_as)
{
    // Keeping a copy is a help for whoever reads the results: the error code overload does not
    // throw when the file is missing, so the test's verdict stays its own.
    std::error_code ignored;
    fs::copy_file(folder_ / name, kept_as, fs::copy_options::overwrite_existing, ignored);
}

void program_run::keep_screen_beside_the_test(const std::string& name, const std::string& kept_as)
{
    picture<4> shot;
    if (screenshot(name, shot))
        keep_beside_the_test(name, kept_as);
}

// Looks only at the top of the test's folder, for names that begin with "rec_", and returns names
// without the path, in no fixed order.
std::vector<std::string> program_run::recordings_left() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
        if (entry.path().filename().string().rfind("rec_", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

std::string program_run::left_text() const
{
    std::string text;
    for (const auto& name : recordings_left())
        text += " " + name + " (" + read_text_file(folder_ / name) + ")";
    return text.empty() ? "none" : text;
}

// Waits for a recording's file to exist, so there must be none when this is called: one left over
// would end the wait before the button had any effect.
void program_run::record(const geometry& g)
{
    click_in(g, record_x, record_y);
    ASSERT_TRUE(poll_until([&] { return !recordings_left().empty(); }, 60s))
        << "the record button started no recording\n" << read_text_file(folder_ / "program.txt");
}

// Gives the first log line holding both parts, whatever stands between them, or an empty string.
std::string program_run::removed_line() const
{
    std::istringstream lines(log_text(folder_.path()));
    std::string line;
    while (std::getline(lines, line))
        if (line.find("Profiler: The recording ") != std::string::npos &&
            line.find("held no frame and was removed.") != std::string::npos)
            return line;
    return "";
}

// One of the tests' own window managers (tiling_window_manager's
// arguments), once it manages the screen.
std::unique_ptr<child_process> start_window_manager(const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>& environment,
                                                    const std::string& output)
{
    std::vector<std::string> argv{TILING_WINDOW_MANAGER_EXE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto manager = std::make_unique<child_process>(argv, environment, output);
    // The manager's word "ready" in its output is the signal, so output must be a path this
    // process can read, not a name within the test's folder.
    const bool ready = poll_until([&] { return read_text_file(output).find("ready") != std::string::npos; }, 60s);
    // EXPECT, since a function that returns a value cannot use ASSERT. The caller gets null on
    // failure and has to test for it.
    EXPECT_TRUE(ready) << "the window manager did not start: " << read_text_file(output);
    return ready ? std::move(manager) : nullptr;
}

// Does nothing on null, so it may follow a failed start or be called twice. A wait that runs out
// gives no value, which differs from 0 and fails just as a wrong status does.
void stop_window_manager(std::unique_ptr<child_process>& manager)
{
    if (!manager)
        return;
    manager->signal(SIGTERM);
    EXPECT_EQ(manager->wait_exit(std::chrono::seconds(300)), std::optional<int>(0));
    manager.reset();
}

namespace {

// The tests' own window managers (tiling_window_manager's arguments): ones
// that answer late, each request, only the latest, or clamped to 600 rows;
// and a tiling one whose tile, the whole screen, becomes 700 rows high when
// it is told.
const std::map<std::string, std::vector<std::string>> own_manager_arguments = {
    {"tiling", {"1920", "1080", "700"}},
    {"late", {"--grant-after", "300"}},
    {"latest", {"--grant-latest-after", "300"}},
    {"clamped", {"--clamp-after", "300", "600"}},
};

}  // namespace

// A manager's files and folders are in the test's own; it manages the screen
// once it names its check window on the root.
void program_run::start_desktop_manager(const std::string& name)
{
    if (name == "none")
        return;
    // The first two numbers given to the tiling one are the screen size that start_x_server asks
    // Xvfb for, 1920 by 1080; the two have to change together.
    if (const auto own = own_manager_arguments.find(name); own != own_manager_arguments.end()) {
        manager_ = start_window_manager(own->second, environment_, folder_ / "manager.txt");
        ASSERT_TRUE(manager_) << name;
        return;
    }
    // Each desktop manager gets folders under its own name, so settings of the user who runs the
    // tests do not alter how it places windows.
    const std::string home = folder_ / name;
    for (const char* dir : {"config", "cache", "data", "run"})
        fs::create_directories(home + "/" + dir);
    fs::permissions(home + "/run", fs::perms::owner_all);
    // A home of its own, and no accessibility bus started beside it.
    std::map<std::string, std::string> changes{{"DISPLAY", display_},
                                               {"HOME", home},
                                               {"NO_AT_BRIDGE", "1"},
                                               {"XDG_CONFIG_HOME", home + "/config"},
                                               {"XDG_CONFIG_DIRS", home + "/config"},
                                               {"XDG_CACHE_HOME", home + "/cache"},
                                               {"XDG_DATA_HOME", home + "/data"},
                                               {"XDG_RUNTIME_DIR", home + "/run"}};
    std::vector<std::string> argv;
    if (name == "openbox") {
        write_text_file(home + "/rc.xml", "<?xml version=\"1.0\"?>\n"
                                          "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"/>\n");
        argv = {"openbox", "--config-file", home + "/rc.xml", "--sm-disable"};
    } else if (name == "xfwm4") {
        // It reads its settings over a session bus: the test's own, which
        // it stops by its process id once xfwm4 has gone.
        ASSERT_TRUE(on_path("dbus-daemon")) << "dbus-daemon is not installed (scripts/deps.sh installs it)";
        const std::string socket = home + "/run/bus";
        // The bus has to be up before xfwm4 starts. --nofork keeps the daemon the direct child, so
        // the signal in TearDown reaches it.
        bus_ = std::make_unique<child_process>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket},
            environment_with(changes), folder_ / "bus.txt");
        // The poll ends on the socket or on the daemon's death, hence the second look at
        // running().
        ASSERT_TRUE(poll_until([&] { return fs::exists(socket) || !bus_->running(); }, step_limit) &&
                    bus_->running())
            << "no session bus: " << read_text_file(folder_ / "bus.txt");
        // Added after the daemon was started and before the manager is, since
        // environment_with(changes) is evaluated anew for each.
        changes["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket;
        argv = {"xfwm4", "--compositor=off", "--sm-client-disable"};
    } else if (name == "metacity") {
        argv = {"metacity", "--sm-disable"};
    } else {
        // No bar, nothing started, the pointer left where the test puts it.
        write_text_file(home + "/i3.config", "# i3 config file (v4)\n"
                                          "font -misc-fixed-medium-r-normal--13-120-75-75-C-70-iso10646-1\n"
                                          "ipc-socket " + home + "/run/ipc\n"
                                          "mouse_warping none\n");
        // The last branch takes whatever name was not matched above, so a new manager needs a
        // branch of its own or i3 is started under its name.
        argv = {"i3", "-c", home + "/i3.config", "--shmlog-size=0"};
    }
    // Checked before the start, because without xprop the poll below could not succeed and would
    // run to its limit without telling why.
    for (const std::string& needed : {argv[0], std::string("xprop")})
        ASSERT_TRUE(on_path(needed)) << needed << " is not installed (scripts/deps.sh installs it)";
    manager_ = std::make_unique<child_process>(argv, environment_with(changes), folder_ / (name + ".txt"));
    const bool ready = poll_until(
        [&] {
            return tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id #") != std::string::npos ||
                   !manager_->running();
        },
        step_limit);
    // ready is also true when the manager ended early, so it must still be running to count as
    // started.
    ASSERT_TRUE(ready && manager_->running()) << name << " did not start: " << read_text_file(folder_ / (name + ".txt"));
}

}  // namespace kelo::test
