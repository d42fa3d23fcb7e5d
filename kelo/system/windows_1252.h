#pragma once

#include <string>
#include <string_view>

namespace kelo {

// UTF-8 text as the program's 8-bit text (Windows-1252). Characters that
// code page has no byte for, and malformed sequences, are dropped.
std::string utf8_to_windows_1252(std::string_view utf8);

}  // namespace kelo
