/*
 * Draws the same quad with a wixel_program_set and with one combined fragment program, and
 * requires the bytes read back to be identical, for 2D and rectangle textures. The fixture builds
 * both programs and a shared texture; apply() sends one settings value to either program and
 * draw() renders with whichever is enabled. Only one of them may be enabled during a draw, so the
 * tests disable the set before draw_combined() binds the other. Further tests cover values set
 * while another mode is bound, and which programs get built.
 */
#include "kelo/gl/cg/fragment_program.h"
#include "kelo/gl/cg/wixel_program_set.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/combined_wixel_program.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tests/support/pixel_target.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kelo::gl::cg::fragment_program;
using kelo::gl::cg::wixel_program_set;
namespace parameter = kelo::gl::cg::wixel_parameter;
namespace mode = kelo::gl::cg::colorize_mode;
namespace kernel_mode = kelo::gl::cg::kernel_mode;

// With 16 x 12 texels the quad covers 1.15 texture widths in 40 pixels, about 0.46 texel a pixel,
// so neighbouring pixels often share a texel and edges between texels are drawn too.
constexpr int target_width = 40;
constexpr int target_height = 24;
constexpr int texture_width = 16;
constexpr int texture_height = 12;

// Gradients in every channel, alpha included, with a ripple so neighbouring
// texels differ and kernels average or pick distinct values; alpha crosses
// the distance field's edge at 0.5 several times.
std::vector<std::uint8_t> gradient_texels()
{
    std::vector<std::uint8_t> texels;
    for (int y = 0; y < texture_height; ++y)
        for (int x = 0; x < texture_width; ++x) {
            // The terms are sized to stay in a byte: this one peaks at 15 * 16 + 10 = 250, and the
            // next falls no lower than 255 - 220 - 9 = 26.
            texels.push_back(static_cast<std::uint8_t>(x * 16 + (y % 3) * 5));
            texels.push_back(static_cast<std::uint8_t>(255 - y * 20 - (x % 2) * 9));
            texels.push_back(static_cast<std::uint8_t>((x * 37 + y * 53) % 256));
            // Alpha runs from 60 to 202. The step from (x + y) % 5 == 1 (95 to 97) to 2 (130 to
            // 132) passes 127.5, which is the 0.5 edge.
            texels.push_back(static_cast<std::uint8_t>(60 + ((x + y) % 5) * 35 + (x % 3)));
        }
    return texels;
}

// The three brightness factors differ from 1 and from each other, so a program that leaves one out
// or swaps two can be told apart by its pixels.
struct settings {
    float colorize = 0;
    std::array<float, 3> kernel{0, 0, kernel_mode::single};
    bool ignore_global_brightness = false;
    float sdf_filter_size = 0;
    bool sdf_premultiplied = false;
    float global_brightness = 1.3f;
    float color_brightness = 0.8f;
    float intensity = 0.9f;
    std::array<float, 4> vertex{0.9f, 0.55f, 0.3f, 0.85f};
};

std::string describe_settings(bool rectangle, const settings& p)
{
    std::ostringstream out;
    out << (rectangle ? "rectangle" : "2D") << ", colorize " << p.colorize << ", kernel " << p.kernel[0] << " x "
        << p.kernel[1] << " kind " << p.kernel[2] << ", ignore global brightness " << p.ignore_global_brightness
        << ", filter " << p.sdf_filter_size << ", premultiplied " << p.sdf_premultiplied;
    return out.str();
}

// Every colorize mode (and values between them) with every kernel reading
// at whole and fractional sizes, with the global brightness used or not;
// the distance field also with and without premultiplying, at several
// filter sizes.
std::vector<settings> all_settings()
{
    // Values below 0, above 6 and between whole numbers are here because the mode is chosen from a
    // float: the set has to pick the same mode as the combined program for them too.
    const float colorizes[] = {-1.0f, 0, 0.4f, 1, 2, 2.5f, 3, 4, 5, 6, 7.5f};
    const std::array<float, 3> kernels[] = {
        {0, 0, kernel_mode::single},    {3, 3, kernel_mode::single},  {2, 2, kernel_mode::average},
        {1.5f, 2.5f, 1.2f},             {3, 1, kernel_mode::average}, {0, 2, kernel_mode::average},
        {2, 2, kernel_mode::maximum},   {2.5f, 1.5f, 1.6f},           {4, 3, 3.0f},
    };
    // Nine colorize values give 9 * 9 * 2 = 162 settings and the two above 5.5 give 2 * 9 * 2 * 6
    // = 216, so the list holds 378.
    std::vector<settings> all;
    for (const float colorize : colorizes)
        for (const auto& kernel : kernels)
            for (const bool ignore : {false, true}) {
                settings p;
                p.colorize = colorize;
                p.kernel = kernel;
                p.ignore_global_brightness = ignore;
                // The filter size and premultiplying are varied only here, which keeps the list
                // from repeating settings that differ in nothing but distance field values.
                if (colorize > 5.5f) {
                    for (const float filter : {0.0f, 3.5f, 22.0f})
                        for (const bool premultiplied : {false, true}) {
                            p.sdf_filter_size = filter;
                            p.sdf_premultiplied = premultiplied;
                            all.push_back(p);
                        }
                } else {
                    all.push_back(p);
                }
            }
    return all;
}

// A template because fragment_program and wixel_program_set are both driven through
// set_parameter(); sharing the code ensures that the two get the same values in the same order.
// Flags travel as 1.0 or 0.0.
template <class Program>
void apply(Program& program, const settings& p)
{
    program.set_parameter(parameter::colorize, p.colorize);
    program.set_parameter(parameter::global_brightness, p.global_brightness);
    program.set_parameter(parameter::color_brightness, p.color_brightness);
    program.set_parameter(parameter::intensity, p.intensity);
    program.set_parameter(parameter::ignore_global_brightness, p.ignore_global_brightness ? 1.0f : 0.0f);
    program.set_parameter(parameter::sdf_filter_size, p.sdf_filter_size);
    program.set_parameter(parameter::sdf_premultiplied, p.sdf_premultiplied ? 1.0f : 0.0f);
    program.set_parameter(parameter::tex_kernel, p.kernel[0], p.kernel[1], p.kernel[2]);
}

// The test parameter is true for rectangle textures and false for 2D ones. It selects the combined
// source, the set's variant and the kind of texture together, and these must agree.
class wixel_program_set_test : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        KELO_REQUIRE_GL_WINDOW(window_);
        ASSERT_TRUE(combined_.load_program(kelo::test::combined_wixel_program_source(rectangle()),
                                           kelo::gl::cg::wixel_entry_point));
        ASSERT_TRUE(programs_.load());
        // Made once for each test and kept until TearDown(). draw() takes no texture, so both
        // programs are drawn with this one.
        texture_ = kelo::test::make_test_texture(rectangle(), texture_width, texture_height, gradient_texels());
    }
    void TearDown() override
    {
        // TearDown() also runs when an assertion ended SetUp() early, and then no texture was made
        // and the id is still 0.
        if (texture_ != 0)
            kelo::test::delete_test_texture(texture_);
    }

    bool rectangle() const { return GetParam(); }

    // The quad reaches a little past the texture on both axes and its
    // coordinates run across it, so pixels read distinct texels, clamped
    // edges and a slope the distance field scales.
    std::vector<std::uint8_t> draw(const settings& p)
    {
        // Rectangle textures are addressed in texels and 2D ones from 0 to 1. Scaling by the size
        // makes both variants cover the same area: the left edge -0.05 becomes -0.8 and the right
        // edge 1.1 becomes 17.6 for a width of 16.
        const float unit_s = rectangle() ? static_cast<float>(texture_width) : 1.0f;
        const float unit_t = rectangle() ? static_cast<float>(texture_height) : 1.0f;
        kelo::test::pixel_target target(target_width, target_height);
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns the pixels.
        EXPECT_TRUE(target.ready());
        kelo::test::draw_target_quad(p.vertex, -0.05f * unit_s, 0.02f * unit_t, 1.1f * unit_s, 0.97f * unit_t);
        return target.read_all();
    }

    // Enables and disables the combined program itself, so programs_ has to be disabled before the
    // call. The parameters are set before enable() here, while the set receives its own when
    // already enabled.
    std::vector<std::uint8_t> draw_combined(const settings& p)
    {
        apply(combined_, p);
        combined_.enable();
        std::vector<std::uint8_t> pixels = draw(p);
        combined_.disable();
        return pixels;
    }

    // Declared before the programs, so it is constructed first and destroyed last, and the
    // programs are destroyed while the window still exists.
    kelo::test::gl_test_window window_{target_width, target_height};
    fragment_program combined_;
    wixel_program_set programs_{GetParam()};
    std::uint32_t texture_ = 0;
};

// The first pixel that differs, or "" when none does.
std::string first_difference(const std::vector<std::uint8_t>& want, const std::vector<std::uint8_t>& got)
{
    // Needed before the loop, which indexes got with positions taken from want.
    if (want.size() != got.size())
        return "sizes differ";
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) {
            // Four bytes make a pixel and target_width pixels a row. Byte 1290 is pixel 322,
            // reported as (2, 8) channel 2.
            const std::size_t pixel = i / 4;
            std::ostringstream out;
            // The casts to int matter: a uint8_t would be streamed as a character.
            out << "pixel (" << pixel % target_width << ", " << pixel / target_width << ") channel " << i % 4
                << ": " << int(want[i]) << " drawn as " << int(got[i]);
            return out.str();
        }
    return "";
}

TEST_P(wixel_program_set_test, each_mode_draws_exactly_the_pixels_of_the_combined_program)
{
    // The set stays enabled while its values change, as the toolkit uses it.
    programs_.enable();
    int compared = 0;
    for (const settings& p : all_settings()) {
        apply(programs_, p);
        const std::vector<std::uint8_t> got = draw(p);
        // The set makes way for the combined program and is enabled again afterwards, so the next
        // apply() finds it enabled. Its parameters have to survive this.
        programs_.disable();
        const std::vector<std::uint8_t> want = draw_combined(p);
        programs_.enable();
        EXPECT_EQ(first_difference(want, got), "") << describe_settings(rectangle(), p);
        ++compared;
    }
    programs_.disable();
    // Fails the test if the settings list is ever empty, when the loop would pass without
    // comparing anything.
    EXPECT_GT(compared, 0);
}

TEST_P(wixel_program_set_test, values_set_while_another_mode_was_bound_reach_the_mode_drawn_next)
{
    // Values change while a plain-colour program is bound; the texture mode
    // bound next must still see them, though it was not bound when they came.
    settings glyph;
    glyph.colorize = mode::distance_field;
    glyph.sdf_filter_size = 22;
    glyph.sdf_premultiplied = true;
    settings plain;
    plain.colorize = mode::vertex;

    programs_.enable();
    apply(programs_, glyph);
    // Drawing once puts the distance field program to use with filter size 22 and premultiplying,
    // so that a program which kept those old values would show in the last draw.
    draw(glyph);
    apply(programs_, plain);
    programs_.set_parameter(parameter::sdf_filter_size, 3.5f);
    programs_.set_parameter(parameter::sdf_premultiplied, 0.0f);
    programs_.set_parameter(parameter::global_brightness, 0.6f);
    programs_.set_parameter(parameter::tex_kernel, 2, 2, kernel_mode::maximum);
    draw(plain);
    programs_.set_parameter(parameter::colorize, static_cast<float>(mode::distance_field));
    // glyph now repeats by hand what the set was told while plain was bound. It is the reference
    // for draw_combined(), so the two lists of values must be kept equal.
    glyph.sdf_filter_size = 3.5f;
    glyph.sdf_premultiplied = false;
    glyph.global_brightness = 0.6f;
    glyph.kernel = {2, 2, kernel_mode::maximum};
    // draw() takes only the vertex colour from glyph. The other values must have reached the set
    // through the calls above, or this image differs from the combined one.
    const std::vector<std::uint8_t> got = draw(glyph);
    programs_.disable();
    EXPECT_EQ(first_difference(draw_combined(glyph), got), "");
}

TEST_P(wixel_program_set_test, plain_colour_and_glyph_modes_build_only_their_own_programs)
{
    programs_.enable();
    settings plain;
    plain.colorize = mode::vertex_brightness;
    plain.kernel = {2, 2, kernel_mode::average};
    apply(programs_, plain);
    EXPECT_EQ(programs_.get_selected_mode(), mode::vertex_brightness);
    // The kernel asked for is average, yet the single reading is expected: this mode has no
    // texture to average. Nothing is drawn in this test, so setting the parameters must be enough
    // to get a program built.
    EXPECT_TRUE(programs_.is_built(mode::vertex_brightness, kelo::gl::cg::kernel_reading::single));
    EXPECT_FALSE(programs_.is_built(mode::vertex_texture_alpha, kelo::gl::cg::kernel_reading::average));
    // The kernel returns to single before the mode changes. In the other order the set would pass
    // through distance_field with an average kernel, the combination the last check expects not to
    // be built.
    programs_.set_parameter(parameter::tex_kernel, 0, 0, kernel_mode::single);
    programs_.set_parameter(parameter::colorize, static_cast<float>(mode::distance_field));
    EXPECT_TRUE(programs_.is_built(mode::distance_field, kelo::gl::cg::kernel_reading::single));
    EXPECT_FALSE(programs_.is_built(mode::distance_field, kelo::gl::cg::kernel_reading::average));
    programs_.disable();
}

INSTANTIATE_TEST_SUITE_P(variants, wixel_program_set_test, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("rectangle") : std::string("texture_2d");
                         });

}  // namespace
