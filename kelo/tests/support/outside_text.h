#pragma once

#include <cstddef>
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

}  // namespace kelo::test
