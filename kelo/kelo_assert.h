#pragma once

#include <cstdint>

namespace kelo {

// Contract check: logs one ERROR report when the condition is false and hands
// the condition back, so a caller can test and leave in one statement.
// The program never stops on a failed check.
bool kelo_assert(bool condition, const char* expression, const char* file, std::uint32_t line,
                 const char* message);

namespace detail {
constexpr const char* assert_message() { return nullptr; }
constexpr const char* assert_message(const char* message) { return message; }
}  // namespace detail

}  // namespace kelo

#define KELO_DETAIL_STR2(x) #x
#define KELO_DETAIL_STR(x) KELO_DETAIL_STR2(x)

// KELO_ASSERT(condition) or KELO_ASSERT(condition, message): an expression of type bool.
// The report shows the condition as written and the file as the stringised path.
#define KELO_ASSERT(condition, ...)                                                                 \
    ::kelo::kelo_assert(static_cast<bool>(condition), #condition, KELO_DETAIL_STR(__FILE__), __LINE__, \
                        ::kelo::detail::assert_message(__VA_ARGS__))
