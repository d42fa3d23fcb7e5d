#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_drag_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"
#include "libs/zandor_monitoring/posix/tests/support/scripted_chooser.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <iostream>
#include <optional>
#include <ostream>

namespace kelo::test {
namespace {

namespace fs = std::filesystem;
using std::chrono_literals::operator""s;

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
    keep_beside_the_test("tiled.png", "program_run_tiled.png");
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
    click_in(g, 60, 33);
    picture<4> now;
    EXPECT_TRUE(poll_until(
        [&] { return screenshot("tiled.png", now) && changed_pixels(shot, now, g.x + 8, g.y + 46, 110, 12) > 100; },
        30s))
        << "no File menu";
    tool({"xdotool", "windowfocus", "--sync", id, "key", "Escape"});
    ASSERT_TRUE(wait_until_still(id, g, shot, "tiled.png"));

    // The quit box opens whole in the middle of the tile.
    ask_to_quit(id);
    std::optional<bar_rect> bar;
    ASSERT_TRUE(poll_until([&] { return screenshot("tiled.png", now) && (bar = box_in(now, g)); }, 30s))
        << "no quit box in the tile";
    keep_beside_the_test("tiled.png", "program_run_tiled_box.png");
    EXPECT_LT(std::abs((bar->left + bar->right) / 2 - (g.x + g.width / 2)), 20);
    EXPECT_GT(bar->top, g.y + g.height / 3);
    EXPECT_LT(bar->bottom, g.y + g.height / 2);
    tool({"xdotool", "key", "Escape"});
    ASSERT_TRUE(poll_until([&] { return screenshot("tiled.png", now) && !box_in(now, g); }, 30s))
        << "Escape left the box";

    // The scroll bar along the tile's foot, under the view that takes the
    // tile's height, takes a drag: the view scrolls to its right part.
    tool({"xdotool", "mousemove", "--sync", "1", "1"});
    ASSERT_TRUE(wait_until_still(id, g, shot, "tiled.png"));
    const int bar_y = g.y + g.height - 6;
    drag_from_to(g.x + 200, bar_y, g.x + 700, bar_y);
    EXPECT_TRUE(poll_until(
        [&] { return screenshot("tiled.png", now) && changed_pixels(shot, now, g.x + 2, g.y + 22, 600, 150) > 1000; },
        30s))
        << "the scroll bar at the tile's foot did not take the drag";
    keep_beside_the_test("tiled.png", "program_run_tiled_scrolled.png");
    EXPECT_EQ(refused_requests(read_text_file(folder_ / "manager.txt")), asked) << "the program fights its tile";
    EXPECT_TRUE(program_process_->running());
    quit();
    manager.signal(SIGTERM);
    EXPECT_EQ(manager.wait_exit(step_limit), std::optional<int>(0));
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
        keep_beside_the_test(name, "program_run_" + name);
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
        keep_beside_the_test("grown_" + name, "program_run_grown_" + name);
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
    const auto click = [&](int x, int y) { click_in(g, x, y); };
    const auto shows = [&](const std::function<bool(const picture<4>&)>& drawn) {
        return poll_until([&] { return screenshot("refused.png", shot) && drawn(shot); }, 60s);
    };
    const picture<4> before_menu = shot;
    click(60, 33);
    const bool menu = shows(
        [&](const picture<4>& s) { return changed_pixels(before_menu, s, g.x + 8, g.y + 46, 110, 12) > 100; });
    keep_beside_the_test("refused.png", "program_run_refused_drag_menu.png");
    ASSERT_TRUE(menu) << "no File menu where File is drawn";
    click(55, 52);
    ASSERT_TRUE(shows([&](const picture<4>& s) { return drawn_pixels(s, g.x + 8, g.y + 184, 300, 16) > 100; }))
        << "no rows: " << read_text_file(folder_ / "program.txt");

    // A click on the host row selects that row.
    click(300, 192);
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    const bool selected = shows([&](const picture<4>& s) { return is_selection_red(pixel(s, g.x + 300, g.y + 192)); });
    keep_beside_the_test("refused.png", "program_run_refused_drag_row.png");
    EXPECT_TRUE(selected) << "the clicked row is not drawn selected";
    quit();
    stop_window_manager(manager);
}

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
    // It takes Ctrl+F4 for itself (to show workspace 4): the close button
    // opens the quit box.
    bool takes_ctrl_f4 = false;
};

// Its name in the tests' names and output.
void PrintTo(const desktop_manager& manager, std::ostream* out)
{
    *out << manager.name;
}

// The window's own moves and sizes, its menus, rows and boxes, under the
// managers people run: ones that reparent the window into a frame and
// honour its size hints (openbox; xfwm4, which tells each size three
// times; metacity, which tells it once), a tiling one that floats a window
// of a fixed size (i3), and none.
class program_under_a_manager : public program_drag, public ::testing::WithParamInterface<desktop_manager> {
protected:
    // Starts the manager and waits until it manages the screen.
    void start_the_manager() { start_desktop_manager(GetParam().name); }

    // Keeps the screen as it shows now beside the test, for a look.
    void keep(const std::string& shot, const std::string& step)
    {
        keep_beside_the_test(shot, std::string("program_under_") + GetParam().name + "_" + step + ".png");
    }

    // Clicks at (x, y) in the window as it is placed now.
    void click(int x, int y)
    {
        click_in(place_, x, y);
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

    // Pulls the grip at the window's lower right corner by (dx, dy) in ten
    // moves `pause` seconds apart (20 ms, as a hand does), lets go and moves
    // the pointer away; then waits until the window is still.
    void pull_grip(int dx, int dy, picture<4>& shot, const char* pause = "0.02")
    {
        pull_from(place_.x + place_.width - 5, place_.y + place_.height - 5, dx, dy, shot, pause);
    }

    // The same pull pressed at (x, y) on the desktop.
    void pull_from(int x, int y, int dx, int dy, picture<4>& shot, const char* pause = "0.02")
    {
        std::vector<std::string> chain{"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y),
                                       "mousedown", "1"};
        for (int step = 0; step < 10; ++step)
            chain.insert(chain.end(), {"sleep", pause, "mousemove_relative", "--", std::to_string(dx / 10),
                                       std::to_string(dy / 10)});
        chain.insert(chain.end(), {"mouseup", "1"});
        tool(chain);
        // The pointer leaves once the pull has ended: a move sent right after
        // the release may reach the program before it, and the grip follows it.
        ASSERT_TRUE(wait_until_still(id_, place_, shot, "pulled.png"));
        tool({"xdotool", "mousemove", "--sync", "1", "1"});
        ASSERT_TRUE(wait_until_still(id_, place_, shot, "pulled.png"));
    }

    // The view's grip, three blue strokes at its lower right corner, as
    // the shot shows it in the window at g: its lowest row and its
    // rightmost column there.
    struct grip_corner {
        int x = 0;
        int y = 0;
    };
    static std::optional<grip_corner> view_grip(const picture<4>& shot, const geometry& g)
    {
        for (int y = g.y + g.height - 1; y > g.y + 300; --y)
            for (int x = g.x + 1620; x > g.x + 1560; --x) {
                const rgb c = pixel(shot, x, y);
                if (c.b > c.r + 20 && c.b > 50)
                    return grip_corner{x, y};
            }
        return std::nullopt;
    }

    // The grip pulled 200 pixels down, then up and left, four times each,
    // from the window's own size: each pull ends at the size it was let go at.
    void pull_down_and_back_up(const geometry own)
    {
        constexpr int pulls = 8;
        int held = 0;
        picture<4> shot;
        for (int pull = 0; pull < pulls; ++pull) {
            const bool down = pull % 2 == 0;
            ASSERT_NO_FATAL_FAILURE(pull_grip(down ? 0 : -100, down ? 200 : -200, shot));
            const int due = own.height + (down ? 200 : 0);
            EXPECT_EQ(place_.height, due) << "pull " << pull << (down ? " down" : " up and left");
            held += place_.height == due ? 1 : 0;
        }
        keep("pulled.png", "pulled");
        std::cout << GetParam().name << ": " << held << " of " << pulls << " pulls of the grip ended where let go"
                  << std::endl;
    }

    // The same pull of the view's grip, pressed just inside its corner.
    void pull_view_grip(const grip_corner& grip, int dy, picture<4>& shot)
    {
        pull_from(grip.x - 3, grip.y - 3, 0, dy, shot);
    }

    // Opens the quit box as a user does under this manager.
    void open_the_quit_box()
    {
        if (GetParam().takes_ctrl_f4)
            click(place_.width - 10, 10);
        else
            ask_to_quit(id_);
    }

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
    open_the_quit_box();
    std::optional<bar_rect> bar;
    const auto box_shows = [&](const picture<4>& s) {
        return (bar = box_in(s, place_)).has_value();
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

// The grip pulled 200 pixels down, then up and left, four times each: the
// window ends at the size it was let go at, however late and how often
// the manager answers (openbox answers each request twice).
TEST_P(program_under_a_manager, each_pull_of_the_grip_ends_where_it_was_let_go)
{
    ASSERT_NO_FATAL_FAILURE(start_the_manager());
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    ASSERT_NO_FATAL_FAILURE(pull_down_and_back_up(place_));
    quit();
}

INSTANTIATE_TEST_SUITE_P(managers, program_under_a_manager,
                         ::testing::Values(desktop_manager{"none", false, 120, 120},
                                           desktop_manager{"openbox", true, 120, 120},
                                           desktop_manager{"xfwm4", true, 120, 120, true},
                                           desktop_manager{"metacity", true, 120, 120},
                                           desktop_manager{"i3", false, 122, 138}),
                         [](const ::testing::TestParamInfo<desktop_manager>& info) { return info.param.name; });

// i3 with the window tiled: the window keeps its tile, the whole screen.
// A pull of the grip, up or down, is refused: once let go the view fills
// the tile again, its grip at the tile's foot.
class program_tiled_by_i3 : public program_under_a_manager {};

TEST_P(program_tiled_by_i3, a_pull_of_the_grip_let_go_ends_with_the_view_at_the_tiles_height)
{
    ASSERT_NO_FATAL_FAILURE(start_the_manager());
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    tool({"i3-msg", "-s", folder_ / "i3/run/ipc", "[id=" + id_ + "] floating disable"});
    picture<4> shot;
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id_, place_, shot, "tiled.png") && place_.height > 1000; },
                           60s))
        << "not tiled: the window is " << place_.width << " x " << place_.height;
    keep("tiled.png", "tiled");
    const geometry tile = place_;
    const std::optional<grip_corner> grip = view_grip(shot, place_);
    ASSERT_TRUE(grip.has_value()) << "no grip in the tile";
    const int foot = grip->y;
    for (const int dy : {-200, 100, 300}) {
        const std::optional<grip_corner> before = view_grip(shot, place_);
        ASSERT_TRUE(before.has_value()) << dy;
        ASSERT_NO_FATAL_FAILURE(pull_view_grip(*before, dy, shot));
        std::optional<grip_corner> after;
        EXPECT_TRUE(poll_until(
            [&] {
                after = wait_until_still(id_, place_, shot, "pulled.png") ? view_grip(shot, place_) : std::nullopt;
                return after.has_value() && after->y == foot;
            },
            60s))
            << "pulled by " << dy << ": the grip's foot at " << (after ? after->y : -1) << ", not at " << foot;
        keep("pulled.png", "tiled_pulled_" + std::to_string(dy));
        EXPECT_EQ(place_.height, tile.height) << dy << ": the tile changed";
    }
    quit();
}

INSTANTIATE_TEST_SUITE_P(i3_tiled, program_tiled_by_i3, ::testing::Values(desktop_manager{"i3", false, 122, 138}),
                         [](const ::testing::TestParamInfo<desktop_manager>& info) { return info.param.name; });

// A panel along the screen's foot (a dock that reserves its 40 rows): the
// manager leaves its strip out of the work area it publishes. A pull of the
// grip past the screen's foot stops the window's bottom at the panel's top
// without the manager moving it, and the grip, still in sight, pulls the
// window shorter again.
class program_above_a_panel : public program_under_a_manager {};

TEST_P(program_above_a_panel, the_grip_pulled_past_the_foot_stops_at_the_panels_top_and_pulls_back_up)
{
    constexpr int panel_height = 40;
    constexpr int application_title_bar = 20;
    constexpr int usable_foot = 1080 - panel_height;
    ASSERT_NO_FATAL_FAILURE(start_the_manager());
    child_process panel({DESKTOP_PANEL_EXE, std::to_string(panel_height)}, environment_, folder_ / "panel.txt");
    ASSERT_TRUE(poll_until(
        [&] {
            return tool({"xprop", "-root", "_NET_WORKAREA"}).find("= 0, 0, 1920, " + std::to_string(usable_foot)) !=
                       std::string::npos ||
                   !panel.running();
        },
        step_limit))
        << "no work area above the panel: " << tool({"xprop", "-root", "_NET_WORKAREA"})
        << read_text_file(folder_ / "panel.txt");
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    const geometry own = place_;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(pull_grip(0, 700, shot));
    keep("pulled.png", "panel_pulled_down");
    EXPECT_EQ(place_.y, own.y) << "the manager moved the window";
    EXPECT_EQ(place_.y + place_.height, usable_foot) << "the window is " << place_.height << " high at " << place_.y;
    const std::optional<grip_corner> grip = view_grip(shot, place_);
    ASSERT_TRUE(grip.has_value()) << "no grip in the window";
    EXPECT_LT(grip->y, usable_foot) << "the grip is under the panel";

    const geometry down = place_;
    ASSERT_NO_FATAL_FAILURE(pull_view_grip(*grip, -200, shot));
    keep("pulled.png", "panel_pulled_up");
    EXPECT_EQ(place_.height, down.height - 200) << "the pull back up did not take";

    // The title bar dragged onto the panel stays above it, in reach.
    drag(1, 0, 1060 - (place_.y + 8));
    // The pointer leaves once the drag has ended: while the manager still
    // holds the press, the X server reports the release where the pointer
    // went next.
    ASSERT_TRUE(wait_until_still(id_, place_, shot, "dragged.png"));
    tool({"xdotool", "mousemove", "--sync", "1", "1"});
    ASSERT_TRUE(wait_until_still(id_, place_, shot, "dragged.png"));
    keep("dragged.png", "panel_dragged");
    EXPECT_LE(place_.y + application_title_bar, usable_foot) << "the title bar is under the panel at " << place_.y;
    EXPECT_GT(place_.y, own.y) << "the drag did not move the window";
    std::cout << GetParam().name << " with a panel from " << usable_foot << ": pulled down, the window's bottom at "
              << down.y + down.height << ", the grip's foot at " << grip->y << "; pulled back up, " << place_.height
              << " high; its title bar dragged onto the panel, at " << place_.y << std::endl;
    quit();
}

INSTANTIATE_TEST_SUITE_P(panels, program_above_a_panel,
                         ::testing::Values(desktop_manager{"openbox", true, 120, 120},
                                           desktop_manager{"xfwm4", true, 120, 120, true},
                                           desktop_manager{"metacity", true, 120, 120}),
                         [](const ::testing::TestParamInfo<desktop_manager>& info) { return info.param.name; });

// openbox keeps a panel that is not on every desktop (a dock that is not
// sticky) on its own desktop: each desktop has a work area of its own, the
// second's above the panel, the first's the whole screen. A pull of the
// grip past the screen's foot stops at the foot of the desktop in use: the
// panel's top on the second, and the screen's foot once the window is
// taken to the first. (openbox itself keeps a tenth of a window in its
// desktop's work area, whatever a title-bar drag asks.)
class program_on_desktops_with_their_own_work_areas : public program_under_a_manager {
protected:
    // Switches to that desktop as a pager does, and waits until it is in use.
    void use_desktop(int desktop)
    {
        // Asked again until it shows: a manager still starting drops the
        // message (openbox counts its desktops after it takes the screen).
        const std::string in_use = "= " + std::to_string(desktop) + "\n";
        ASSERT_TRUE(poll_until(
            [&] {
                if (tool({"xprop", "-root", "_NET_CURRENT_DESKTOP"}).find(in_use) != std::string::npos)
                    return true;
                tool({"xdotool", "set_desktop", std::to_string(desktop)});
                return false;
            },
            step_limit))
            << "desktop " << desktop << " is not in use: " << tool({"xprop", "-root", "_NET_CURRENT_DESKTOP"});
    }
};

TEST_P(program_on_desktops_with_their_own_work_areas, the_grip_stops_at_the_foot_of_the_desktop_in_use)
{
    constexpr int panel_height = 40;
    constexpr int usable_foot = 1080 - panel_height;
    ASSERT_NO_FATAL_FAILURE(start_the_manager());
    // The panel's desktop in use first: openbox takes a panel once it shows it.
    ASSERT_NO_FATAL_FAILURE(use_desktop(1));
    child_process panel({DESKTOP_PANEL_EXE, std::to_string(panel_height), "1"}, environment_, folder_ / "panel.txt");
    const std::string areas = "= 0, 0, 1920, 1080, 0, 0, 1920, " + std::to_string(usable_foot);
    ASSERT_TRUE(poll_until(
                    [&] {
                        return (read_text_file(folder_ / "panel.txt").find("ready") != std::string::npos &&
                                tool({"xprop", "-root", "_NET_WORKAREA"}).find(areas) != std::string::npos) ||
                               !panel.running();
                    },
                    step_limit) &&
                panel.running())
        << "no work area above the panel on the second desktop alone: " << tool({"xprop", "-root", "_NET_WORKAREA"})
        << read_text_file(folder_ / "panel.txt");
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    const geometry own = place_;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(pull_grip(0, 700, shot));
    keep("pulled.png", "second_desktop_pulled_down");
    EXPECT_EQ(place_.y, own.y) << "the manager moved the window up: the window asked for a foot under the panel";
    EXPECT_EQ(place_.y + place_.height, usable_foot) << "the window is " << place_.height << " high at " << place_.y;
    const std::optional<grip_corner> grip = view_grip(shot, place_);
    ASSERT_TRUE(grip.has_value()) << "no grip in the window";
    EXPECT_LT(grip->y, usable_foot) << "the grip is under the panel";
    const geometry above_the_panel = place_;

    // The window sent to the first desktop as a pager sends it, and that
    // desktop in use: no panel there.
    tool({"xdotool", "set_desktop_for_window", id_, "0"});
    ASSERT_TRUE(poll_until(
        [&] { return tool({"xprop", "-id", id_, "_NET_WM_DESKTOP"}).find("= 0\n") != std::string::npos; },
        step_limit))
        << "the window is not on the first desktop: " << tool({"xprop", "-id", id_, "_NET_WM_DESKTOP"});
    ASSERT_NO_FATAL_FAILURE(use_desktop(0));
    ASSERT_TRUE(wait_for_title_bar(id_, place_, shot, "first.png", 600, 300));
    ASSERT_TRUE(wait_until_still(id_, place_, shot, "first.png"));
    keep("first.png", "first_desktop");
    ASSERT_NO_FATAL_FAILURE(pull_grip(0, 300, shot));
    keep("pulled.png", "first_desktop_pulled_down");
    EXPECT_EQ(place_.y + place_.height, 1080) << "the window is " << place_.height << " high at " << place_.y;
    std::cout << "openbox with a panel on its second desktop: there the window's bottom at "
              << above_the_panel.y + above_the_panel.height << ", the grip's foot at " << grip->y
              << "; on the first, at " << place_.y + place_.height << std::endl;
    quit();
}

INSTANTIATE_TEST_SUITE_P(desktop_work_areas, program_on_desktops_with_their_own_work_areas,
                         ::testing::Values(desktop_manager{"openbox", true, 120, 120}),
                         [](const ::testing::TestParamInfo<desktop_manager>& info) { return info.param.name; });

// A tiling manager resizes the window with the X server's notice alone and
// refuses its request for its own size with a notice of the same size: the
// view takes the tile's height, and a later tile's, its grip at the foot.
class program_tiled_by_the_tests_manager : public program_under_a_manager {};

TEST_P(program_tiled_by_the_tests_manager, the_view_takes_the_height_of_the_tile_and_of_a_later_one)
{
    ASSERT_NO_FATAL_FAILURE(start_the_manager());
    start_and_wait_for_the_bar();
    ASSERT_FALSE(id_.empty());
    picture<4> shot;
    ASSERT_TRUE(wait_until_still(id_, place_, shot, "tiled.png"));
    keep("tiled.png", "tile");
    ASSERT_EQ(place_.height, 1080);
    std::optional<grip_corner> grip = view_grip(shot, place_);
    ASSERT_TRUE(grip.has_value()) << "no grip in the tile";
    // Its place above the tile's foot: where the view's own foot is.
    const int above_the_foot = place_.y + place_.height - grip->y;
    EXPECT_LT(above_the_foot, 20) << "the view is shorter than its tile: its grip at " << grip->y;

    manager_->signal(SIGUSR1);
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id_, place_, shot, "retiled.png") && place_.height == 700; },
                           60s))
        << "the window is " << place_.width << " x " << place_.height;
    keep("retiled.png", "retile");
    grip = view_grip(shot, place_);
    ASSERT_TRUE(grip.has_value()) << "the view is taller than the new tile";
    EXPECT_EQ(place_.y + place_.height - grip->y, above_the_foot) << "the grip's foot at " << grip->y;
    std::cout << "tiled: the grip's foot at " << grip->y << " in a tile of " << place_.height << std::endl;
    quit();
}

INSTANTIATE_TEST_SUITE_P(tiling_manager, program_tiled_by_the_tests_manager,
                         ::testing::Values(desktop_manager{"tiling", false, 0, 0}),
                         [](const ::testing::TestParamInfo<desktop_manager>& info) { return info.param.name; });

// The tests' own managers answering 300 ms late: the window reaches the
// view's size, and each pull of the grip ends where it was let go, whether
// the manager grants each request or only the latest.
class program_under_a_late_manager : public program_under_a_manager {
protected:
    // Starts the manager and the program and waits until the window has the
    // view's size, granted late.
    void start_at_the_views_size()
    {
        ASSERT_NO_FATAL_FAILURE(start_the_manager());
        start_and_wait_for_the_bar();
        ASSERT_FALSE(id_.empty());
        picture<4> shot;
        ASSERT_TRUE(poll_until(
            [&] { return wait_until_still(id_, place_, shot, "opened.png") && place_.width == 1609; }, 60s))
            << "the window is " << place_.width << " x " << place_.height;
    }
};

TEST_P(program_under_a_late_manager, each_pull_of_the_grip_ends_where_it_was_let_go)
{
    ASSERT_NO_FATAL_FAILURE(start_at_the_views_size());
    ASSERT_NO_FATAL_FAILURE(pull_down_and_back_up(place_));
    quit();
}

INSTANTIATE_TEST_SUITE_P(late_managers, program_under_a_late_manager,
                         ::testing::Values(desktop_manager{"late", false, 120, 120},
                                           desktop_manager{"latest", false, 120, 120}),
                         [](const ::testing::TestParamInfo<desktop_manager>& info) { return info.param.name; });

// A manager that clamps the window to 600 rows holds it there, a size of
// its own: the view takes the window's height, its grip at the window's
// foot; so does a size given afterwards from outside.
class program_clamped_by_a_manager : public program_under_a_late_manager {
protected:
    // Starts at the view's size: the shot as it opened and how far above
    // the window's foot the grip's foot is.
    void start_with_the_grip(picture<4>& shot, int& above_the_foot)
    {
        ASSERT_NO_FATAL_FAILURE(start_at_the_views_size());
        ASSERT_TRUE(screenshot("opened.png", shot));
        const std::optional<grip_corner> grip = view_grip(shot, place_);
        ASSERT_TRUE(grip.has_value()) << "no grip at the window's foot";
        above_the_foot = place_.y + place_.height - grip->y;
    }
};

TEST_P(program_clamped_by_a_manager, the_view_takes_the_height_the_window_is_held_at_and_then_a_size_from_outside)
{
    ASSERT_NO_FATAL_FAILURE(start_at_the_views_size());
    picture<4> shot;
    ASSERT_TRUE(screenshot("opened.png", shot));
    std::optional<grip_corner> grip = view_grip(shot, place_);
    ASSERT_TRUE(grip.has_value()) << "no grip at the window's foot";
    const int above_the_foot = place_.y + place_.height - grip->y;
    ASSERT_NO_FATAL_FAILURE(pull_grip(0, 200, shot));
    keep("pulled.png", "clamped");
    EXPECT_EQ(place_.height, 600);
    grip = view_grip(shot, place_);
    ASSERT_TRUE(grip.has_value()) << "the view is taller than the window held";
    EXPECT_EQ(place_.y + place_.height - grip->y, above_the_foot);

    tool({"xdotool", "windowsize", id_, std::to_string(place_.width), "550"});
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id_, place_, shot, "sized.png") && place_.height == 550; },
                           60s))
        << "the window is " << place_.width << " x " << place_.height;
    keep("sized.png", "clamped_sized");
    const std::optional<grip_corner> given = view_grip(shot, place_);
    ASSERT_TRUE(given.has_value()) << "the view did not take the size given";
    EXPECT_EQ(place_.y + place_.height - given->y, above_the_foot);
    quit();
}

// A pull slower than the manager's answers: it clamps the window while the
// grip is still held, and again at each request. Once let go the view
// takes the height the window is held at, its grip at the window's foot.
TEST_P(program_clamped_by_a_manager, a_pull_clamped_while_the_grip_is_held_leaves_the_view_at_the_windows_height)
{
    picture<4> shot;
    int above_the_foot = 0;
    ASSERT_NO_FATAL_FAILURE(start_with_the_grip(shot, above_the_foot));
    ASSERT_NO_FATAL_FAILURE(pull_grip(0, 300, shot, "0.1"));
    keep("pulled.png", "clamped_slowly");
    EXPECT_EQ(place_.height, 600);
    const std::optional<grip_corner> after = view_grip(shot, place_);
    ASSERT_TRUE(after.has_value()) << "the grip is out of sight: the view is taller than the window held";
    EXPECT_EQ(place_.y + place_.height - after->y, above_the_foot);
    std::cout << "clamped while held: the window " << place_.height << " high, the grip's foot at " << after->y
              << std::endl;
    quit();
}

// The same slow pull, clamped while the grip is held, then pushed back up
// past where it started and let go at once, before the manager answers
// that last request: its grant is the window's size, and the view takes
// it, as large as at the start, its grip at the window's foot.
TEST_P(program_clamped_by_a_manager, a_clamped_pull_pushed_back_and_let_go_before_its_grant_ends_at_the_windows_height)
{
    ASSERT_NO_FATAL_FAILURE(start_at_the_views_size());
    const geometry own = place_;
    picture<4> opened;
    ASSERT_TRUE(wait_until_still(id_, place_, opened, "opened.png"));
    const std::optional<grip_corner> grip = view_grip(opened, place_);
    ASSERT_TRUE(grip.has_value()) << "no grip at the window's foot";
    const int above_the_foot = place_.y + place_.height - grip->y;

    std::vector<std::string> down{"xdotool", "mousemove", "--sync", std::to_string(place_.x + place_.width - 5),
                                  std::to_string(place_.y + place_.height - 5), "mousedown", "1"};
    for (int step = 0; step < 10; ++step)
        down.insert(down.end(), {"sleep", "0.1", "mousemove_relative", "--", "0", "30"});
    tool(down);
    // Still held, the window clamped by the manager.
    picture<4> shot;
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id_, place_, shot, "held.png") && place_.height == 600; },
                           60s))
        << "not clamped while held: the window is " << place_.height << " high";
    keep("held.png", "clamped_held");
    tool({"xdotool", "mousemove_relative", "--", "0", "-350", "mouseup", "1"});
    ASSERT_TRUE(poll_until(
        [&] { return wait_until_still(id_, place_, shot, "pulled.png") && place_.height == own.height; }, 60s))
        << "the window is " << place_.height << " high";
    tool({"xdotool", "mousemove", "--sync", "1", "1"});
    ASSERT_TRUE(wait_until_still(id_, place_, shot, "pulled.png"));
    keep("pulled.png", "clamped_pushed_back");
    EXPECT_EQ(place_.height, own.height);
    const std::optional<grip_corner> after = view_grip(shot, place_);
    ASSERT_TRUE(after.has_value()) << "the grip is out of sight: the view is taller than the window";
    EXPECT_EQ(place_.y + place_.height - after->y, above_the_foot) << "the grip's foot at " << after->y;
    // No scroll bar along the window's right edge or its foot: the window
    // looks as it opened.
    EXPECT_EQ(changed_pixels(opened, shot, place_.x + place_.width - 16, place_.y + 20, 16, place_.height - 20), 0)
        << "a scroll bar at the right edge";
    EXPECT_EQ(changed_pixels(opened, shot, place_.x, place_.y + place_.height - 16, place_.width, 16), 0)
        << "a scroll bar along the foot";
    std::cout << "clamped, pushed back and let go: the window " << place_.height << " high, the grip's foot at "
              << after->y << std::endl;
    quit();
}

// A second pull from the height the window is held at: far below, held
// there, back up a little and let go before any answer. The manager holds
// each request to the size the window has: once let go the view fills the
// window again, its grip at the foot, no scroll bar.
TEST_P(program_clamped_by_a_manager, a_second_pull_from_the_clamp_let_go_at_once_ends_at_the_windows_height)
{
    picture<4> shot;
    int above_the_foot = 0;
    ASSERT_NO_FATAL_FAILURE(start_with_the_grip(shot, above_the_foot));
    ASSERT_NO_FATAL_FAILURE(pull_grip(0, 200, shot));
    ASSERT_EQ(place_.height, 600);
    const picture<4> clamped = shot;

    std::vector<std::string> chain{"xdotool", "mousemove", "--sync", std::to_string(place_.x + place_.width - 5),
                                   std::to_string(place_.y + place_.height - 5), "mousedown", "1"};
    for (int step = 0; step < 10; ++step)
        chain.insert(chain.end(), {"sleep", "0.02", "mousemove_relative", "--", "0", "40"});
    chain.insert(chain.end(), {"sleep", "0.7", "mousemove_relative", "--", "0", "-30", "sleep", "0.05", "mouseup", "1"});
    tool(chain);
    ASSERT_TRUE(wait_until_still(id_, place_, shot, "pulled.png"));
    tool({"xdotool", "mousemove", "--sync", "1", "1"});
    std::optional<grip_corner> after;
    EXPECT_TRUE(poll_until(
        [&] {
            after = wait_until_still(id_, place_, shot, "pulled.png") ? view_grip(shot, place_) : std::nullopt;
            return place_.height == 600 && after.has_value() && place_.y + place_.height - after->y == above_the_foot;
        },
        60s))
        << "the window " << place_.height << " high, the grip's foot at " << (after ? after->y : -1);
    keep("pulled.png", "clamped_second_pull");
    EXPECT_EQ(changed_pixels(clamped, shot, place_.x + place_.width - 16, place_.y + 20, 16, place_.height - 20), 0)
        << "a scroll bar at the right edge";
    EXPECT_EQ(changed_pixels(clamped, shot, place_.x, place_.y + place_.height - 16, place_.width, 16), 0)
        << "a scroll bar along the foot";
    quit();
}

INSTANTIATE_TEST_SUITE_P(clamping_manager, program_clamped_by_a_manager,
                         ::testing::Values(desktop_manager{"clamped", false, 120, 120}),
                         [](const ::testing::TestParamInfo<desktop_manager>& info) { return info.param.name; });

}  // namespace
}  // namespace kelo::test
