#pragma once

#include <cstddef>

// The heap a benchmark program uses: linking heap_count_impl.cpp replaces
// the global operator new and delete with ones that count every block's
// size, so a benchmark can tell what an operation keeps and needs at most.
namespace kelo::bench {

inline constexpr double mib = 1024.0 * 1024.0;

// Bytes in use now.
std::size_t heap_in_use();
// The most bytes in use since the last reset_heap_peak.
std::size_t heap_peak();
// The peak starts again from what is in use now.
void reset_heap_peak();

}  // namespace kelo::bench
