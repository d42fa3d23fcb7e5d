/*
 * Drives the whole program from outside and judges its boxes by what the screen shows. Each test
 * starts the program, opens a box, then sends drags, keys, clicks or window changes and polls
 * screenshots until the awaited state appears. The box is found by its title bar; its frame and
 * button are then searched for by colour from that bar down. Positions are screen pixels, so
 * checks against the window go through its geometry g. Captures are also kept under names of their
 * own for a person to look at.
 */
#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"
#include "libs/zandor_monitoring/posix/tests/support/scripted_chooser.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

namespace kelo::test {
namespace {

using std::chrono_literals::operator""s;

TEST_F(program_run, the_quit_box_dragged_past_each_edge_keeps_a_grip_in_the_window_and_still_answers)
{
    // A fatal failure inside a helper only returns from that helper; ASSERT_NO_FATAL_FAILURE is
    // what ends the test before it uses an unset id or picture.
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));
    // Captures g and shot by reference: each look renews them too, so the bounds checked later
    // belong to the picture the bar was found in.
    const auto bar_now = [&](const std::string& name) { return box_once_still(id, g, shot, name); };

    std::optional<bar_rect> bar;
    ASSERT_TRUE(ask_to_quit_and_wait_for_the_box(id, g, shot, bar)) << "no quit box";
    // Measured while the box is untouched; the last drag must bring the bar back to exactly this
    // width.
    const int whole_width = bar->width();

    // Each drag takes the bar where it shows and lets go outside the window.
    struct drag {
        const char* where;
        int x;
        int y;
    };
    // The targets are screen positions, and each drag starts where the one before left the box, so
    // the second pulls it from the right edge across to the left.
    const drag drags[] = {
        {"right", 1915, 300}, {"left", 2, 300},   {"down", 900, 1075}, {"up", 900, 2},
        {"down_right", 1915, 1075}, {"up_left", 2, 2}, {"up_right", 1915, 2}, {"down_left", 2, 1075},
    };
    for (const drag& d : drags) {
        // The middle of what shows, not of the whole bar: of a bar cut to x 1200-1260 the pointer
        // takes 1230, which is still on it.
        const int from_x = (bar->left + bar->right) / 2;
        const int from_y = (bar->top + bar->bottom) / 2;
        drag_from_to(from_x, from_y, d.x, d.y);
        // A copy, because the poll below overwrites bar with each look.
        const auto before = *bar;
        const bool moved = poll_until(
            [&] {
                bar = bar_now("dragged.png");
                // The right end is compared as well: a bar cut by the window's left edge can keep
                // its left and top while only its right end changes. A look that finds no bar
                // counts as not moved, and the poll goes on.
                return bar && (bar->left != before.left || bar->top != before.top || bar->right != before.right);
            },
            30s);
        // Kept before the assertions, so a failing drag leaves its picture too.
        keep_beside_the_test("dragged.png", std::string("program_run_box_dragged_") + d.where + ".png");
        // Must be fatal: after a failed poll bar may be empty, and the lines below read through
        // it.
        ASSERT_TRUE(moved) << d.where << ": the box did not move, or no part of its bar is in the window";
        // The grip that has to stay in sight: at least 60 by 12 pixels of the bar, wherever the
        // box was dropped.
        EXPECT_GE(bar->width(), 60) << d.where;
        EXPECT_GE(bar->height(), 12) << d.where;
        EXPECT_GE(bar->left, g.x) << d.where;
        EXPECT_LE(bar->right, g.x + g.width) << d.where;
        EXPECT_GE(bar->top, g.y) << d.where;
        EXPECT_LE(bar->bottom, g.y + g.height) << d.where;
    }

    // Taken again by what shows of it, it comes back whole, and still answers.
    drag_from_to((bar->left + bar->right) / 2, (bar->top + bar->bottom) / 2, g.x + g.width / 2, g.y + g.height / 3);
    // The condition stores the new bar before it compares, so each look is measured afresh against
    // the untouched width.
    EXPECT_TRUE(poll_until([&] { return (bar = bar_now("back.png")) && bar->width() == whole_width; }, 30s))
        << "the box did not come back whole";
    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(box_gone(id, g, shot, "kept.png"))
        << "Escape left the box";
    // Tells the two answers apart: the box would also be gone had Escape ended the program.
    EXPECT_TRUE(program_process_->running()) << "the box answered Yes";
    quit();
}

TEST_F(program_run, a_box_dragged_partly_out_stays_where_it_was_let_go_when_the_window_is_moved_from_outside)
{
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "screen.png"));
    const auto bar_now = [&](const std::string& name) { return box_once_still(id, g, shot, name); };
    std::optional<bar_rect> bar;
    ASSERT_TRUE(ask_to_quit_and_wait_for_the_box(id, g, shot, bar)) << "no quit box";
    const int whole_width = bar->width();

    // Let go past the window's right edge: part of the box stays out.
    const int from_y = (bar->top + bar->bottom) / 2;
    // Dragged level, at the bar's own height, so only the right side is cut and the bar's left end
    // stays measurable.
    drag_from_to((bar->left + bar->right) / 2, from_y, 1915, from_y);
    ASSERT_TRUE(poll_until([&] { return (bar = bar_now("out.png")) && bar->width() < whole_width; }, 30s))
        << "the box is not partly out of the window";
    // Both are copied before the move, as the next look replaces bar and g.
    const bar_rect out = *bar;
    const geometry before = g;

    tool({"xdotool", "windowmove", "--sync", id, std::to_string(before.x), std::to_string(before.y + 60)});
    // Waits for the window to be exactly 60 px lower, so a picture from before the move can't
    // satisfy it.
    ASSERT_TRUE(poll_until([&] { return (bar = bar_now("moved.png")) && g.y == before.y + 60; }, 30s))
        << "the window did not move, or the box left it";
    std::cout << "[ box      ] bar's left " << out.left - before.x << " in the window before the move, "
              << bar->left - g.x << " after it" << std::endl;
    // Compared inside the window, not on the screen: with the window at y 100 and the bar at 400
    // the distance is 300, and after the move 460 - 160 must give 300 again.
    EXPECT_EQ(bar->left - g.x, out.left - before.x);
    EXPECT_EQ(bar->top - g.y, out.top - before.y);
    // The same width means the same part of the box is still hidden.
    EXPECT_EQ(bar->width(), out.width());
    quit();
}

TEST_F(program_run, a_box_naming_a_long_missing_file_fits_in_the_window)
{
    // Longer than the window is wide in any font, and past the box's bound.
    use_chooser_answering(folder_, display_, environment_, "/missing/" + std::string(300, 'W') + ".kvr");
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_choose_open_recording(id, g, shot, "screen.png"));
    std::optional<bar_rect> bar;
    // The order matters: wait_until_still fills shot, and only when it succeeds is that picture
    // searched for a box.
    const bool told = poll_until(
        [&] { return wait_until_still(id, g, shot, "told.png") && (bar = box_in(shot, g)); },
        60s);
    keep_beside_the_test("told.png", "program_run_long_name.png");
    ASSERT_TRUE(told) << "no box after choosing a missing file";
    // Strict on both sides: a box too wide for the window would show a bar cut at the edge itself,
    // with left equal to g.x.
    EXPECT_GT(bar->left, g.x) << "the box's left end is out of the window";
    EXPECT_LT(bar->right, g.x + g.width) << "the box's right end is out of the window";
    // Its text, wrapped, is drawn inside the box below its bar.
    EXPECT_GT(drawn_pixels(shot, bar->left, bar->bottom, bar->width(), 40), 300);

    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(box_gone(id, g, shot, "closed.png"))
        << "Enter left the box";
    quit();
    // The box may break the name over lines; the log must hold it in one piece, all 300 letters
    // and the ending.
    EXPECT_NE(log_text(folder_.path()).find(std::string(300, 'W') + ".kvr"), std::string::npos)
        << "the log lost the whole name";
}

// The row past a box's frame: its left edge, a darker red than the bar's,
// followed down from the bar.
int box_frame_bottom(const picture<4>& shot, const bar_rect& bar, int window_bottom)
{
    // Red must exceed 100 and lead green and blue by more than 60: 140, 40, 40 passes, while 90,
    // 10, 10 is too dark and a grey has no lead.
    const auto frame_red = [](const rgb& c) { return c.r > 100 && c.r - c.g > 60 && c.r - c.b > 60; };
    int row = bar.bottom;
    // The window's bottom is tested first, so no pixel below it is read. A frame that runs on past
    // the window therefore gives window_bottom, which the callers' strict comparison rejects.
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
    // Searched from the bottom up, so the lowest blue wins over any blue higher in the box. With
    // no rows between bar and frame bottom the loop doesn't run and the answer is none.
    for (int row = frame_bottom - 1; row > bar.bottom; --row) {
        const rgb c = pixel(shot, column, row);
        // 60, 90, 180 counts as blue; a light grey such as 200, 200, 200 doesn't, as its blue has
        // no lead of 50 over red.
        if (c.b > 100 && c.b > c.r + 50)
            return std::pair{column, row};
    }
    return std::nullopt;
}

TEST_F(program_run, the_box_of_a_recording_of_300_threads_shows_its_frame_and_its_ok_button_in_the_window_before_and_after_f3)
{
    use_chooser_answering_300_threads(folder_, display_, environment_);
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_choose_open_recording(id, g, shot, "screen.png"));
    std::optional<bar_rect> bar;
    std::optional<std::pair<int, int>> ok;
    // The same checks run twice; F3 is sent at the end of the first round, so the second judges
    // the box after it.
    for (const char* when : {"opened", "after_f3"}) {
        const std::string name = std::string("box_") + when + ".png";
        int bottom = 0;
        // The result is dropped on purpose: the assertions below say whether the box or only its
        // button was missing.
        poll_until(
            [&] {
                if (!wait_until_still(id, g, shot, name) || !(bar = box_in(shot, g)))
                    return false;
                bottom = box_frame_bottom(shot, *bar, g.y + g.height);
                return (ok = box_button(shot, *bar, bottom)).has_value();
            },
            60s);
        keep_beside_the_test(name, std::string("program_run_300_threads_") + name);
        ASSERT_TRUE(bar) << when << ": no box, or its title bar is out of the window";
        std::cout << when << ": the box is " << bottom - bar->top << " px high in a window " << g.height
                  << " px high" << std::endl;
        EXPECT_LT(bottom, g.y + g.height) << when << ": the box's frame goes past the window's bottom";
        ASSERT_TRUE(ok) << when << ": no OK button in the window";
        if (std::string(when) == "opened")
            tool({"xdotool", "windowfocus", "--sync", id, "key", "F3"});
    }
    // Its OK button answers where it shows.
    click_at(ok->first, ok->second);
    EXPECT_TRUE(box_gone(id, g, shot, "closed.png"))
        << "OK left the box";
    quit();
}

// Pixels of the rectangle more than a little off that colour.
int pixels_off(const picture<4>& shot, const rgb& colour, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const rgb c = pixel(shot, column, row);
            // The three differences are summed: 10 off in each channel makes 30 and still matches,
            // 31 in all counts as off.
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
        if (!wait_until_still(id, g, shot, name) || !(bar = box_in(shot, g)))
            return false;
        // Measured anew with every look, since the frame's bottom moves with the box.
        bottom = box_frame_bottom(shot, *bar, g.y + g.height);
        return true;
    };
    ask_to_quit(id);
    ASSERT_TRUE(poll_until([&] { return box_now("asked.png"); }, 60s)) << "no quit box";

    // The strip between its answers and its lower frame, taken to the
    // middle of "Search for Profilers", near the field's left end.
    const int field_left = g.x + 16;
    const int field_middle = g.y + 156;
    const int from_x = (bar->left + bar->right) / 2;
    const int from_y = (bar->top + bar->bottom) / 2;
    // The box moves as far as the pointer does, so the shift wanted for its left end is added to
    // the grabbing point: bar 500-900, field at 116 gives 700 + 116 - 500 = 316.
    const int to_x = from_x + field_left - bar->left;
    // Likewise downwards, for the row 6 px above the frame's end: that row is to land on the
    // field's middle.
    const int to_y = from_y + field_middle - (bottom - 6);
    drag_from_to(from_x, from_y, to_x, to_y);
    ASSERT_TRUE(poll_until([&] { return box_now("over_the_field.png") && std::abs(bar->left - field_left) <= 2; }, 30s))
        << "the box did not come over the field";
    keep_beside_the_test("over_the_field.png", "program_run_quit_box_over_the_search_field.png");

    // Inside its frame, below its title bar's left end: the box's own colour.
    const rgb own = pixel(shot, bar->left + 4, bar->bottom + 3);
    const int x = bar->left + 2;
    const int width = bar->width() - 4;
    // Eight rows that stop short of the frame's last one: with bottom at 400 they are 391 to 398.
    const int y = bottom - 9;
    // Looks at the same strip in the picture taken before the box opened. Were the field not
    // there, the check after this would pass without proving anything.
    ASSERT_GT(pixels_off(view, own, x, y, width, 8), 40) << "the field is not under the strip";
    EXPECT_EQ(pixels_off(shot, own, x, y, width, 8), 0)
        << "the view shows between the box's answers and its lower frame, rows " << y << " to " << y + 7;

    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(box_gone(id, g, shot, "kept.png"))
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
        click_in(g, 600, 420);
    };
    click_elsewhere();
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+alt+n"});
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "told.png") && box_in(shot, g); }, 60s))
        << "no information box after Ctrl+Alt+N";
    // Kept for comparison, as shot is overwritten by the next capture.
    const picture<4> told = shot;

    click_elsewhere();
    ask_to_quit(id);
    // A box is already open, so finding one proves nothing; more than 200 pixels changed since the
    // first box show that another took its place.
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "asked.png") &&
                                        changed_pixels(told, shot, g.x, g.y, g.width, g.height) > 200; },
                           60s))
        << "no quit box after Ctrl+F4";
    keep_beside_the_test("asked.png", "program_run_quit_box_in_place_of_a_message.png");
    // Escape answers the quit box: no box is left behind it.
    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(box_gone(id, g, shot, "kept.png"))
        << "a box is still open after the quit box was answered";
    keep_beside_the_test("kept.png", "program_run_after_the_quit_box.png");
    EXPECT_TRUE(program_process_->running());
    quit();
}

// Where a box's title bar shows in the window, for the test's output.
std::string place_of(const std::optional<bar_rect>& bar, int window_x, int window_width)
{
    // With a bar at 220-580 in a window at x 100, 500 wide, the text is "box x 120-480 of 500".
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
    ASSERT_NO_FATAL_FAILURE(start_and_choose_open_recording(id, g, shot, "screen.png"));
    std::optional<bar_rect> bar;
    ASSERT_TRUE(poll_until(
        [&] {
            return wait_until_still(id, g, shot, "told.png") && (bar = box_in(shot, g));
        },
        60s))
        << "no box after choosing a missing file";
    std::cout << "opened at " << g.width << " x " << g.height << ": " << place_of(bar, g.x, g.width) << std::endl;

    // Sent without waiting for the resize; the poll below skips pictures until the window measures
    // 500 by 420.
    tool({"xdotool", "windowsize", id, "500", "420"});
    int bottom = 0;
    std::optional<std::pair<int, int>> ok;
    const bool fitted = poll_until(
        [&] {
            if (!wait_until_still(id, g, shot, "made_smaller.png") || g.width != 500 || g.height != 420)
                return false;
            bar = box_in(shot, g);
            // A bar that reaches the window's right edge is taken as cut, so the poll looks again.
            if (!bar || bar->right >= g.x + g.width)
                return false;
            bottom = box_frame_bottom(shot, *bar, g.y + g.height);
            return (ok = box_button(shot, *bar, bottom)).has_value();
        },
        60s);
    keep_beside_the_test("made_smaller.png", "program_run_box_made_smaller.png");
    std::cout << "made 500 x 420: " << place_of(bar, g.x, g.width);
    // A bottom of 0 means no frame was measured, and its rows are left out.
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
    // Stops 20 rows above the spot found in the button, to count the text rather than the button.
    EXPECT_GT(drawn_pixels(shot, bar->left, bar->bottom, bar->width(), ok->second - bar->bottom - 20), 1000);

    click_at(ok->first, ok->second);
    EXPECT_TRUE(box_gone(id, g, shot, "closed.png"))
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
    // Waits for position and size together, because the centre checked below is worked out from
    // both.
    ASSERT_TRUE(poll_until(
        [&] { return wait_until_still(id, g, shot, "wide.png") && g.x == 0 && g.width == 1900 && g.height == 700; },
        60s))
        << "the window did not keep 1900 x 700 at the screen's left edge";

    ask_to_quit(id);
    std::optional<bar_rect> bar;
    const bool asked = poll_until(
        [&] {
            return wait_until_still(id, g, shot, "asked.png") && (bar = box_in(shot, g));
        },
        60s);
    keep_beside_the_test("asked.png", "program_run_quit_box_1900_by_700.png");
    std::cout << "quit box at 1900 x 700: " << place_of(bar, g.x, g.width) << std::endl;
    ASSERT_TRUE(asked) << "no quit box";
    // The box's middle at the window's, a frame's width aside.
    EXPECT_LE(std::abs((bar->left + bar->right) / 2 - (g.x + g.width / 2)), 3) << place_of(bar, g.x, g.width);
    // The title bar tops a centred box, so it belongs above the window's middle: at 700 high,
    // between 233 and 350 px down.
    EXPECT_GT(bar->top, g.y + g.height / 3);
    EXPECT_LT(bar->bottom, g.y + g.height / 2);

    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(box_gone(id, g, shot, "kept.png"))
        << "Escape left the box";
    quit();
}

}  // namespace
}  // namespace kelo::test
