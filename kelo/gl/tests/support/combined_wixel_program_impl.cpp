/*
 * Assembles the GLSL source of a fragment program that covers its colouring modes with branches in
 * one body. A prelude picked by texture kind goes in front, and the body leans on it for
 * samplerQOR, texQOR and KELO_USE_TEXTURE_2D. Inside the body, wixel_fp fetches a texel through
 * kernel_texel, colours it by mode and then applies the brightness factors.
 */
#include "kelo/gl/tests/support/combined_wixel_program.h"

#include "kelo/gl/cg/wixel_program.h"

namespace kelo::test {

namespace {

const char* const combined_body = R"glsl(
uniform samplerQOR texture;
uniform float colorize;
uniform float global_brightness;
uniform float color_brightness;
uniform float intensity;
uniform float ignore_global_brightness;
uniform float sdf_filter_size;
uniform float sdf_premultiplied;
uniform vec3 tex_kernel;

const int kernel_limit = 16;

vec2 texel_step()
{
#if KELO_USE_TEXTURE_2D
    return 1.0 / vec2(textureSize(texture, 0));
#else
    return vec2(1.0);
#endif
}

vec4 kernel_texel(vec2 coord)
{
    vec4 single = texQOR(texture, coord);
    if (tex_kernel.z <= 0.5)
        return single;
    bool maximum = tex_kernel.z > 1.5;
    vec2 step_size = texel_step();
    vec4 result = vec4(0.0);
    float weights = 0.0;
    bool found = false;
    for (int y = 0; y < kernel_limit && float(y) < tex_kernel.y; ++y) {
        for (int x = 0; x < kernel_limit && float(x) < tex_kernel.x; ++x) {
            vec4 sample_ = texQOR(texture, coord + vec2(float(x), float(y)) * step_size);
            if (maximum) {
                result = found ? max(result, sample_) : sample_;
                found = true;
            } else {
                float weight = clamp(tex_kernel.x - float(x), 0.0, 1.0) * clamp(tex_kernel.y - float(y), 0.0, 1.0);
                result += sample_ * weight;
                weights += weight;
            }
        }
    }
    if (maximum)
        return found ? result : single;
    return weights > 0.0 ? result / weights : single;
}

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
    float edge = distance_field_width();
    vec4 texel = kernel_texel(gl_TexCoord[0].st);
    vec4 color;
    if (colorize > 5.5) {
        float alpha = vertex.a * clamp((texel.a - (0.5 - edge)) / (2.0 * edge), 0.0, 1.0);
        color.rgb = sdf_premultiplied > 0.0 ? vertex.rgb * alpha : vertex.rgb;
        color.a = alpha;
    } else if (colorize > 4.5) {
        color = vec4(vertex.rgb, texel.a * vertex.a);
    } else if (colorize > 3.5) {
        color = vertex;
    } else if (colorize > 2.5) {
        color = vec4(vertex.rgb * color_brightness, vertex.a);
    } else if (colorize > 1.5) {
        color = texel * vertex;
        color.rgb *= color_brightness;
    } else if (colorize > 0.5) {
        float lightness = 0.333 * (texel.r + texel.g + texel.b);
        vec3 tinted = texel.rgb * vertex.rgb * color_brightness;
        color.rgb = mix(tinted, texel.rgb, clamp((lightness - 0.5) / 0.35, 0.0, 1.0));
        color.a = texel.a * vertex.a;
    } else {
        color = vec4(texel.rgb, texel.a * vertex.a);
    }
    if (ignore_global_brightness < 0.5)
        color.rgb *= global_brightness;
    color.rgb *= intensity;
    return color;
}
)glsl";

}  // namespace

std::string combined_wixel_program_source(bool rectangle_texture)
{
    // The std::string made from the prelude gives + something to append to, as the body is a bare
    // character pointer.
    return std::string(rectangle_texture ? gl::cg::wixel_prelude_rect : gl::cg::wixel_prelude_2d) + combined_body;
}

}  // namespace kelo::test
