/*
 * Assembles GLSL source for one variant of the toolkit's fragment program and maps float
 * parameters to variant numbers. A source is a sampler prelude, two defines holding the mode and
 * the kernel reading, and one shared body whose preprocessor branches keep only that mode's code.
 * colorize_mode_of and kernel_reading_of turn raw uniform values into those two numbers, and
 * mode_reads_texture tells when the second one makes no difference. The numbers in the body's #if
 * lines must agree with the constants in the header, since nothing else ties them together.
 */
#include "kelo/gl/cg/wixel_program.h"

namespace kelo::gl::cg {

// KELO_USE_TEXTURE_2D also picks the body's coordinate arithmetic: here a texel step is one over
// the texture size, because coordinates run from 0 to 1.
const char* const wixel_prelude_2d =
    "\n#define KELO_USE_TEXTURE_2D  1\n#define samplerQOR           sampler2D\n#define texQOR               texture2D\n";
// With texel coordinates a kernel step is simply 1, and the distance field divides its slope by
// the texture width to get back to the normalised scale the 2D variant has.
const char* const wixel_prelude_rect =
    "\n#define KELO_USE_TEXTURE_2D  0\n#define samplerQOR           sampler2DRect\n#define texQOR               "
    "texture2DRect\n";

const char* const wixel_program_body = R"glsl(
uniform samplerQOR texture;
uniform float colorize;
uniform float global_brightness;
uniform float color_brightness;
uniform float intensity;
uniform float ignore_global_brightness;
uniform float sdf_filter_size;
uniform float sdf_premultiplied;
uniform vec3 tex_kernel;

// Kernels reach at most this many texels along each axis.
const int kernel_limit = 16;

// One texel in the sampler's coordinates, so kernels step whole texels in
// both variants.
vec2 texel_step()
{
#if KELO_USE_TEXTURE_2D
    return 1.0 / vec2(textureSize(texture, 0));
#else
    return vec2(1.0);
#endif
}

// The texel at the coordinate, or the per-channel maximum or weighted
// average of the texels from it over tex_kernel.x by tex_kernel.y. A kernel
// that covers no texel reads the single texel.
vec4 kernel_texel(vec2 coord)
{
    vec4 single = texQOR(texture, coord);
#if WIXEL_KERNEL == 0
    return single;
#else
    vec2 step_size = texel_step();
    vec4 result = vec4(0.0);
    float weights = 0.0;
    bool found = false;
    for (int y = 0; y < kernel_limit && float(y) < tex_kernel.y; ++y) {
        for (int x = 0; x < kernel_limit && float(x) < tex_kernel.x; ++x) {
            vec4 sample_ = texQOR(texture, coord + vec2(float(x), float(y)) * step_size);
#if WIXEL_KERNEL == 2
            result = found ? max(result, sample_) : sample_;
            found = true;
#else
            float weight = clamp(tex_kernel.x - float(x), 0.0, 1.0) * clamp(tex_kernel.y - float(y), 0.0, 1.0);
            result += sample_ * weight;
            weights += weight;
#endif
        }
    }
#if WIXEL_KERNEL == 2
    return found ? result : single;
#else
    return weights > 0.0 ? result / weights : single;
#endif
#endif
}

// Half the width of the distance field's soft edge, in field units. Never
// zero: a coordinate without slope or a filter size of 0 makes the edge a
// step instead of a division by zero.
float distance_field_width()
{
    float width = fwidth(gl_TexCoord[0].s) * sdf_filter_size;
#if !KELO_USE_TEXTURE_2D
    width /= float(textureSize(texture).x);
#endif
    return max(width, 1.0e-6);
}

vec4 wixel_fp()
{
    vec4 vertex = gl_Color;
    vec4 color;
#if WIXEL_MODE == 6
    // Derivatives are only defined outside non-uniform branches.
    float edge = distance_field_width();
    vec4 texel = kernel_texel(gl_TexCoord[0].st);
    float alpha = vertex.a * clamp((texel.a - (0.5 - edge)) / (2.0 * edge), 0.0, 1.0);
    color.rgb = sdf_premultiplied > 0.0 ? vertex.rgb * alpha : vertex.rgb;
    color.a = alpha;
#elif WIXEL_MODE == 5
    vec4 texel = kernel_texel(gl_TexCoord[0].st);
    color = vec4(vertex.rgb, texel.a * vertex.a);
#elif WIXEL_MODE == 4
    color = vertex;
#elif WIXEL_MODE == 3
    color = vec4(vertex.rgb * color_brightness, vertex.a);
#elif WIXEL_MODE == 2
    vec4 texel = kernel_texel(gl_TexCoord[0].st);
    color = texel * vertex;
    color.rgb *= color_brightness;
#elif WIXEL_MODE == 1
    // Light texels (icons' highlights) keep their colour, dark ones take the tint.
    vec4 texel = kernel_texel(gl_TexCoord[0].st);
    float lightness = 0.333 * (texel.r + texel.g + texel.b);
    vec3 tinted = texel.rgb * vertex.rgb * color_brightness;
    color.rgb = mix(tinted, texel.rgb, clamp((lightness - 0.5) / 0.35, 0.0, 1.0));
    color.a = texel.a * vertex.a;
#else
    vec4 texel = kernel_texel(gl_TexCoord[0].st);
    color = vec4(texel.rgb, texel.a * vertex.a);
#endif
    if (ignore_global_brightness < 0.5)
        color.rgb *= global_brightness;
    color.rgb *= intensity;
    return color;
}
)glsl";

// The defines must come before the body, whose #if lines test them. Both preludes end in a
// newline, so the first define starts a line of its own.
std::string wixel_program_source(bool rectangle_texture, int mode, int kernel)
{
    // Gives modes 3 and 4 the same text for every kernel, in step with
    // wixel_program_set::variant_index, which folds them into one slot.
    if (!mode_reads_texture(mode))
        kernel = kernel_reading::single;
    return std::string(rectangle_texture ? wixel_prelude_rect : wixel_prelude_2d) +
           "#define WIXEL_MODE " + std::to_string(mode) + "\n#define WIXEL_KERNEL " + std::to_string(kernel) + "\n" +
           wixel_program_body;
}

// Tests run from the highest threshold down and the first one passed wins, so 2.4 gives modulate,
// and so does exactly 2.5 because the comparison is strict. There is no upper bound: 9 still gives
// distance_field. Any float therefore yields a number below colorize_mode::count, which the
// variant index relies on.
int colorize_mode_of(float colorize)
{
    if (colorize > 5.5f)
        return colorize_mode::distance_field;
    if (colorize > 4.5f)
        return colorize_mode::vertex_texture_alpha;
    if (colorize > 3.5f)
        return colorize_mode::vertex;
    if (colorize > 2.5f)
        return colorize_mode::vertex_brightness;
    if (colorize > 1.5f)
        return colorize_mode::modulate;
    if (colorize > 0.5f)
        return colorize_mode::tint_keep_light;
    return colorize_mode::texture;
}

int kernel_reading_of(float kind)
{
    // NaN fails this test and the next one, so it ends up as average, unlike a NaN colorize, which
    // falls back to mode 0.
    if (kind <= 0.5f)
        return kernel_reading::single;
    return kind > 1.5f ? kernel_reading::maximum : kernel_reading::average;
}

// Must name exactly the modes whose branch in the body never calls kernel_texel; a mode wrongly
// listed here would lose its kernel variants.
bool mode_reads_texture(int mode)
{
    return mode != colorize_mode::vertex_brightness && mode != colorize_mode::vertex;
}

}  // namespace kelo::gl::cg
