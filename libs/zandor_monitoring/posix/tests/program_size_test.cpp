#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"
#include "libs/zandor_monitoring/posix/tests/support/scripted_chooser.h"

#include <optional>

namespace kelo::test {
namespace {

using std::chrono_literals::operator""s;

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
        tool({"xdotool", "windowsize", id, std::to_string(c.width), std::to_string(c.height)});
        picture<4> shot;
        ASSERT_TRUE(wait_until_still(id, g, shot, name)) << c.what;
        keep_beside_the_test(name, "program_run_" + name);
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
        click_in(g, 60, 33);
        picture<4> menu;
        const bool opened = poll_until(
            [&] { return screenshot(name, menu) && changed_pixels(shot, menu, g.x + 8, g.y + 46, 110, 12) > 100; },
            30s);
        keep_beside_the_test(name, "program_run_menu_" + name);
        EXPECT_TRUE(opened) << c.what << ": no File menu where it shows";
        tool({"xdotool", "windowfocus", "--sync", id, "key", "Escape"});
        tool({"xdotool", "mousemove", "--sync", "1", "1"});
        ASSERT_TRUE(poll_until([&] { return screenshot(name, menu) && controls_differ(menu) == 0; }, 30s))
            << c.what << ": Escape left the menu open";

        // The quit box opens whole inside the window.
        ask_to_quit(id);
        std::optional<bar_rect> bar;
        const bool asked = poll_until(
            [&] { return screenshot(name, menu) && (bar = box_in(menu, g)); }, 30s);
        keep_beside_the_test(name, "program_run_box_" + name);
        ASSERT_TRUE(asked) << c.what << ": no quit box in the window";
        if (!box_width)
            box_width = bar->width();
        EXPECT_EQ(bar->width(), *box_width) << c.what << ": the box is cut";
        EXPECT_GT(bar->left, g.x) << c.what;
        EXPECT_LT(bar->right, g.x + g.width) << c.what;
        EXPECT_GT(bar->top, g.y + 20) << c.what;
        EXPECT_LT(bar->bottom + 40, g.y + g.height) << c.what << ": no room for its buttons";
        tool({"xdotool", "key", "Escape"});
        ASSERT_TRUE(poll_until([&] { return screenshot(name, menu) && !box_in(menu, g); }, 30s))
            << c.what << ": Escape left the box";
    }
    EXPECT_TRUE(program_process_->running());
    quit();
}

// A taller size given from outside makes the view taller as its grip
// would: with 300 thread rows shown, the rows reach the window's foot and
// the grip is in its corner, as after a pull of the grip to that size; the
// view's own size back looks as before.
TEST_F(program_run, a_taller_size_given_from_outside_lays_the_view_out_as_its_grip_would)
{
    use_chooser_answering_300_threads(folder_, display_, environment_);
    std::string id;
    geometry g;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_choose_open_recording(id, g, shot, "given.png"));
    // The box the recording opens with, closed; then the host row opened.
    ASSERT_TRUE(poll_until([&] { return wait_until_still(id, g, shot, "given.png") && box_in(shot, g); }, 60s))
        << "no box after opening the recording";
    tool({"xdotool", "windowfocus", "--sync", id, "key", "Return"});
    ASSERT_TRUE(box_gone(id, g, shot, "given.png", 60s));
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
    keep_beside_the_test("given_taller.png", "program_run_given_taller.png");
    EXPECT_EQ(g.height, taller) << "the size given was not kept";
    // Rows down to the window's foot: in the last 60 pixels above its bottom edge.
    EXPECT_GT(drawn_pixels(given, g.x + 8, g.y + g.height - 60, 300, 40), 100) << "no rows at the window's foot";

    tool({"xdotool", "windowsize", id, std::to_string(first.width), std::to_string(first.height)});
    ASSERT_TRUE(poll_until([&] { return window_geometry(id).height == first.height; }, 60s));
    ASSERT_TRUE(wait_until_still(id, g, shot, "given_back.png"));
    EXPECT_EQ(changed_pixels(own, shot, g.x, g.y, g.width, g.height), 0) << "its own size back looks otherwise";

    // The grip pulled to the same size draws the same picture. The pointer
    // leaves once the pull has ended: a move sent right after the release
    // may reach the program before it, and the grip follows it.
    tool({"xdotool", "mousemove", "--sync", std::to_string(g.x + g.width - 5), std::to_string(g.y + g.height - 5),
          "mousedown", "1", "mousemove_relative", "--", "0", std::to_string(taller - first.height), "mouseup", "1"});
    ASSERT_TRUE(poll_until([&] { return window_geometry(id).height == taller; }, 60s))
        << "the grip did not pull: the window is " << window_geometry(id).height << " high";
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    picture<4> pulled;
    ASSERT_TRUE(wait_until_still(id, g, pulled, "given_pulled.png"));
    keep_beside_the_test("given_pulled.png", "program_run_given_pulled.png");
    EXPECT_EQ(changed_pixels(given, pulled, g.x, g.y, g.width, g.height), 0)
        << "the size given from outside is laid out otherwise than the grip's";
    quit();
}

}  // namespace
}  // namespace kelo::test
