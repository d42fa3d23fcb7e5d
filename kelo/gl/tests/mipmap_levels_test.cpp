#include "kelo/gl/mipmap_levels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kelo::gl::next_mipmap_level;

// An RGBA image whose red channel holds the given values, row by row; the
// other channels hold 255.
std::vector<std::uint8_t> reds(const std::vector<int>& values)
{
    std::vector<std::uint8_t> pixels;
    for (int v : values)
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(v), 255, 255, 255});
    return pixels;
}

std::vector<int> red_of(const kelo::gl::mipmap_level& level)
{
    std::vector<int> values;
    for (std::size_t i = 0; i < level.pixels.size(); i += 4)
        values.push_back(level.pixels[i]);
    return values;
}

TEST(mipmap_levels, each_texel_is_the_bilinear_sample_at_its_centre_as_a_gpu_takes_it)
{
    struct case_ {
        int width;
        int height;
        std::vector<int> red;
        int out_width;
        int out_height;
        std::vector<int> out_red;
    };
    const case_ cases[] = {
        {2, 2, {0, 255, 255, 255}, 1, 1, {192}},                   // 127.5 up to 128, then 191.5 up to 192
        {2, 2, {0, 1, 0, 1}, 1, 1, {1}},                           // 0.5 rounds up
        {4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, {35, 55}},  // two 2 x 2 boxes
        {3, 1, {0, 30, 90}, 1, 1, {30}},                           // an odd side: the centre texel
        {5, 1, {0, 10, 20, 30, 40}, 2, 1, {8, 33}},                // 0.75 and 3.25: weights 192 and 64
        {1, 4, {0, 100, 200, 200}, 1, 2, {50, 200}},               // one side already 1
        {1, 1, {77}, 1, 1, {77}},
    };
    for (const auto& c : cases) {
        const auto level = next_mipmap_level(reds(c.red).data(), c.width, c.height);
        EXPECT_EQ(level.width, c.out_width) << c.width << "x" << c.height;
        EXPECT_EQ(level.height, c.out_height) << c.width << "x" << c.height;
        EXPECT_EQ(red_of(level), c.out_red) << c.width << "x" << c.height;
        EXPECT_EQ(level.pixels[1], 255);
    }
}

}  // namespace
