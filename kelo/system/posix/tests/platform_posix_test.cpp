#include "kelo/system/platform.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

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

// What the GL driver does with a frame's memory: blocks of 64 KiB, some
// megabytes of them, written, then all freed at the frame's end.
constexpr std::size_t frame_block_bytes = 64 * 1024;
constexpr std::size_t frame_blocks = 160;

// The heap's end while the frame's memory was in use.
const void* use_and_free_a_frames_memory()
{
    std::vector<void*> blocks(frame_blocks);
    for (void*& block : blocks) {
        block = std::malloc(frame_block_bytes);
        std::memset(block, 1, frame_block_bytes);
        // Kept from the optimiser: the writes are the point.
        asm volatile("" : : "r"(block) : "memory");
    }
    const void* heap_end = sbrk(0);
    for (void* block : blocks)
        std::free(block);
    return heap_end;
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
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
    // The limits a fresh process starts with, before any block freed raised them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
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
