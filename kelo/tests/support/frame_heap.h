#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelo::test {

// What the GL driver does with a frame's memory: blocks of 64 KiB, some
// megabytes of them, written, then all freed at the frame's end.
inline constexpr std::size_t frame_block_bytes = 64 * 1024;
inline constexpr std::size_t frame_blocks = 160;

// The heap's end while the frame's memory was in use.
inline const void* use_and_free_a_frames_memory()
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

// The C library's limits as a fresh process starts with them, before any
// block freed raised them: the heap's top goes back to the system once
// 128 KiB lie free there.
inline void use_fresh_heap_limits()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

}  // namespace kelo::test
