/*
 * Plain new goes through counted_allocate, which stores the requested size, adds it to the total
 * in use and raises the peak when that is passed. The matching delete reads the size back,
 * subtracts it and frees the block. The size slot and malloc's own overhead are not counted.
 */
#include "heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};
// Every block carries its size in front of it.
constexpr std::size_t size_slot = alignof(std::max_align_t);

void* counted_allocate(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + size_slot));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t now = live_bytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = peak_bytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a value at
    // least as high.
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return block + size_slot;
}

void counted_free(void* pointer)
{
    if (!pointer)
        return;
    // Steps back to the pointer malloc returned, the only one free accepts.
    auto* block = static_cast<unsigned char*>(pointer) - size_slot;
    live_bytes.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

namespace kelo::bench {

std::size_t heap_in_use()
{
    return live_bytes.load();
}

std::size_t heap_peak()
{
    return peak_bytes.load();
}

void reset_heap_peak()
{
    peak_bytes.store(live_bytes.load());
}

}  // namespace kelo::bench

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
// The size passed in is ignored; the stored one is subtracted.
void operator delete(void* pointer, std::size_t) noexcept
{
    counted_free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    counted_free(pointer);
}
