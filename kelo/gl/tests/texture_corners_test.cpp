/*
 * Compares the four texture coordinates given for a quad's corners with a written-out table, over
 * all eight combinations of texture kind, flag and argument.
 */
#include "kelo/gl/texture_corners.h"

#include <gtest/gtest.h>

namespace {

using kelo::gl::corner_coord;

TEST(texture_corners, each_flip_combination_gives_its_corner_table)
{
    using corners = std::array<corner_coord, 4>;
    struct case_ {
        bool rectangle;
        bool flag;
        bool argument;
        corners expected;
    };
    // The flag alone turns t over, and the argument alone swaps s and t. The two texture kinds
    // differ just when both are set: 2D turns s and t over without a swap, while rectangle
    // textures also swap them, so corner 1 is (1, 0) against (0, 1).
    const case_ cases[] = {
        {false, false, false, {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}},
        {false, true, false, {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}},
        {false, false, true, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
        {false, true, true, {{{1, 1}, {1, 0}, {0, 1}, {0, 0}}}},
        {true, false, false, {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}},
        {true, true, false, {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}},
        {true, false, true, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
        {true, true, true, {{{1, 1}, {0, 1}, {1, 0}, {0, 0}}}},
    };
    for (const case_& c : cases) {
        const corners actual = kelo::gl::get_corner_coords(c.rectangle, c.flag, c.argument);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(actual[i].s, c.expected[i].s) << c.rectangle << c.flag << c.argument << " corner " << i;
            EXPECT_EQ(actual[i].t, c.expected[i].t) << c.rectangle << c.flag << c.argument << " corner " << i;
        }
    }
}

}  // namespace
