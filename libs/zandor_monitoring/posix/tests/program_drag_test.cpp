#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_drag_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

namespace kelo::test {
namespace {

namespace fs = std::filesystem;
using std::chrono_literals::operator""s;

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
    keep_beside_the_test("dragged.png", "program_drag_bottom.png");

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
        keep_beside_the_test("grip.png", "program_drag_grip.png");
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
    keep_beside_the_test("after.png", "program_drag_over_close.png");
    EXPECT_EQ(changed, 0) << "the window's middle changed: a box opened";
    quit();
}

}  // namespace
}  // namespace kelo::test
