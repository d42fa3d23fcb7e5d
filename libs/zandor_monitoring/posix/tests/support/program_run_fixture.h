#pragma once

#include "kelo/picture.h"
#include "kelo/tests/support/temp_folder.h"
#include "libs/zandor_monitoring/posix/tests/child_process.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelo::test {

// What the program's log files in the folder hold.
std::string log_text(const std::string& folder);

// The system's load average over the last minute, as it reads.
std::string load_average();

// One of the tests' own window managers (tiling_window_manager's
// arguments), once it manages the screen; null, the test failed, when it
// does not start.
std::unique_ptr<child_process> start_window_manager(const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>& environment,
                                                    const std::string& output);
// Asks it to end; it ends with status 0.
void stop_window_manager(std::unique_ptr<child_process>& manager);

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
    // How long a window manager has to end once asked to.
    static constexpr std::chrono::seconds manager_grace{30};

    void SetUp() override;
    void TearDown() override;

    static bool on_path(const std::string& name);

    // Every start of the program has this folder first on its PATH, so the
    // tests decide what it can start: the stand-ins there (the scripted
    // chooser's zenity, a box's zenity) or, when the folder holds none, what
    // this machine has. A PATH given that already leads with it is kept.
    // Nor does it have a session bus unless the environment names one.
    std::string stand_in_folder() const { return folder_ / "bin"; }
    std::unique_ptr<child_process> start_program(const std::string& output);
    std::unique_ptr<child_process> start_program(const std::string& output,
                                                 const std::vector<std::string>& environment);

    // What SDL's box finds as zenity when its own box cannot open the
    // display: a stand-in that fails as the real one does without a display
    // (its word on standard error, status 1), or one that answers as a box
    // shown and closed (status 0).
    enum class box_zenity { fails_without_a_display, shows };
    static const char* name_of(box_zenity how);
    // Puts that stand-in in the stand-in folder; each start adds its
    // arguments as a line to zenity_starts.txt.
    void use_box_zenity(box_zenity how);
    // The stand-in's starts, a line each; empty when it never started.
    std::string box_zenity_starts();

    // The environment with the fork recorder loaded: each fork of the
    // program (or of a process it starts) adds the number of threads that
    // ran in the forking process to forks.txt. The recorder is copied beside
    // the program, as LD_PRELOAD splits its list at spaces.
    std::vector<std::string> recording_forks(std::vector<std::string> environment);

    // Why the forks recorded since recording_forks are not all forks of a
    // process of one thread, or there were none; empty when they are.
    std::string forks_not_of_one_thread();
    // The forks recorded since recording_forks.
    std::size_t forks_recorded();

    std::string tool(const std::vector<std::string>& argv, int* code = nullptr);

    // Gives the keyboard focus to the desktop's root window, as another
    // program's window takes it. The program's window then holds no grip
    // on the pointer while a button is down: SDL keeps none for a window
    // without the keyboard, and lets go of the press's own whenever the
    // pointer comes into the window. A release outside it goes elsewhere.
    void give_the_keyboard_to_the_desktop();

    // The id of the program's window once it is mapped; empty when none.
    std::string window_id();

    // Waits for the program's window, or for its end; keeps the window's id.
    bool wait_for_window_id(std::string& id);

    struct geometry {
        int x = -1;
        int y = -1;
        int width = 0;
        int height = 0;
    };
    geometry window_geometry(const std::string& id);

    // The id of a shown top-level window with that title, as xwininfo lists
    // them: it also sees the windows of message boxes, which xdotool's
    // search by name misses. A window listed but not yet mapped takes no
    // keys, so it does not count.
    std::string shown_top_level_window(const std::string& title);

    // Waits for a shown top-level window with that title, or for the end
    // of the process that would show it; keeps the window's id.
    bool wait_for_shown_window(const std::string& title, child_process& process, std::string& id);

    // The whole screen as the X server shows it.
    bool screenshot(const std::string& name, picture<4>& shot);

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
    void start_and_wait_for_the_window(std::string& id, geometry& g, picture<4>& shot, const std::string& name);

    // Chooses File, then "Open Recording" (its first entry), with the
    // window at g; `shot` keeps the menu as it was drawn.
    void choose_open_recording(const geometry& g, picture<4>& shot);

    // Starts the program, waits for its whole window and chooses File,
    // "Open Recording"; keeps the window's id, place and the menu's picture.
    void start_and_choose_open_recording(std::string& id, geometry& g, picture<4>& shot, const std::string& name);

    // Opens the recording the chooser answers with, and waits for the
    // hierarchy's first row, its host.
    void open_recording_and_wait_for_its_list(const geometry& g, picture<4>& shot, const std::string& name);

    // Clicks at (x, y) on the desktop; click_in, at (x, y) in the window at g.
    void click_at(int x, int y);
    void click_in(const geometry& g, int x, int y);

    // Presses at (from_x, from_y) on the desktop, moves to (to_x, to_y) and
    // lets go there.
    void drag_from_to(int from_x, int from_y, int to_x, int to_y);

    // Gives the window the keyboard and types Ctrl+F4: the quit box.
    void ask_to_quit(const std::string& id);

    // Asks to quit and waits for the quit box, the window still; keeps its
    // title bar.
    bool ask_to_quit_and_wait_for_the_box(const std::string& id, geometry& g, picture<4>& shot,
                                          std::optional<bar_rect>& bar);

    // The title bar of a box in the window at g, as the shot shows it.
    static std::optional<bar_rect> box_in(const picture<4>& shot, const geometry& g);

    // The title bar of a box once the window is still; none when it is not
    // still or shows no box.
    std::optional<bar_rect> box_once_still(const std::string& id, geometry& g, picture<4>& shot,
                                           const std::string& name);

    // Waits for the window to be still with no box in it.
    bool box_gone(const std::string& id, geometry& g, picture<4>& shot, const std::string& name,
                  std::chrono::seconds limit = std::chrono::seconds{30});

    // Copies a screenshot of the folder beside the test, for a look at what
    // the program showed; a copy that fails fails nothing.
    void keep_beside_the_test(const std::string& name, const std::string& kept_as);

    // Takes a screenshot and keeps it beside the test; one that fails is
    // left out.
    void keep_screen_beside_the_test(const std::string& name, const std::string& kept_as);

    // Asks the program to end as the desktop's session does: it ends with
    // status 0 and says so in its log.
    void quit();

    // Waits for the program's own word that it stopped with that code, then
    // for its end: after its last line a sanitized program still runs its
    // leak check. Says how long each took.
    ::testing::AssertionResult ends_saying_it_stopped(int code);

    // Starts the program, waits for its window and its start line, then quits.
    void run_until_started_then_terminate();

    // The recording files in the program's folder, where the record button
    // puts them; and the same with what each holds, for a message.
    std::vector<std::string> recordings_left() const;
    std::string left_text() const;

    // Presses the record button of the window at g and waits for the
    // recording's data file.
    void record(const geometry& g);

    // The log's line on a recording removed at its stop; empty when none.
    std::string removed_line() const;

    // The middle of the record button in the window.
    static constexpr int record_x = 161;
    static constexpr int record_y = 60;

    // Starts a window manager on the test's X server and waits until it
    // manages the screen: one people run ("openbox", "xfwm4", "metacity",
    // "i3"), with a home and configuration of its own in the test's folder
    // (xfwm4 with a session bus the test starts), or one of the tests' own
    // ("tiling", "late", "latest", "clamped"); "none" starts nothing. Both
    // are stopped by their process ids as the test ends, before the X server.
    void start_desktop_manager(const std::string& name);

    // Starts the test's X server; its display's number, empty when none.
    std::string start_x_server();

    temp_folder folder_;
    std::string program_;
    std::unique_ptr<child_process> x_server_;
    std::unique_ptr<child_process> program_process_;
    std::unique_ptr<child_process> manager_;
    std::unique_ptr<child_process> bus_;
    std::string display_;
    std::vector<std::string> environment_;
};

}  // namespace kelo::test
