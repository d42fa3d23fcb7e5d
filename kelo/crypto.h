#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelo::crypto {

// Outcome of a decoder: code 0 and no message on success, else the
// library's error code and text.
struct result {
    std::int64_t code = 0;
    std::string message;
};

// Decodes base64 text (standard or URL-safe alphabet, padding optional) into
// output. Bytes that are not base64 end the decoding; what was decoded up to
// there is kept. An empty input leaves output untouched. Unless newlines are
// allowed, the text must be one line.
result decode_base64(const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output, bool allow_newlines);

// decode_base64 with newlines allowed; errors are dropped.
std::string from_base64(const std::string& text);

// Prepares base64 text for the decoder, in place: the URL-safe "-" and "_"
// become "+" and "/", and missing "=" padding is added before any trailing
// white space.
void normalize_base64(std::vector<std::uint8_t>& text);

}  // namespace kelo::crypto
