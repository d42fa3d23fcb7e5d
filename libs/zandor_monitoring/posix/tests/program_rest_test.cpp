#include "kelo/tests/support/text_file.h"
#include "libs/zandor_monitoring/posix/tests/support/program_run_fixture.h"
#include "libs/zandor_monitoring/posix/tests/support/screen_probes.h"
#include "libs/zandor_monitoring/posix/tests/support/scripted_chooser.h"

#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace kelo::test {
namespace {

using std::chrono_literals::operator""s;

// The processor time a process and all its threads have used, in seconds.
double process_cpu_seconds(pid_t pid)
{
    const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
    // The command name may hold blanks: the fields are counted after its ")".
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // State is field 3; user and system time are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::stoull(field);
        else if (number == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The share of one core the process used over the interval, left alone.
double cores_used_at_rest(pid_t pid, std::chrono::seconds interval)
{
    const double before = process_cpu_seconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(interval);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (process_cpu_seconds(pid) - before) / wall;
}

// The program left alone with nothing to do, in the three states a user
// leaves it in: what it costs the machine while nothing changes on screen.
class program_at_rest : public program_run {
protected:
    static constexpr std::chrono::seconds interval{20};

    void click(int x, int y)
    {
        click_in(g_, x, y);
    }

    // The picture of the window once what the test waits for is drawn.
    bool wait_for_screen(const std::string& name, picture<4>& shot, const std::function<bool(const picture<4>&)>& drawn)
    {
        return poll_until([&] { return screenshot(name, shot) && drawn(shot); }, 60s);
    }

    // Measures a rest; the window shows the same picture before and after it.
    double measure_rest(const std::string& state)
    {
        // The last input drawn: two pictures in a row are the same.
        picture<4> before;
        picture<4> after;
        EXPECT_TRUE(poll_until(
            [&] {
                return screenshot("rest_before.png", before) && screenshot("rest_after.png", after) &&
                       changed_pixels(before, after, g_.x, g_.y, g_.width, g_.height) == 0;
            },
            30s));
        const double cores = cores_used_at_rest(program_process_->pid(), interval);
        EXPECT_TRUE(screenshot("rest_after.png", after));
        // Kept beside the test for a look at what the program showed.
        for (const char* when : {"before", "after"})
            keep_beside_the_test("rest_" + std::string(when) + ".png", "program_at_rest_" + state + "_" + when + ".png");
        EXPECT_EQ(changed_pixels(before, after, g_.x, g_.y, g_.width, g_.height), 0)
            << "the window changed while left alone (" << state << ")";
        std::cout << "CPU at rest, " << state << ": " << cores << " of a core over " << interval.count() << " s"
                  << std::endl;
        RecordProperty("cpu_at_rest_" + state, std::to_string(cores));
        return cores;
    }

    geometry g_;
};

TEST_F(program_at_rest, left_alone_it_keeps_its_picture_and_prints_the_processor_time_it_uses)
{
    ASSERT_FALSE(use_recording_chooser(folder_, display_, environment_).empty());
    std::string id;
    picture<4> shot;
    ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_window(id, g_, shot, "rest.png"));
    // The pointer rests away from the window, as a user's hand would.
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    measure_rest("no_recording");

    click(60, 33);
    ASSERT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return drawn_pixels(s, g_.x + 8, g_.y + 46, 110, 12) > 30;
    }));
    click(55, 52);
    const int list_x = g_.x + 8;
    const int list_y = g_.y + 184;
    ASSERT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return drawn_pixels(s, list_x, list_y, 300, 16) > 100;
    })) << read_text_file(folder_ / "program.txt");
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    measure_rest("recording_loaded");

    click(17, 192);
    ASSERT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return drawn_pixels(s, list_x, list_y + 16, 300, 16) > 40;
    }));
    click(27, 208);
    ASSERT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return coloured_pixels(s, g_.x + 395, list_y + 40, 700, 16) > 300;
    }));
    tool({"xdotool", "mousemove", "--sync", "1900", "1060"});
    measure_rest("rows_expanded");

    // Still awake: a click after the rest is drawn at once.
    click(17, 192);
    EXPECT_TRUE(wait_for_screen("rest.png", shot, [&](const picture<4>& s) {
        return drawn_pixels(s, list_x, list_y + 16, 300, 16) <= 40;
    })) << "the folded rows were not drawn";

    quit();
}

}  // namespace
}  // namespace kelo::test
