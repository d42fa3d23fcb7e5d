#include "kelo/system/platform.h"

#include "kelo/system/posix/child_spawn.h"
#include "kelo/tests/support/broken_pipes.h"
#include "kelo/tests/support/frame_heap.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

using kelo::test::frame_block_bytes;
using kelo::test::ignores_broken_pipes;
using kelo::test::frame_blocks;
using kelo::test::use_and_free_a_frames_memory;

// Taken while the test program starts, after the process itself did.
const auto program_start = std::chrono::steady_clock::now();

TEST(platform_posix, the_process_age_counts_from_before_the_program_ran)
{
    // Read before the age: a pause between the two readings only makes the
    // age larger.
    const double since_start =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - program_start).count();
    const double age = kelo::platform::get_process_age_ms();
    // The age has the resolution of a clock tick (10 ms).
    EXPECT_GE(age, since_start - 20.0);
    EXPECT_LT(age, since_start + 60'000.0);
}

// Pages this thread has faulted in so far.
long faulted_pages()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

TEST(platform_posix, memory_a_frame_freed_serves_the_next_frame_without_faulting_it_in_again)
{
#if defined(KELO_SANITIZE)
    GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
    kelo::test::use_fresh_heap_limits();
    kelo::platform::keep_freed_memory_for_reuse();

    use_and_free_a_frames_memory();
    const long before = faulted_pages();
    const void* heap_end_in_use = use_and_free_a_frames_memory();
    const long faults = faulted_pages() - before;

    EXPECT_EQ(sbrk(0), heap_end_in_use) << "the heap's top went back to the system at the frame's end";
    const long frame_pages = static_cast<long>(frame_blocks * frame_block_bytes / 4096);
    EXPECT_LT(faults, frame_pages / 10) << "of the " << frame_pages << " pages a frame writes";
}

// cat's own status, started as the program starts its children.
std::string status_of_a_child()
{
    int ends[2];
    if (::pipe(ends) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    char program[] = "cat";
    char file[] = "/proc/self/status";
    char* argv[] = {program, file, nullptr};
    const kelo::platform::child_spawn_attributes attributes;
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, program, &actions, attributes.get(), argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while (error == 0 && (n = ::read(ends[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    if (error == 0)
        ::waitpid(pid, nullptr, 0);
    return text;
}

void break_a_pipe_then_start_a_child()
{
    kelo::platform::ignore_broken_pipes();
    int ends[2];
    if (::pipe(ends) != 0)
        std::_Exit(2);
    ::close(ends[0]);
    const bool failed = ::write(ends[1], "x", 1) == -1 && errno == EPIPE;
    std::fprintf(stderr, "write failed: %s, child ignores: %s\n", failed ? "yes" : "no",
                 ignores_broken_pipes(status_of_a_child()).c_str());
    std::_Exit(0);
}

// A write to a pipe whose reader is gone (the display's connection, once the
// display is lost) fails instead of ending the process; a program it starts
// begins with the default all the same.
TEST(platform_posix, a_broken_pipe_fails_the_write_and_a_child_starts_with_the_default)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(break_a_pipe_then_start_a_child(), ::testing::ExitedWithCode(0),
                "write failed: yes, child ignores: no");
}

}  // namespace
