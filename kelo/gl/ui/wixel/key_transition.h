#pragma once

#include <cstdint>

// The transitions an item's key_event is told of (its key_state).
namespace kelo::wixel::key_transition {

inline constexpr std::int32_t first_press = 1;
inline constexpr std::int32_t repeat = 2;
inline constexpr std::int32_t release = 3;

}  // namespace kelo::wixel::key_transition
