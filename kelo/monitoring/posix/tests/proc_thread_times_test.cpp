/*
 * Checks the thread times reader at three levels. Made-up stat lines go straight to
 * parse_thread_stat(), temporary folders stand in for the task folder to test listing and its
 * failure results, and the last test runs a real profiler repository in this process. That one
 * burns a known amount of CPU time on its own thread and looks for it in the captured log, where
 * report_of() finds the thread's lines.
 */
#include "kelo/monitoring/posix/proc_thread_times.h"

#include "kelo/monitoring/profiler_repository_v2.h"
#include "kelo/network/tests/support/loopback.h"
#include "kelo/network/tests/support/loopback_only.h"
#include "kelo/system/platform.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kelo::monitoring {
namespace {

// Registered while globals are initialised, so it is in place before the tests run; the framework
// takes ownership of the object.
testing::Environment* const loopback_only =
    testing::AddGlobalTestEnvironment(new kelo::network::test::loopback_only_environment);

// A "stat" line as the kernel writes it, with the given name, ticks and priority.
std::string stat_line(const std::string& id, const std::string& name, const std::string& user,
                      const std::string& system, const std::string& priority)
{
    // Counted from R as 0, ten fixed fields put user at 11, system at 12 and, after two zeros,
    // priority at 15, where the parser looks.
    return id + " (" + name + ") R 1 100 100 0 -1 4194560 120 0 0 0 " + user + " " + system + " 0 0 " + priority +
           " 0 3 0 5000 123456 789 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 0 0 0 0 0\n";
}

TEST(proc_thread_times, a_stat_line_gives_the_id_priority_and_cpu_time_in_100_ns_units)
{
    struct case_ {
        std::string text;
        long ticks_per_second;
        bool ok;
        std::uint32_t id;
        std::int32_t priority;
        std::uint64_t cpu_time;
    };
    // First row: 7 + 3 ticks at 100 per second are 0.1 s, or 1000000 units. The rejected rows
    // have, in turn, a zero tick rate, a negative time, an id that is no number, 15 fields where
    // 16 are needed, and no text; their expected zeros are not compared.
    const case_ cases[] = {
        {stat_line("4321", "worker", "7", "3", "20"), 100, true, 4321, 20, 1000000},
        // A name may hold blanks and parentheses: the fields follow the last ")".
        {stat_line("77", "a) (b c", "150", "0", "-51"), 100, true, 77, -51, 15000000},
        {stat_line("5", "x", "1", "1", "20"), 250, true, 5, 20, 80000},
        {stat_line("5", "x", "1", "1", "20"), 0, false, 0, 0, 0},
        {stat_line("5", "x", "-1", "1", "20"), 100, false, 0, 0, 0},
        {stat_line("five", "x", "1", "1", "20"), 100, false, 0, 0, 0},
        {"5 (x) R 1 100 100 0 -1 4194560 120 0 0 0 7 3 0 0\n", 100, false, 0, 0, 0},
        {"", 100, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        thread_times parsed;
        ASSERT_EQ(parse_thread_stat(c.text, c.ticks_per_second, parsed), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(parsed.thread_id, c.id) << c.text;
        EXPECT_EQ(parsed.priority, c.priority) << c.text;
        EXPECT_EQ(parsed.cpu_time, c.cpu_time) << c.text;
    }
}

TEST(proc_thread_times, a_task_folder_lists_its_readable_threads_by_id)
{
    kelo::test::temp_folder folder;
    // 30 gets a folder but no stat file, so opening it fails and the thread is left out.
    for (const char* id : {"12", "7", "30"})
        std::filesystem::create_directory(folder / id);
    kelo::test::write_text_file(folder / "12/stat", stat_line("12", "b", "2", "0", "20"));
    kelo::test::write_text_file(folder / "7/stat", stat_line("7", "a", "1", "1", "19"));
    // 30 ended after the listing; "notes" is no thread.
    kelo::test::write_text_file(folder / "notes", "x");

    proc_thread_times source(folder.path(), 100);
    // Starts with a stale entry, which read() must clear: the size of 2 below would otherwise be
    // 3.
    std::vector<thread_times> threads = {{1, 1, 1}};
    ASSERT_EQ(source.read(threads), thread_times_source::result::ok);
    ASSERT_EQ(threads.size(), 2u);
    // Ids sort as numbers: as text, "12" would come before "7". Both threads have 2 ticks at 100
    // per second, 20 ms or 200000 units.
    EXPECT_EQ(threads[0].thread_id, 7u);
    EXPECT_EQ(threads[0].cpu_time, 200000u);
    EXPECT_EQ(threads[1].thread_id, 12u);
    EXPECT_EQ(threads[1].cpu_time, 200000u);
}

TEST(proc_thread_times, a_missing_or_empty_task_folder_is_reported)
{
    kelo::test::temp_folder folder;
    std::vector<thread_times> threads;
    // A folder that cannot be opened gives no_list; one that opens but has no numeric entry gives
    // no_first_thread.
    EXPECT_EQ(proc_thread_times(folder / "gone", 100).read(threads), thread_times_source::result::no_list);
    kelo::test::write_text_file(folder / "notes", "x");
    EXPECT_EQ(proc_thread_times(folder.path(), 100).read(threads), thread_times_source::result::no_first_thread);
}

// CPU time of the calling thread alone: it stands still while the thread waits, so a busy machine
// does not shorten the work measured with it.
double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// What the repository logged about one thread: its id line and its time line.
struct thread_report {
    std::string id_line;
    std::string time_line;
};

// Finds the first text that holds the label and ends with the id, and takes the text two places
// later as its time line. Both lines are empty when nothing matches.
thread_report report_of(const std::vector<std::string>& texts, std::uint32_t thread_id)
{
    const std::string id = std::to_string(thread_id);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        // The size check comes first because the subtraction would wrap for a text shorter than
        // the id.
        if (t.size() >= id.size() && t.compare(t.size() - id.size(), id.size(), id) == 0 &&
            t.find("thread id : ") != std::string::npos && i + 2 < texts.size())
            return {t, texts[i + 2]};
    }
    return {};
}

TEST(proc_thread_times, the_repository_reports_the_cpu_time_this_thread_burned)
{
    profiler_repository_v2 repository;
    auto& manager = *repository.get_manager();
    manager.set_timers_enabled(false);
    manager.get_mesh_network().set_port(kelo::network::test::free_port());
    manager.get_mesh_network().set_multicast_ip("");
    repository.set_enabled(true);
    const std::uint32_t self = kelo::platform::get_thread_id();
    kelo::test::log_capture capture;

    // The first call must log this thread as new; the second, after the work, must log it without
    // that mark.
    repository.get_thread_usage();
    EXPECT_EQ(report_of(capture.take_texts(), self).id_line, " NEW thread id : " + std::to_string(self));

    const double begin = thread_cpu_ms();
    // volatile makes each addition a real read and write that the compiler cannot drop.
    volatile std::uint64_t sink = 0;
    while (thread_cpu_ms() - begin < 30.0)
        sink = sink + 1;

    repository.get_thread_usage();
    const thread_report report = report_of(capture.take_texts(), self);
    EXPECT_EQ(report.id_line, " thread id : " + std::to_string(self));
    // "<ns> ns - <ms> ms\n": the kernel counts in clock ticks (10 ms here),
    // so 30 ms burned show as at least 20.
    const auto dash = report.time_line.find(" ns - ");
    ASSERT_NE(dash, std::string::npos) << report.time_line;
    // Skips the 6 characters of " ns - "; atoll then stops at the blank before "ms".
    const long long ms = std::atoll(report.time_line.c_str() + dash + 6);
    EXPECT_GE(ms, 20) << report.time_line;
    // Both figures must agree once the nanoseconds are cut to whole milliseconds: 30000000 ns goes
    // with 30 ms.
    EXPECT_EQ(std::atoll(report.time_line.c_str()) / 1000000, ms) << report.time_line;
}

}  // namespace
}  // namespace kelo::monitoring
