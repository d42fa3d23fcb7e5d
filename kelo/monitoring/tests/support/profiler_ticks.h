#pragma once

#include <cstdint>

namespace kelo::monitoring::test {

// Profiler clock ticks per millisecond.
inline constexpr std::int64_t ticks_per_ms = 1000000;

}  // namespace kelo::monitoring::test
