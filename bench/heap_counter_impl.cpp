/*
 * Keeps the two shared totals current from the global new and delete. The pointer handed out lies
 * past the stored size, so a block from counted_allocate must go back through counted_free, not
 * straight to free.
 */
#include "heap_counter.h"

#include <cstdlib>
#include <new>

namespace kelo::bench {

// Constant-initialised, so allocations made by static constructors before main are counted too.
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

}  // namespace kelo::bench

namespace {

constexpr std::size_t size_slot = alignof(std::max_align_t);

void* counted_allocate(std::size_t size)
{
    using kelo::bench::live_bytes;
    using kelo::bench::peak_bytes;
    // With a 16-byte slot, a request for 100 bytes takes 116 from malloc and adds 100 to
    // live_bytes.
    auto* block = static_cast<unsigned char*>(std::malloc(size + size_slot));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t now = live_bytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = peak_bytes.load(std::memory_order_relaxed);
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return block + size_slot;
}

void counted_free(void* pointer)
{
    // Deleting null is allowed and must do nothing: there is no size in front of it to read.
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - size_slot;
    kelo::bench::live_bytes.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    return counted_allocate(size);
}
void* operator new[](std::size_t size)
{
    return counted_allocate(size);
}
void operator delete(void* pointer) noexcept
{
    counted_free(pointer);
}
void operator delete[](void* pointer) noexcept
{
    counted_free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    counted_free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    counted_free(pointer);
}
