#pragma once

#include <cstdint>

namespace kelo::gl {

// Bits per texel of a GL internal format, as the texture pool counts them.
// A format the table does not know fails a contract check and counts 128.
std::uint32_t get_bits_per_texel(std::uint32_t internal_format);

// Bytes the pool counts for a texture: whole bytes per texel times depth,
// height and width.
std::uint64_t get_texture_bytes(std::uint32_t internal_format, std::int32_t width, std::int32_t height,
                                std::int32_t depth);

}  // namespace kelo::gl
