#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelo {

// Contract check: logs one ERROR report when the condition is false and hands
// the condition back, so a caller can test and leave in one statement.
// The program never stops on a failed check. The report is logged at once,
// also while a tally lives: it may explain what goes wrong next.
bool kelo_assert(bool condition, const char* expression, const char* file, std::uint32_t line,
                 const char* message);

// The same check for outside input being read (a layout text): while a tally
// lives on the thread a failure is counted there instead, since input can
// repeat one fault millions of times. Without a tally it is logged at once.
bool kelo_assert_tallied(bool condition, const char* expression, const char* file, std::uint32_t line,
                         const char* message);

// Failed tallied checks while a tally lives on the thread are reported when
// it ends, once per check (condition, place and message), with how often it
// failed when that was more than once. A tally inside another hands its
// checks on to the outer one, which reports them. Ending never throws, also
// while an exception unwinds: a report it cannot make is dropped.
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

    void report_failures() const;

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

// KELO_ASSERT_TALLIED(condition) or KELO_ASSERT_TALLIED(condition, message):
// kelo_assert_tallied with the same report.
#define KELO_ASSERT_TALLIED(condition, ...)                                                          \
    ::kelo::kelo_assert_tallied(static_cast<bool>(condition), #condition, KELO_DETAIL_STR(__FILE__), \
                                __LINE__, ::kelo::detail::assert_message(__VA_ARGS__))
