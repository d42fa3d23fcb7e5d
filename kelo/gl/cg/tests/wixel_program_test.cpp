/*
 * Checks the colours drawn by wixel_program_set against the same formulas computed on the CPU, for
 * 2D and rectangle textures. One test gives each case a texture of a single colour, draws one
 * pixel and compares it with reference(). The other uses a texture of differing texels and works
 * out the kernel's maximum or weighted average itself. Colours are floats from 0 to 1 in the
 * formulas and go through to_byte() before they are compared with the pixel read back.
 */
#include "kelo/gl/cg/wixel_program_set.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tests/support/pixel_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace parameter = kelo::gl::cg::wixel_parameter;
namespace mode = kelo::gl::cg::colorize_mode;

using rgba = std::array<float, 4>;

// The test cases fill this by position, so the order of the fields matters: {mode::texture, 1.5f,
// 1, 0.5f} means global brightness 1.5, colour brightness 1 and intensity 0.5. Fields left out
// keep defaults that change nothing.
struct program_settings {
    int colorize = 0;
    float global_brightness = 1;
    float color_brightness = 1;
    float intensity = 1;
    bool ignore_global_brightness = false;
    float sdf_filter_size = 0;
    bool sdf_premultiplied = false;
};

// What the program computes for one fragment, written from its description:
// slope is the texture coordinate's change across the pixel in normalised
// units (fwidth of s for the 2D variant, divided by the width for texels).
rgba reference(const program_settings& p, const rgba& vertex, const rgba& texel, float slope)
{
    rgba out{};
    // The modes are tested from the highest down against the halfway points, so 3 fails the tests
    // at 5.5, 4.5 and 3.5 and is taken at 2.5. The order must stay, because a high mode passes the
    // lower tests as well.
    if (p.colorize > 5.5) {
        // The lower limit keeps the division below defined when the slope or the filter size is 0.
        // The edge is then a hard step at 0.5: a texel of 140 (0.549) gives full alpha and one of
        // 120 (0.471) gives none.
        const float w = std::max(slope * p.sdf_filter_size, 1.0e-6f);
        // Alpha ramps from 0 at 0.5 - w to 1 at 0.5 + w. The soft edge case has w = 0.25 and a
        // texel of 0.549, so (0.549 - 0.25) / 0.5 = 0.598, and times the vertex alpha 0.8 that is
        // 0.478, or byte 122.
        const float alpha = vertex[3] * std::clamp((texel[3] - (0.5f - w)) / (2 * w), 0.0f, 1.0f);
        for (int i = 0; i < 3; ++i)
            out[i] = p.sdf_premultiplied ? vertex[i] * alpha : vertex[i];
        out[3] = alpha;
    } else if (p.colorize > 4.5) {
        out = {vertex[0], vertex[1], vertex[2], texel[3] * vertex[3]};
    } else if (p.colorize > 3.5) {
        out = vertex;
    } else if (p.colorize > 2.5) {
        out = {vertex[0] * p.color_brightness, vertex[1] * p.color_brightness, vertex[2] * p.color_brightness,
               vertex[3]};
    } else if (p.colorize > 1.5) {
        for (int i = 0; i < 4; ++i)
            out[i] = texel[i] * vertex[i] * (i < 3 ? p.color_brightness : 1.0f);
    } else if (p.colorize > 0.5) {
        // Dark texels take the full tint, light ones keep their own colour, and those between are
        // blended. Texel (180, 170, 190) has lightness 0.705, so the blend is 0.205 / 0.35 =
        // 0.586; with a vertex red of 0.2 the red goes from 0.141 to 0.472, byte 120.
        const float lightness = 0.333f * (texel[0] + texel[1] + texel[2]);
        for (int i = 0; i < 3; ++i) {
            const float tinted = texel[i] * vertex[i] * p.color_brightness;
            if (lightness >= 0.85f)
                out[i] = texel[i];
            else if (lightness <= 0.5f)
                out[i] = tinted;
            else
                out[i] = tinted + (texel[i] - tinted) * (lightness - 0.5f) / 0.35f;
        }
        out[3] = texel[3] * vertex[3];
    } else {
        out = {texel[0], texel[1], texel[2], texel[3] * vertex[3]};
    }
    // Applied after the mode's own formula and to the colour channels alone; alpha stays as it is.
    // Red 100 at global brightness 1.5 and intensity 0.5 ends as 75. Results above 1 are left for
    // to_byte() to clamp.
    for (int i = 0; i < 3; ++i) {
        if (!p.ignore_global_brightness)
            out[i] *= p.global_brightness;
        out[i] *= p.intensity;
    }
    return out;
}

// Clamps first, so a brightened colour above 1 becomes 255 rather than wrapping round, and then
// rounds to the nearest step: 0.5 is 127.5 and becomes 128.
std::uint8_t to_byte(float value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

float to_float(std::uint8_t byte)
{
    return static_cast<float>(byte) / 255.0f;
}

// The parameter is true for the rectangle variant and false for 2D. Each test gets a new fixture,
// and with it a new program set, so parameters do not carry over from one test to another.
class wixel_program_test : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        KELO_REQUIRE_GL_WINDOW(window_);
        ASSERT_TRUE(program_.load());
    }

    bool rectangle() const { return GetParam(); }
    const char* variant() const { return rectangle() ? "rectangle" : "2D"; }

    // Leaves tex_kernel alone; the kernel test sets that itself. It is called while the set is
    // disabled, so values given then must still hold when draw() enables it.
    void apply(const program_settings& p)
    {
        program_.set_parameter(parameter::colorize, static_cast<float>(p.colorize));
        program_.set_parameter(parameter::global_brightness, p.global_brightness);
        program_.set_parameter(parameter::color_brightness, p.color_brightness);
        program_.set_parameter(parameter::intensity, p.intensity);
        program_.set_parameter(parameter::ignore_global_brightness, p.ignore_global_brightness ? 1.0f : 0.0f);
        program_.set_parameter(parameter::sdf_filter_size, p.sdf_filter_size);
        program_.set_parameter(parameter::sdf_premultiplied, p.sdf_premultiplied ? 1.0f : 0.0f);
    }

    // Draws one pixel with the texture and returns its colour. The quad's
    // s runs over `span` texture widths across the pixel (0: a flat
    // coordinate) and t stays at (s_texel, t_texel) otherwise.
    std::array<std::uint8_t, 4> draw(const rgba& vertex, int width, int height, const std::vector<std::uint8_t>& texels,
                                     float s_texel, float t_texel, float span)
    {
        kelo::test::pixel_target target;
        EXPECT_TRUE(target.ready());
        const std::uint32_t texture = kelo::test::make_test_texture(rectangle(), width, height, texels);
        // Turns texel positions into what the variant expects: 1.5 in a texture 4 wide is 1.5 for
        // a rectangle and 0.375 for 2D.
        const float unit_s = rectangle() ? static_cast<float>(width) : 1.0f;
        const float unit_t = rectangle() ? static_cast<float>(height) : 1.0f;
        const float s = s_texel / static_cast<float>(width) * unit_s;
        const float t = t_texel / static_cast<float>(height) * unit_t;
        program_.enable();
        // The range is centred on s, so the middle of the pixel reads the wanted texel whatever
        // the span, and the span only sets the slope. With s = 0.375 and span 1 it runs from
        // -0.125 to 0.875.
        kelo::test::draw_target_quad(vertex, s - span * unit_s / 2, t, s + span * unit_s / 2, t);
        program_.disable();
        // The pixel is already drawn at this point, so the texture can go before the target is
        // read.
        kelo::test::delete_test_texture(texture);
        return target.read();
    }

    kelo::test::gl_test_window window_;
    kelo::gl::cg::wixel_program_set program_{GetParam()};
};

TEST_P(wixel_program_test, every_colorize_mode_computes_its_formula)
{
    struct case_ {
        const char* what;
        program_settings p;
        rgba vertex;
        std::array<std::uint8_t, 4> texel;
        float span;  // texture widths across the pixel
    };
    const case_ cases[] = {
        {"texture", {mode::texture}, {0.2f, 0.4f, 0.6f, 0.5f}, {200, 100, 50, 220}, 0},
        {"texture with brightness and intensity", {mode::texture, 1.5f, 1, 0.5f}, {1, 1, 1, 1}, {100, 60, 20, 255}, 0},
        {"texture ignoring the global brightness", {mode::texture, 3.0f, 1, 0.8f, true}, {1, 1, 1, 1}, {100, 60, 20, 255}, 0},
        {"tint of a dark texel", {mode::tint_keep_light, 1, 1.2f}, {0.5f, 0.8f, 0.3f, 0.75f}, {100, 60, 40, 200}, 0},
        {"tint between dark and light", {mode::tint_keep_light, 1, 1}, {0.2f, 0.5f, 1.0f, 1}, {180, 170, 190, 255}, 0},
        {"tint of a light texel", {mode::tint_keep_light, 1, 1}, {0.2f, 0.5f, 1.0f, 1}, {230, 220, 250, 128}, 0},
        {"modulate", {mode::modulate, 1, 0.9f}, {0.5f, 1.0f, 0.25f, 0.8f}, {200, 120, 255, 100}, 0},
        {"vertex colour times colour brightness", {mode::vertex_brightness, 1, 0.5f}, {0.8f, 0.6f, 0.2f, 0.7f}, {9, 9, 9, 9}, 0},
        {"vertex colour", {mode::vertex, 2.0f, 1, 0.5f}, {0.8f, 0.6f, 0.2f, 0.7f}, {9, 9, 9, 9}, 0},
        {"vertex colour with the texel's alpha", {mode::vertex_texture_alpha}, {0.8f, 0.6f, 0.2f, 0.9f}, {0, 0, 0, 128}, 0},
        {"distance field inside the edge", {mode::distance_field, 1, 1, 1, false, 0.25f}, {0.9f, 0.5f, 0.1f, 1}, {153, 153, 153, 153}, 1},
        {"distance field on the soft edge", {mode::distance_field, 1, 1, 1, false, 0.25f}, {0.9f, 0.5f, 0.1f, 0.8f}, {140, 140, 140, 140}, 1},
        {"distance field premultiplied", {mode::distance_field, 1, 1, 1, false, 0.25f, true}, {0.9f, 0.5f, 0.1f, 1}, {120, 120, 120, 120}, 1},
        {"distance field outside", {mode::distance_field, 1, 1, 1, false, 0.25f}, {0.9f, 0.5f, 0.1f, 1}, {40, 40, 40, 40}, 1},
        {"distance field without slope", {mode::distance_field}, {1, 1, 1, 1}, {140, 140, 140, 140}, 0},
        {"distance field with a zero filter", {mode::distance_field, 1, 1, 1, false, 0}, {1, 1, 1, 1}, {120, 120, 120, 120}, 1},
    };
    for (const auto& c : cases) {
        apply(c.p);
        const std::vector<std::uint8_t> texels(4 * 4 * 4, 0);
        std::vector<std::uint8_t> filled = texels;
        // One colour in the whole texture makes the result independent of where the coordinate
        // lands, so a wide span changes the slope and nothing else.
        for (std::size_t i = 0; i < filled.size(); ++i)
            filled[i] = c.texel[i % 4];
        const auto pixel = draw(c.vertex, 4, 4, filled, 1.5f, 1.5f, c.span);
        const rgba texel = {to_float(c.texel[0]), to_float(c.texel[1]), to_float(c.texel[2]), to_float(c.texel[3])};
        // The span can be passed as the slope because it is counted in texture widths, the
        // normalised unit reference() expects for both variants.
        const rgba want = reference(c.p, c.vertex, texel, c.span);
        // Two steps of tolerance leave room for the GPU's precision and rounding to differ from
        // the float arithmetic here.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(pixel[i], to_byte(want[i]), 2) << variant() << ", " << c.what << ", channel " << i;
    }
}

TEST_P(wixel_program_test, kernels_read_the_maximum_or_the_weighted_average_of_the_texels_from_the_coordinate)
{
    // 4 x 4 texels with distinct values; the coordinate sits on texel (1, 1).
    std::vector<std::uint8_t> texels(4 * 4 * 4);
    // Colours lie between 20 and 179, and the term 3 * x keeps texels in different columns apart
    // even when the modulo gives them the same step. Alpha is 255 everywhere.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                texels[static_cast<std::size_t>(((y * 4) + x) * 4 + c)] =
                    static_cast<std::uint8_t>(c == 3 ? 255 : 20 + 50 * ((x + y + c) % 4) + 3 * x);
    auto texel_at = [&](int x, int y) {
        rgba t{};
        for (int c = 0; c < 4; ++c)
            t[static_cast<std::size_t>(c)] = to_float(texels[static_cast<std::size_t>(((y * 4) + x) * 4 + c)]);
        return t;
    };

    struct case_ {
        float kx, ky, kind;
    };
    // Reading starts at texel (1, 1) of a 4 x 4 texture, so a kernel may be at most 3 wide or
    // high, or texel_at() would index outside the row or the array. The sizes with a 0 and the
    // kind 0 must fall back to the single texel.
    const case_ cases[] = {{2, 2, 2}, {3, 1, 2}, {2, 2, 1}, {1.5f, 2, 1}, {2.5f, 1.25f, 1}, {0, 0, 1}, {0, 2, 2}, {3, 3, 0}};
    // The defaults select mode 0 with neutral brightness, so with a white vertex the pixel is
    // exactly what the kernel read.
    apply(program_settings{});
    for (const auto& c : cases) {
        program_.set_parameter(parameter::tex_kernel, c.kx, c.ky, c.kind);
        // This stays the answer when the kind is 0 or when a zero size lets the loops below run no
        // step.
        rgba want = texel_at(1, 1);
        if (c.kind > 0.5f) {
            rgba sum{};
            rgba maximum{};
            float weights = 0;
            bool any = false;
            for (int y = 0; static_cast<float>(y) < c.ky; ++y)
                for (int x = 0; static_cast<float>(x) < c.kx; ++x) {
                    const rgba t = texel_at(1 + x, 1 + y);
                    // A texel counts by how much of it the kernel covers. Width 2.5 gives the
                    // columns weights 1, 1 and 0.5, height 1.25 gives the rows 1 and 0.25, and the
                    // weights add up to 2.5 * 1.25 = 3.125.
                    const float w = std::clamp(c.kx - static_cast<float>(x), 0.0f, 1.0f) *
                                    std::clamp(c.ky - static_cast<float>(y), 0.0f, 1.0f);
                    for (int i = 0; i < 4; ++i) {
                        maximum[i] = any ? std::max(maximum[i], t[i]) : t[i];
                        sum[i] += t[i] * w;
                    }
                    weights += w;
                    any = true;
                }
            // The maximum ignores the weights, so a texel that is only partly covered counts in
            // full.
            if (c.kind > 1.5f && any)
                want = maximum;
            else if (c.kind <= 1.5f && weights > 0)
                for (int i = 0; i < 4; ++i)
                    want[i] = sum[i] / weights;
        }
        const auto pixel = draw({1, 1, 1, 1}, 4, 4, texels, 1.5f, 1.5f, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(pixel[i], to_byte(want[i]), 2)
                << variant() << ", kernel " << c.kx << " x " << c.ky << " kind " << c.kind << ", channel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(variants, wixel_program_test, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("rectangle") : std::string("texture_2d");
                         });

}  // namespace
