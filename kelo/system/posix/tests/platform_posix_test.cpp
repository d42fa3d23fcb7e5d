#include "kelo/system/platform.h"

#include "kelo/tests/support/frame_heap.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

namespace {

using kelo::test::frame_block_bytes;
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

}  // namespace
