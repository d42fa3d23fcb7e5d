#pragma once

#include <string>

namespace kelo::gl::cg {

// The toolkit's one fragment program, built twice: once for 2D textures
// (normalised coordinates) and once for rectangle textures (texels).
inline constexpr const char* wixel_entry_point = "wixel_fp";

// Put before the body to choose the sampler.
extern const char* const wixel_prelude_2d;
extern const char* const wixel_prelude_rect;
// The shared body with the entry function wixel_fp.
extern const char* const wixel_program_body;

// The prelude of the variant followed by the body.
std::string wixel_program_source(bool rectangle_texture);

// Parameter ids of the program: its uniforms in declaration order.
namespace wixel_parameter {
inline constexpr int texture = 0;
inline constexpr int colorize = 1;
inline constexpr int global_brightness = 2;
inline constexpr int color_brightness = 3;
inline constexpr int intensity = 4;
inline constexpr int ignore_global_brightness = 5;
inline constexpr int sdf_filter_size = 6;
inline constexpr int sdf_premultiplied = 7;
inline constexpr int tex_kernel = 8;
}  // namespace wixel_parameter

// Values of `colorize`; the program compares with the halves between them.
namespace colorize_mode {
inline constexpr int texture = 0;               // the texel, alpha times the vertex alpha
inline constexpr int tint_keep_light = 1;       // tint dark texels, keep light ones
inline constexpr int modulate = 2;              // texel times vertex colour, times colour brightness
inline constexpr int vertex_brightness = 3;     // vertex colour times colour brightness, no texture
inline constexpr int vertex = 4;                // the vertex colour
inline constexpr int vertex_texture_alpha = 5;  // vertex colour with the texel's alpha
inline constexpr int distance_field = 6;        // signed-distance-field text
}  // namespace colorize_mode

// `tex_kernel.z`: how a kernel of tex_kernel.x by tex_kernel.y texels is read.
namespace kernel_mode {
inline constexpr float single = 0.0f;
inline constexpr float average = 1.0f;
inline constexpr float maximum = 2.0f;
}  // namespace kernel_mode

}  // namespace kelo::gl::cg
