#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::text_encoding {

// The program's text is 8-bit Windows-1252; the desktop (clipboard, text
// input) speaks UTF-8. The five bytes Windows-1252 leaves undefined map to
// the C1 controls of the same value, so every byte survives a round trip.
std::string windows_1252_to_utf8(const std::string& text);
// The Unicode code point of one Windows-1252 byte.
char32_t windows_1252_code_point(unsigned char byte);
// Characters outside Windows-1252 and malformed sequences become "?".
std::string utf8_to_windows_1252(const std::string& text);
// The Windows-1252 byte of a character; false when Windows-1252 has none.
bool windows_1252_byte(char32_t code_point, unsigned char& byte);

// Names that come from outside (hosts, threads, profilers, files) are often
// UTF-8, while typed text is Windows-1252: a text whose bytes are valid
// UTF-8 is read as UTF-8, any other byte by byte as Windows-1252. Plain
// ASCII reads the same either way, and Windows-1252 text with accented
// letters is almost never valid UTF-8.
bool is_valid_utf8(const std::string& text);
// The length of the well-formed UTF-8 sequence that begins at `at` (1 for
// a byte below 0x80), 0 when the bytes there are none.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);
// The same, and the character the sequence encodes.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at, char32_t& code);
// How much of a text fits in `limit` bytes without splitting a well-formed
// UTF-8 sequence: a cut through one falls back to where it begins. Bytes
// that are not UTF-8 are cut where the limit falls.
std::size_t utf8_cut_length(std::string_view text, std::size_t limit);
// How much of a text's end fits in `limit` bytes without splitting a
// well-formed UTF-8 sequence: a cut through one moves on to where the next
// begins. Bytes that are not UTF-8 are cut where the limit falls.
std::size_t utf8_tail_length(std::string_view text, std::size_t limit);
// The characters of a text read so.
std::u32string characters(const std::string& text);
// Where each character of the text read so begins, as byte offsets, and
// the text's length at the end: one more entry than characters().
std::vector<std::size_t> character_offsets(const std::string& text);
// The text without its last character read so (a whole UTF-8 sequence).
void remove_last_character(std::string& text);

}  // namespace kelo::text_encoding
