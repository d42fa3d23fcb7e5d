/*
 * Tells how much memory a texture counts for, from its internal format and size. A fixed table
 * gives the bits per texel, and the byte count builds on that lookup, so a format missing from the
 * table still gets a size, the largest in use.
 */
#include "kelo/gl/texel_size.h"

#include "kelo/gl/gl.h"
#include "kelo/kelo_assert.h"

#include <algorithm>
#include <iterator>

namespace kelo::gl {

namespace {

// One table row. The search takes the first match, so a second row for the same format would have
// no effect.
struct format_bits {
    std::uint32_t format;
    std::uint32_t bits;
};

// Standard sizes, except the legacy luminance formats, GL_DEPTH_COMPONENT and
// GL_DEPTH_STENCIL, which the pool has always counted generously.
constexpr format_bits formats[] = {
    {1, 8},
    {2, 16},
    {3, 24},
    {4, 32},
    {GL_ALPHA, 8},
    {GL_ALPHA8, 8},
    {GL_LUMINANCE, 24},
    {GL_LUMINANCE_ALPHA, 32},
    {GL_LUMINANCE8, 8},
    {GL_LUMINANCE8_ALPHA8, 16},
    {GL_INTENSITY8, 8},
    {GL_RED, 8},
    {GL_RG, 16},
    {GL_RGB, 24},
    {GL_RGBA, 32},
    {GL_R3_G3_B2, 8},
    {GL_RGB4, 12},
    {GL_RGB5, 15},
    {GL_RGB565, 16},
    {GL_RGB8, 24},
    {GL_RGB10, 30},
    {GL_RGB12, 36},
    {GL_RGB16, 48},
    {GL_RGBA2, 8},
    {GL_RGBA4, 16},
    {GL_RGB5_A1, 16},
    {GL_RGBA8, 32},
    {GL_RGB10_A2, 32},
    {GL_RGBA12, 48},
    {GL_RGBA16, 64},
    {GL_SRGB8, 24},
    {GL_SRGB8_ALPHA8, 32},
    {GL_R8, 8},
    {GL_R16, 16},
    {GL_RG8, 16},
    {GL_RG16, 32},
    {GL_R16F, 16},
    {GL_R32F, 32},
    {GL_RG16F, 32},
    {GL_RG32F, 64},
    {GL_RGB16F, 48},
    {GL_RGB32F, 96},
    {GL_RGBA16F, 64},
    {GL_RGBA32F, 128},
    {GL_R11F_G11F_B10F, 32},
    {GL_RGB9_E5, 32},
    {GL_R8_SNORM, 8},
    {GL_RG8_SNORM, 16},
    {GL_RGB8_SNORM, 24},
    {GL_RGBA8_SNORM, 32},
    {GL_R16_SNORM, 16},
    {GL_RG16_SNORM, 32},
    {GL_RGB16_SNORM, 48},
    {GL_RGBA16_SNORM, 64},
    {GL_R8I, 8},
    {GL_R8UI, 8},
    {GL_R16I, 16},
    {GL_R16UI, 16},
    {GL_R32I, 32},
    {GL_R32UI, 32},
    {GL_RG8I, 16},
    {GL_RG8UI, 16},
    {GL_RG16I, 32},
    {GL_RG16UI, 32},
    {GL_RG32I, 64},
    {GL_RG32UI, 64},
    {GL_RGB8I, 24},
    {GL_RGB8UI, 24},
    {GL_RGB16I, 48},
    {GL_RGB16UI, 48},
    {GL_RGB32I, 96},
    {GL_RGB32UI, 96},
    {GL_RGBA8I, 32},
    {GL_RGBA8UI, 32},
    {GL_RGBA16I, 64},
    {GL_RGBA16UI, 64},
    {GL_RGBA32I, 128},
    {GL_RGBA32UI, 128},
    {GL_RGB10_A2UI, 32},
    {GL_DEPTH_COMPONENT, 32},
    {GL_DEPTH_COMPONENT16, 16},
    {GL_DEPTH_COMPONENT24, 24},
    {GL_DEPTH_COMPONENT32, 32},
    {GL_DEPTH_COMPONENT32F, 32},
    {GL_DEPTH_STENCIL, 64},
    {GL_DEPTH24_STENCIL8, 32},
    {GL_DEPTH32F_STENCIL8, 64},
    {GL_STENCIL_INDEX8, 8},
};

}  // namespace

std::uint32_t get_bits_per_texel(std::uint32_t internal_format)
{
    const auto* found = std::find_if(std::begin(formats), std::end(formats), [internal_format](const format_bits& f) {
        return f.format == internal_format;
    });
    // The check yields its condition, so the function reports and carries on; past this point
    // found is a real row and may be dereferenced.
    if (!KELO_ASSERT(found != std::end(formats), "Unknown internal format: counted as 128 bits per texel."))
        return 128;
    return found->bits;
}

std::uint64_t get_texture_bytes(std::uint32_t internal_format, std::int32_t width, std::int32_t height,
                                std::int32_t depth)
{
    // The division drops spare bits: GL_RGB5 with 15 bits counts 1 byte and GL_RGB12 with 36
    // counts 4. No row is below 8 bits, so this is never 0.
    const std::uint64_t bytes_per_texel = get_bits_per_texel(internal_format) / 8;
    // A negative size becomes 0 here; cast directly to unsigned it would turn into an enormous
    // count.
    const auto positive = [](std::int32_t value) { return static_cast<std::uint64_t>(std::max(value, 0)); };
    // The factors are 64 bits wide, as 16384 x 16384 texels of 16 bytes already make 2^32. Any
    // size of 0 makes the result 0, so a flat texture needs depth 1 to count: 256 x 256 in
    // GL_RGBA8 is then 262144 bytes.
    return bytes_per_texel * positive(depth) * positive(height) * positive(width);
}

}  // namespace kelo::gl
