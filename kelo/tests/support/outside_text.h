#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kelo::test {

// Texts from outside that would spoil a line of the log taken as they came:
// bytes that are no UTF-8, control characters, characters that end a line
// for a reader of UTF-8, and length. None holds "/" or a NUL byte, so each
// may also name a file.
struct hostile_text {
    const char* what;
    std::string text;
};
const std::vector<hostile_text>& hostile_texts();

// A JSON string that reads back as the text: its control bytes escaped,
// every other byte as it is (a text that is no UTF-8 stays so).
std::string json_string(const std::string& text);

// Why a logged text is not what the log may hold: its own lines of valid
// UTF-8 (`line_breaks` line feeds, those of the report itself), no other
// control character, no line or paragraph separator, at most `bound` bytes.
// Empty when it is.
std::string log_text_fault(const std::string& text, std::size_t line_breaks, std::size_t bound);

// Expects each text the log took to hold no fault of log_text_fault; a
// failure names `what` and shows the start of the text.
void expect_clean_log_texts(std::span<const std::string> texts, const std::string& what, std::size_t line_breaks,
                            std::size_t bound);

// Runs the step once for each hostile text, the text given, and expects the
// log to take one text from it, clean as expect_clean_log_texts says.
void expect_one_clean_log_text_for_each(const std::function<void(const std::string& hostile)>& step,
                                        std::size_t line_breaks, std::size_t bound);

// A bound on the bytes of a text quoted at `limit`: each byte may become four
// ("\xHH"), and the "..." of a cut is counted at four a byte as well.
constexpr std::size_t quoted_at_most(std::size_t limit)
{
    return 4 * (limit + 3);
}

}  // namespace kelo::test
