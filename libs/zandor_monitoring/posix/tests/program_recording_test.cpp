#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"
#include "libs/zandor_monitoring/posix/tests/support/scripted_chooser.h"

namespace kelo::test {
namespace {

using namespace std::chrono_literals;

TEST_F(program_run, a_recording_opens_through_the_file_menu_and_steps_and_network_settings_do_not_crash)
{
    const std::string pair = use_recording_chooser(folder_, display_, environment_);
    ASSERT_FALSE(pair.empty());

    std::string id;
    picture<4> live;
    geometry g;
    ASSERT_NO_FATAL_FAILURE(start_and_choose_open_recording(id, g, live, "live.png"));
    const auto click = [&](int x, int y) { click_in(g, x, y); };

    // The recording's host row, then its first thread's rows, opened one
    // level at a time: the profiler rows show the recorded values.
    const int list_x = g.x + 8;
    const int list_y = g.y + 184;
    const int cells_x = g.x + 395;
    picture<4> loaded;
    const bool host_row = poll_until(
        [&] { return screenshot("loaded.png", loaded) && drawn_pixels(loaded, list_x, list_y, 300, 16) > 100; }, 60s);
    keep_beside_the_test("loaded.png", "program_run_recording.png");
    ASSERT_TRUE(host_row) << "no rows after opening " << pair << "\n" << read_text_file(folder_ / "program.txt");
    click(17, 192);
    ASSERT_TRUE(poll_until(
        [&] { return screenshot("loaded.png", loaded) && drawn_pixels(loaded, list_x, list_y + 16, 300, 16) > 40; }, 30s));
    click(27, 208);
    const bool values = poll_until(
        [&] { return screenshot("loaded.png", loaded) && coloured_pixels(loaded, cells_x, list_y + 40, 700, 16) > 300; },
        30s);
    keep_beside_the_test("loaded.png", "program_run_recording.png");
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
    keep_beside_the_test("stepped.png", "program_run_stepped.png");

    // Ctrl+Alt+N on a view without a network: a box says so, nothing breaks.
    // The keys carry their modifiers, so one chord is enough however late
    // the program reads it.
    picture<4> told;
    tool({"xdotool", "windowfocus", "--sync", id, "key", "ctrl+alt+n"});
    const bool shown = poll_until(
        [&] { return screenshot("told.png", told) && changed_pixels(stepped, told, g.x, g.y, g.width, g.height) > 200; },
        60s);
    keep_beside_the_test("told.png", "program_run_network.png");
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

}  // namespace
}  // namespace kelo::test
