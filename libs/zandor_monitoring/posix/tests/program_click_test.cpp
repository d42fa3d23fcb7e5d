#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"
#include "libs/zandor_monitoring/posix/tests/support/scripted_chooser.h"

#include <functional>

namespace kelo::test {
namespace {

using std::chrono_literals::operator""s;

TEST_F(program_run, a_clicked_row_and_a_ctrl_clicked_row_are_drawn_in_the_selection_colour)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::string id;
    picture<4> shot;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "selection.png"));
    const auto click = [&](int x, int y) { click_in(g, x, y); };
    const auto shows = [&](const std::function<bool(const picture<4>&)>& drawn) {
        return poll_until([&] { return screenshot("selection.png", shot) && drawn(shot); }, 30s);
    };
    ASSERT_NO_FATAL_FAILURE(open_recording_and_wait_for_its_list(g, shot, "selection.png"));
    const int list_x = g.x + 8;
    const int list_y = g.y + 184;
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
    keep_beside_the_test("selection.png", "program_run_selection.png");
    EXPECT_TRUE(selected) << "the clicked rows are not drawn selected";
    for (const int y : {208, 224}) {
        const rgb between = pixel(shot, g.x + 300, g.y + y);
        EXPECT_FALSE(is_selection_red(between))
            << "the row at " << y << " is not selected: " << between.r << ", " << between.g << ", " << between.b;
    }

    quit();
}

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
    ASSERT_NO_FATAL_FAILURE(open_recording_and_wait_for_its_list(g, shot, "clicks.png"));
    const int list_x = g.x + 8;
    const int list_y = g.y + 184;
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
    keep_beside_the_test("clicks.png", "program_run_quick_ctrl_click.png");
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
    keep_beside_the_test("clicks.png", "program_run_slider_field.png");
    ASSERT_TRUE(field) << "a double click on the slider opened no field";
    run({{"key", "1", "Return"}, away});
    EXPECT_TRUE(shows([&](const picture<4>& s) {
        return light_pixels(s) <= 80 && changed_pixels(frame_0, s, g.x + 700, g.y + 78, 120, 16) > 10;
    })) << "the typed frame is not shown";
    keep_beside_the_test("clicks.png", "program_run_slider_typed.png");

    quit();
}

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
    click_in(g, 60, 33);
    const bool opened = poll_until([&] { return menu_pixels() > 100; }, 30s);
    keep_beside_the_test("middle_drag.png", "program_run_middle_drag.png");
    ASSERT_TRUE(opened) << "a left click after the middle drag opened no menu";
    tool({"xdotool", "windowfocus", "--sync", id, "key", "Escape"});
    EXPECT_TRUE(poll_until([&] { return menu_pixels() <= 10; }, 30s)) << "Escape left the menu open";

    quit();
}

TEST_F(program_run, two_clicks_another_program_sends_a_second_apart_are_no_double_click)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::string id;
    picture<4> shot;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g, shot, "sent_clicks.png"));
    const auto click = [&](int x, int y) { click_in(g, x, y); };
    const auto shows = [&](const std::function<bool(const picture<4>&)>& drawn) {
        return poll_until([&] { return screenshot("sent_clicks.png", shot) && drawn(shot); }, 30s);
    };
    ASSERT_NO_FATAL_FAILURE(open_recording_and_wait_for_its_list(g, shot, "sent_clicks.png"));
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
    keep_beside_the_test("sent_clicks.png", "program_run_sent_clicks.png");
    EXPECT_TRUE(back_at_0) << "the sent clicks opened the slider's field";

    quit();
}

}  // namespace
}  // namespace kelo::test
