#pragma once

#include <atomic>
#include <cstddef>

// Heap bytes in use and their peak: a program linked with heap_counter_impl.cpp
// carries the size of every allocation in front of it. Benchmarks read the
// figures around the work they measure.
namespace kelo::bench {

extern std::atomic<std::size_t> live_bytes;
extern std::atomic<std::size_t> peak_bytes;

}  // namespace kelo::bench
