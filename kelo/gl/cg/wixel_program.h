#pragma once

#include <string>

namespace kelo::gl::cg {

// The toolkit's fragment programs: one per colouring mode, per texture kind
// (2D textures take normalised coordinates, rectangle textures texels) and
// per kernel reading, so a fragment runs only its own mode's work. They all
// declare the same uniforms, so a parameter id means the same in each.
inline constexpr const char* wixel_entry_point = "wixel_fp";

// Put before the body to choose the sampler.
extern const char* const wixel_prelude_2d;
extern const char* const wixel_prelude_rect;
// The shared body with the entry function wixel_fp; WIXEL_MODE and
// WIXEL_KERNEL choose what it computes.
extern const char* const wixel_program_body;

// The source of the program for a colorize mode and a kernel reading
// (kernel_reading below). Modes that read no texture ignore the kernel.
std::string wixel_program_source(bool rectangle_texture, int mode, int kernel);

// Parameter ids of the programs: their uniforms in declaration order.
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
inline constexpr int count = 9;
}  // namespace wixel_parameter

// Values of `colorize`; a value selects the mode below the half above it.
namespace colorize_mode {
inline constexpr int texture = 0;               // the texel, alpha times the vertex alpha
inline constexpr int tint_keep_light = 1;       // tint dark texels, keep light ones
inline constexpr int modulate = 2;              // texel times vertex colour, times colour brightness
inline constexpr int vertex_brightness = 3;     // vertex colour times colour brightness, no texture
inline constexpr int vertex = 4;                // the vertex colour
inline constexpr int vertex_texture_alpha = 5;  // vertex colour with the texel's alpha
inline constexpr int distance_field = 6;        // signed-distance-field text
inline constexpr int count = 7;
}  // namespace colorize_mode

// `tex_kernel.z`: how a kernel of tex_kernel.x by tex_kernel.y texels is read.
namespace kernel_mode {
inline constexpr float single = 0.0f;
inline constexpr float average = 1.0f;
inline constexpr float maximum = 2.0f;
}  // namespace kernel_mode

// The program variant a kernel mode value selects.
namespace kernel_reading {
inline constexpr int single = 0;
inline constexpr int average = 1;
inline constexpr int maximum = 2;
inline constexpr int count = 3;
}  // namespace kernel_reading

// The mode a colorize value selects: the one below the half above it, as
// the programs have always compared; anything below 0.5 (or NaN) is texture.
int colorize_mode_of(float colorize);
// The kernel reading a tex_kernel.z value selects.
int kernel_reading_of(float kind);
// Whether a mode reads the texture, so its program depends on the kernel.
bool mode_reads_texture(int mode);

}  // namespace kelo::gl::cg
