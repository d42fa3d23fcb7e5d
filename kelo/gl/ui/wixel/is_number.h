#pragma once

#include <string>

namespace kelo::wixel {

// Digits with at most one decimal separator ("," or ".") and an optional
// leading "-"; the empty text counts as a number, "+" never does.
bool is_number(const std::string& text);

}  // namespace kelo::wixel
