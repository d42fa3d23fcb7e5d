#include "kelo/gl/display_manager.h"
#include "kelo/gl/gl_window_manager.h"
#include "kelo/gl/message_queue.h"
#include "kelo/gl/sdl/gl_window_sdl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tests/support/input_recorder.h"
#include "kelo/log_manager.h"
#include "kelo/process_end.h"
#include "kelo/system/crash_report.h"
#include "kelo/system/win32_messages.h"
#include "kelo/tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <SDL.h>

// After the test headers: X11 names plain words as macros.
#include "kelo/gl/sdl/sdl_x11_window.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace kelo {
namespace {

using kelo::gl::gl_window_manager;
using kelo::gl::gl_window_sdl;

SDL_Window* sdl_window(const gl_window_sdl& window)
{
    return SDL_GetWindowFromID(window.get_handle());
}

class gl_window_sdl_test : public testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        if (!test::display_available(&reason))
            GTEST_SKIP() << reason;
    }
};

TEST_F(gl_window_sdl_test, a_popup_style_window_is_borderless_listed_and_hidden_until_shown)
{
    gl_window_sdl window("popup", 10, 20, 320, 200, ws_popup | ws_clipsiblings | ws_clipchildren, false);
    ASSERT_TRUE(window.is_valid());
    EXPECT_NE(window.get_handle(), 0u);
    const Uint32 flags = SDL_GetWindowFlags(sdl_window(window));
    EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_FALSE(window.is_visible());
    const auto& windows = gl_window_manager::instance()->get_windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], &window);

    window.show(true);
    EXPECT_TRUE(window.is_visible());
    window.show(sw_hide);
    EXPECT_FALSE(window.is_visible());

    window.destroy();
    EXPECT_FALSE(window.is_valid());
    EXPECT_EQ(window.get_handle(), 0u);
    EXPECT_TRUE(windows.empty());
}

TEST_F(gl_window_sdl_test, a_captioned_style_keeps_its_border)
{
    gl_window_sdl window("framed", 0, 0, 100, 100, ws_overlappedwindow, false);
    ASSERT_TRUE(window.is_valid());
    EXPECT_EQ(SDL_GetWindowFlags(sdl_window(window)) & SDL_WINDOW_BORDERLESS, 0u);
}

// The window's messages handled as the frame loop handles them, until its
// rect is that one, at most 10 s.
bool reads_rect(const gl_window_sdl& window, const std::vector<int>& expected)
{
    gl::message_queue* queue = gl::message_queue::instance();
    return test::wait_until([&] {
        gl::window_message message;
        while (queue->get(message, 10))
            queue->dispatch(message);
        int x = 0, y = 0, width = 0, height = 0;
        window.get_window_rect(x, y, width, height);
        return std::vector<int>{x, y, width, height} == expected;
    });
}

TEST_F(gl_window_sdl_test, a_requested_place_and_size_count_once_the_window_system_says_so)
{
    gl_window_sdl window("rect", 10, 20, 320, 200, ws_popup, true);
    ASSERT_TRUE(window.is_valid());
    int x = 0, y = 0, width = 0, height = 0;
    window.get_window_rect(x, y, width, height);
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{10, 20, 320, 200}));

    // Asked, not yet answered: neither the window nor SDL takes the request
    // for the window system's word.
    window.set_window_rect(30, 40, 400, 300, 0);
    window.get_window_rect(x, y, width, height);
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{10, 20, 320, 200}));
    int sdl_width = 0;
    int sdl_height = 0;
    SDL_GetWindowSize(sdl_window(window), &sdl_width, &sdl_height);
    EXPECT_EQ((std::vector<int>{sdl_width, sdl_height}), (std::vector<int>{320, 200}));
    EXPECT_TRUE(reads_rect(window, {30, 40, 400, 300}));
    SDL_GetWindowSize(sdl_window(window), &sdl_width, &sdl_height);
    EXPECT_EQ((std::vector<int>{sdl_width, sdl_height}), (std::vector<int>{400, 300}));

    // The flags say what is asked for.
    window.set_window_rect(0, 0, 500, 350, swp_nomove);
    EXPECT_TRUE(reads_rect(window, {30, 40, 500, 350})) << "a size alone";
    window.set_window_rect(70, 80, 0, 0, swp_nosize);
    EXPECT_TRUE(reads_rect(window, {70, 80, 500, 350})) << "a place alone";
}

TEST_F(gl_window_sdl_test, a_window_moved_from_outside_reports_its_new_place_once_told)
{
    gl_window_sdl window("moved", 10, 20, 320, 200, ws_popup, true);
    ASSERT_TRUE(window.is_valid());
    // Another program moves it; SDL hears of it and queues the moved event.
    SDL_SetWindowPosition(sdl_window(window), 300, 400);
    gl::window_message moved;
    moved.window = window.get_handle();
    moved.message = wm_move;
    moved.lparam = make_lparam(300, 400);
    gl::message_queue::instance()->dispatch(moved);
    int x = 0, y = 0, width = 0, height = 0;
    window.get_window_rect(x, y, width, height);
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{300, 400, 320, 200}));
}

#if defined(SDL_VIDEO_DRIVER_X11)
TEST_F(gl_window_sdl_test, a_window_in_a_window_managers_frame_is_placed_on_the_desktop_by_its_notices)
{
    gl_window_sdl window("framed", 10, 20, 320, 200, ws_popup, true);
    ASSERT_TRUE(window.is_valid());
    Display* own = nullptr;
    Window x11_window = 0;
    ASSERT_TRUE(gl::sdl::x11_window_of(sdl_window(window), own, x11_window));
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    // What a reparenting window manager does: its frame at (100, 50) holds the window.
    const Window root = DefaultRootWindow(other);
    const Window frame = XCreateSimpleWindow(other, root, 100, 50, 400, 300, 0, 0, 0);
    XMapWindow(other, frame);
    XReparentWindow(other, x11_window, frame, 4, 20);
    XSync(other, False);
    struct case_ {
        const char* what;
        std::function<void()> act;
        std::vector<int> reported;
    };
    const case_ cases[] = {
        // The X server's notice gives the place in the frame.
        {"moved in its frame", [&] { XMoveWindow(other, x11_window, 6, 24); }, {106, 74, 320, 200}},
        {"resized in its frame", [&] { XResizeWindow(other, x11_window, 300, 180); }, {106, 74, 300, 180}},
        // The frame moved: the window manager's own notice, on the desktop.
        {"its frame moved",
         [&] {
             XMoveWindow(other, frame, 300, 200);
             XEvent notice{};
             notice.xconfigure.type = ConfigureNotify;
             notice.xconfigure.event = x11_window;
             notice.xconfigure.window = x11_window;
             notice.xconfigure.x = 306;
             notice.xconfigure.y = 224;
             notice.xconfigure.width = 300;
             notice.xconfigure.height = 180;
             XSendEvent(other, x11_window, False, StructureNotifyMask, &notice);
         },
         {306, 224, 300, 180}},
    };
    for (const auto& c : cases) {
        c.act();
        XSync(other, False);
        EXPECT_TRUE(reads_rect(window, c.reported)) << c.what;
    }
    XReparentWindow(other, x11_window, root, 0, 0);
    XDestroyWindow(other, frame);
    XCloseDisplay(other);
}
#endif

TEST_F(gl_window_sdl_test, a_size_the_window_system_gives_is_reported_once_told_and_a_minimise_keeps_it)
{
    gl_window_sdl window("sized", 10, 20, 320, 200, ws_popup, true);
    ASSERT_TRUE(window.is_valid());
    // A window manager gives it another size, as SDL's translation tells it.
    struct case_ {
        const char* what;
        std::uint32_t kind;
        int width;
        int height;
        std::vector<int> reported;
    };
    const case_ cases[] = {
        {"taller", size_restored, 320, 500, {10, 20, 320, 500}},
        {"narrower", size_restored, 150, 500, {10, 20, 150, 500}},
        {"maximised", size_maximized, 1920, 1080, {10, 20, 1920, 1080}},
        {"minimised", size_minimized, 0, 0, {10, 20, 1920, 1080}},
        {"back", size_restored, 320, 200, {10, 20, 320, 200}},
    };
    for (const auto& c : cases) {
        gl::window_message sized;
        sized.window = window.get_handle();
        sized.message = wm_size;
        sized.wparam = c.kind;
        sized.lparam = make_lparam(c.width, c.height);
        gl::message_queue::instance()->dispatch(sized);
        int x = 0, y = 0, width = 0, height = 0;
        window.get_window_rect(x, y, width, height);
        EXPECT_EQ((std::vector<int>{x, y, width, height}), c.reported) << c.what;
    }
}

TEST_F(gl_window_sdl_test, fullscreen_covers_the_first_part_of_the_first_screen)
{
    gl_window_sdl window("full", 10, 20, 320, 200, ws_popup, false);
    ASSERT_TRUE(window.is_valid());
    gl::display_modes modes;
    gl::display_manager::instance()->fill(modes);
    ASSERT_FALSE(modes.screens.empty());
    const auto& part = modes.screens[0].parts[0];

    window.set_window_fullscreen();
    EXPECT_TRUE(reads_rect(window, {0, 0, static_cast<int>(part.width), static_cast<int>(part.height)}));
}

TEST_F(gl_window_sdl_test, raising_answers_whether_there_is_a_window)
{
    gl_window_sdl window("front", 0, 0, 64, 64, ws_popup, true);
    ASSERT_TRUE(window.is_valid());
    EXPECT_TRUE(window.set_foreground());
    window.destroy();
    EXPECT_FALSE(window.set_foreground());
}

TEST_F(gl_window_sdl_test, title_and_icon_reach_the_window)
{
    gl_window_sdl window("first", 0, 0, 64, 64, ws_popup, false);
    ASSERT_TRUE(window.is_valid());
    window.set_title("zandor_monitoring");
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window(window)), "zandor_monitoring");
    const std::vector<std::uint8_t> pixels(32 * 32 * 4, 0x80);
    EXPECT_TRUE(window.set_icon(pixels.data(), 32, 32));
    EXPECT_FALSE(window.set_icon(nullptr, 32, 32));
}

TEST_F(gl_window_sdl_test, the_double_click_time_is_set_for_this_process)
{
    ASSERT_NE(gl_window_manager::instance(), nullptr);
    gl_window_sdl window("clicks", 0, 0, 64, 64, ws_popup, false);
    ASSERT_TRUE(window.is_valid());
    const char* time = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    ASSERT_NE(time, nullptr);
    EXPECT_STREQ(time, "200");
}

TEST_F(gl_window_sdl_test, mouse_points_are_measured_from_where_the_window_system_last_put_the_window)
{
    gl_window_sdl window("drag", 100, 50, 320, 200, ws_popup, false);
    ASSERT_TRUE(window.is_valid());
    test::input_recorder input;
    const auto dispatch = [&](std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam,
                              gl::message_point desktop) {
        gl::window_message m;
        m.window = window.get_handle();
        m.message = message;
        m.wparam = wparam;
        m.lparam = lparam;
        m.pointer = desktop;
        gl_window_manager::instance()->dispatch(m);
    };
    // Each event's point, as the window system measured it from where it
    // had the window then.
    gl::message_point at{100, 50};
    const auto send = [&](std::uint32_t message, std::uint64_t wparam, gl::message_point desktop) {
        dispatch(message, wparam, make_lparam(desktop.x - at.x, desktop.y - at.y), desktop);
    };
    // A move asked for (a drag's) that the window manager refuses or has not
    // granted yet: the window is where it was.
    window.set_window_rect(300, 200, 320, 200, swp_nosize);
    send(wm_lbuttondown, mk_lbutton, {110, 58});
    // Granted: the window system's notice comes before the next events.
    at = {300, 200};
    dispatch(wm_move, 0, make_lparam(300, 200), {});
    send(wm_mousemove, mk_lbutton, {250, 180});
    send(wm_lbuttonup, 0, {250, 180});
    // Put off the screen's left edge.
    at = {-40, 200};
    dispatch(wm_move, 0, make_lparam(-40, 200), {});
    send(wm_mousemove, 0, {10, 300});
    EXPECT_EQ(input.take(), (std::vector<std::string>{"mouse_input 10 8 0 0", "mouse_input -50 -20 -1 -1",
                                                      "mouse_input -50 -20 0 1", "update_mouse 50 100"}));
}

// The window's messages handled as the frame loop handles them: that one
// comes for the window (other window events may come first), and the quit
// the window procedure posts for it follows, each within the deadline.
::testing::AssertionResult ends_the_loop_after(std::uint32_t kind, gl::window_handle window)
{
    auto* queue = gl::message_queue::instance();
    gl::window_message message;
    bool came = false;
    for (int i = 0; i < 100 && !came; ++i) {
        if (!queue->get(message, 5000))
            return ::testing::AssertionFailure() << "no message " << kind << " for the window";
        queue->dispatch(message);
        came = message.message == kind && message.window == window;
    }
    if (!came)
        return ::testing::AssertionFailure() << "no message " << kind << " for the window";
    for (int i = 0; i < 100; ++i)
        if (!queue->get(message, 5000) && message.message == wm_quit)
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no quit after it";
}

TEST_F(gl_window_sdl_test, a_close_request_from_the_platform_ends_the_message_loop)
{
    gl_window_sdl window("close", 0, 0, 64, 64, ws_popup, false);
    ASSERT_TRUE(window.is_valid());
    test::input_recorder input;

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = window.get_handle();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);

    EXPECT_TRUE(ends_the_loop_after(wm_close, window.get_handle()));
}

// Another program destroys the window: what is still asked of it fails,
// and those failures (Xlib's own handler would end the process at the
// first) pass. The window procedure hears of the destruction and ends the
// message loop, as a close does.
TEST_F(gl_window_sdl_test, a_window_destroyed_by_another_program_ends_the_message_loop_and_not_the_process)
{
    gl_window_sdl window("gone", 0, 0, 64, 64, ws_popup, false);
    ASSERT_TRUE(window.is_valid());
    window.show(true);
    Display* display = nullptr;
    Window x11 = 0;
    ASSERT_TRUE(gl::sdl::x11_window_of(sdl_window(window), display, x11));
    // A move the server tells before the window goes: SDL reads it after,
    // and asks where the gone window's parent is.
    XMoveWindow(display, x11, 5, 5);
    XSync(display, False);
    Display* other = XOpenDisplay(DisplayString(display));
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, x11);
    XSync(other, False);
    XCloseDisplay(other);
    XMapWindow(display, x11);
    XSync(display, False);

    EXPECT_TRUE(ends_the_loop_after(wm_destroy, window.get_handle()));
    // Its own end asks the window system for what is gone too.
    window.destroy();
    XSync(display, False);
}

// An X server of the caller's own, which it may end; its display's name,
// empty when none started.
std::string start_own_x_server(pid_t& server)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return "";
    std::string fd = std::to_string(ends[1]);
    std::vector<std::string> words{"Xvfb", "-displayfd", fd, "-screen", "0", "320x240x24", "-nolisten", "tcp",
                                   "-noreset"};
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&server, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0)
        server = -1;
    ::close(ends[1]);
    std::string number;
    char c = 0;
    while (server > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ends[0]);
    return number.empty() ? "" : ":" + number;
}

// In a process of its own: a window on an X server of the process's own,
// an end task that says it ran, and a connection the process opened itself
// (not SDL's, as a library may); then the server ends, and `after` runs.
void lose_the_display_then(void (*after)(Display* own))
{
    pid_t server = -1;
    const std::string display = start_own_x_server(server);
    if (display.empty())
        std::_Exit(2);
    ::setenv("DISPLAY", display.c_str(), 1);
    const end_task said([](int code) { std::fprintf(stderr, "end task ran with %d\n", code); });
    gl_window_sdl window("lost", 0, 0, 64, 64, ws_popup, true);
    Display* own = XOpenDisplay(display.c_str());
    if (!window.is_valid() || own == nullptr)
        std::_Exit(3);
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    after(own);
    std::_Exit(4);
}

// The display lost on any connection, not only the window's, ends the
// process as its end tasks end it, with status 1: Xlib's own exit would
// leave their work undone.
TEST(gl_window_sdl_loss, a_display_lost_on_any_connection_ends_the_process_through_its_end_tasks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(lose_the_display_then([](Display* own) { XSync(own, False); }), ::testing::ExitedWithCode(1),
                "end task ran with 1");
}

// How a fault ends a process with a window: the GL driver reads some
// answers without Xlib, and faults on one that never came, so a fault once
// the display is lost is the loss, not a crash; with the display alive it
// is a crash, and so is a fault of the end's own work after the loss (the
// end would wait for itself). A crash writes its report and ends the
// process by its signal.
struct fault_case {
    const char* name;
    bool display_lost;
    bool end_work_faults;
    bool crash;
};

const fault_case fault_cases[] = {
    {"display_alive", false, false, true},
    {"display_lost", true, false, false},
    {"end_work_after_the_loss", true, true, true},
};

void PrintTo(const fault_case& how, std::ostream* out)
{
    *out << how.name;
}

class gl_window_sdl_fault : public ::testing::TestWithParam<fault_case> {};

// In a process of its own, in the folder, its log written there and on its
// standard error.
void fault_with_a_window(const std::string& folder, const fault_case& how)
{
    // A hang ends by this alarm's signal, which no case expects.
    ::alarm(60);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    log_manager::set_log_directory(folder + "/");
    log_manager* logs = log_manager::instance();
    if (::chdir(folder.c_str()) != 0 || !install_unhandled_exception_filter() || logs == nullptr ||
        !logs->start_writing())
        std::_Exit(5);
    // Older than the loss's own task: it runs after it.
    const end_task faulting([&how](int) {
        if (how.end_work_faults)
            ::raise(SIGSEGV);
    });
    if (how.display_lost)
        lose_the_display_then([](Display*) { ::raise(SIGSEGV); });
    gl_window_sdl window("alive", 0, 0, 64, 64, ws_popup, true);
    if (!window.is_valid())
        std::_Exit(3);
    ::raise(SIGSEGV);
    std::_Exit(4);
}

bool holds_a_crash_report(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("qor_report_", 0) == 0)
            return true;
    return false;
}

// The death test's child runs the test again: the folder is named by the
// parent's process id, which the child reads as its parent's.
std::string fault_folder(pid_t test)
{
    return (std::filesystem::temp_directory_path() / ("kelo_fault_test_" + std::to_string(test))).string();
}

TEST_P(gl_window_sdl_fault, is_the_displays_loss_only_once_it_is_lost_and_outside_the_ends_own_work)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fault_case& how = GetParam();
    const std::string folder = fault_folder(::getpid());
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    if (how.crash)
        EXPECT_EXIT(fault_with_a_window(fault_folder(::getppid()), how), ::testing::KilledBySignal(SIGSEGV), "");
    else
        EXPECT_EXIT(fault_with_a_window(fault_folder(::getppid()), how), ::testing::ExitedWithCode(1),
                    "end task ran with 1.*the connection to the display was lost|"
                    "the connection to the display was lost.*end task ran with 1");
    EXPECT_EQ(holds_a_crash_report(folder), how.crash);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(, gl_window_sdl_fault, ::testing::ValuesIn(fault_cases),
                         [](const ::testing::TestParamInfo<fault_case>& info) { return info.param.name; });

}  // namespace
}  // namespace kelo
