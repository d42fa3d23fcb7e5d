#include "kelo/process_end.h"

#include "kelo/log_manager.h"
#include "kelo/log_stream.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include <unistd.h>

namespace kelo {
namespace {

// Each case runs in a process of its own, started afresh: the process ends.
class process_end_test : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void say(const char* text, int code)
{
    std::fprintf(stderr, "%s %d\n", text, code);
}

void end_with_tasks_some_ended()
{
    std::atexit([] { say("exit handler ran", 0); });
    const end_task first([](int code) { say("first task ran with", code); });
    std::optional<end_task> ended;
    ended.emplace([](int code) { say("ended task ran with", code); });
    const end_task last([](int code) { say("last task ran with", code); });
    ended.reset();
    end_process_now(3);
}

TEST_F(process_end_test, runs_the_tasks_still_held_newest_first_then_ends_with_the_code_and_no_exit_handler)
{
    EXPECT_EXIT(end_with_tasks_some_ended(), ::testing::ExitedWithCode(3),
                "^last task ran with 3\nfirst task ran with 3\n$");
}

// The log's lines go to standard output as to its file: here, to the
// standard error the test reads.
void end_with_a_line_pending(const std::string& folder)
{
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    log_manager::set_log_directory(folder + "/");
    log_manager* logs = log_manager::instance();
    if (logs == nullptr || !logs->start_writing())
        std::_Exit(2);
    const end_task said([](int code) { INFO << "said by a task ending with " << code; });
    INFO << "a line before the end";
    end_process_now(4);
}

TEST_F(process_end_test, writes_the_logs_pending_lines_those_of_its_tasks_too)
{
    test::temp_folder folder;
    EXPECT_EXIT(end_with_a_line_pending(folder.path()), ::testing::ExitedWithCode(4),
                "a line before the end.*said by a task ending with 4");
}

// A task that never returns holds the end up to its bound only: then the
// process ends with its code, the log saying so.
void end_with_a_task_that_never_returns(const std::string& folder)
{
    // A hang ends by this alarm's signal instead.
    ::alarm(60);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    log_manager::set_log_directory(folder + "/");
    log_manager* logs = log_manager::instance();
    if (logs == nullptr || !logs->start_writing())
        std::_Exit(2);
    const end_task stuck([](int) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    });
    end_process_now(4);
}

TEST_F(process_end_test, a_task_that_never_returns_holds_the_end_up_to_its_bound_then_it_ends_with_its_code)
{
    test::temp_folder folder;
    EXPECT_EXIT(end_with_a_task_that_never_returns(folder.path()), ::testing::ExitedWithCode(4),
                "the end did not finish within [0-9]+ s.*exit code 4");
}

// A second end, from another thread while the first's tasks run, waits for
// the first: its code is the process's.
void end_twice_at_once()
{
    const end_task racing([](int) {
        std::atomic<bool> asked{false};
        std::thread other([&asked] {
            asked = true;
            end_process_now(7);
        });
        other.detach();
        while (!asked)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        say("first end went on", 5);
    });
    end_process_now(5);
}

TEST_F(process_end_test, a_second_end_from_another_thread_waits_for_the_first)
{
    EXPECT_EXIT(end_twice_at_once(), ::testing::ExitedWithCode(5), "first end went on 5");
}

// A task that ends the process itself ends it at once, with its own code.
void end_from_a_task()
{
    const end_task later([](int) { say("an earlier task ran", 0); });
    const end_task ending([](int) { end_process_now(6); });
    end_process_now(5);
}

TEST_F(process_end_test, an_end_from_one_of_its_tasks_ends_at_once)
{
    EXPECT_EXIT(end_from_a_task(), ::testing::ExitedWithCode(6), "^$");
}

}  // namespace
}  // namespace kelo
