#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelo {

// Contract check: logs one ERROR report when the condition is false and hands
// the condition back, so a caller can test and leave in one statement.
// The program never stops on a failed check.
bool kelo_assert(bool condition, const char* expression, const char* file, std::uint32_t line,
                 const char* message);

// Failed checks while a tally lives on the thread are reported when it
// ends, once per check (condition, place and message), with how often it
// failed when that was more than once: input can repeat one fault millions
// of times. A tally inside another hands its checks on to the outer one,
// which reports them.
class assert_tally {
public:
    assert_tally();
    ~assert_tally();
    assert_tally(const assert_tally&) = delete;
    assert_tally& operator=(const assert_tally&) = delete;

    // Counts a failed check in the thread's innermost tally; false without one.
    static bool note(const char* expression, const char* file, std::uint32_t line, const char* message,
                     std::int64_t count = 1);

private:
    struct failure {
        std::string expression;
        std::string file;
        std::uint32_t line = 0;
        std::optional<std::string> message;
        std::int64_t count = 0;
    };

    assert_tally* outer_ = nullptr;
    std::vector<failure> failures_;
};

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
