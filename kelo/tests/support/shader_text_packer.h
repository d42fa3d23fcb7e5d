#pragma once

#include <string>

namespace kelo::test {

// Packs source the way stored program texts are packed (deflate, XOR with
// shader_text_xor_byte, base64), so tests need no packed fixtures.
std::string pack_shader_text(const std::string& source);

}  // namespace kelo::test
