#pragma once

#include <cstdint>
#include <string>

namespace kelo {

// Every byte of a packed piece is XORed with this value after base64
// decoding. It hides the source from a casual look, nothing more.
inline constexpr std::uint8_t shader_text_xor_byte = 0x5A;

// Turns packed program text back into source: base64 pieces joined by "*",
// each XORed with shader_text_xor_byte and then a complete zlib stream; the
// inflated pieces are concatenated and every carriage return becomes a line
// feed. Reports nothing: bad input gives less text, possibly none.
std::string decode_shader_text(const std::string& text);

}  // namespace kelo
