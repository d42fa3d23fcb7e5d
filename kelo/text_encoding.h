#pragma once

#include <string>

namespace kelo::text_encoding {

// The program's text is 8-bit Windows-1252; the desktop (clipboard, text
// input) speaks UTF-8. The five bytes Windows-1252 leaves undefined map to
// the C1 controls of the same value, so every byte survives a round trip.
std::string windows_1252_to_utf8(const std::string& text);
// The Unicode code point of one Windows-1252 byte.
char32_t windows_1252_code_point(unsigned char byte);
// Characters outside Windows-1252 and malformed sequences become "?".
std::string utf8_to_windows_1252(const std::string& text);

}  // namespace kelo::text_encoding
