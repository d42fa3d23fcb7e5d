/*
 * Checks how each alignment shifts a position, with odd sizes so that the rounding shows: 101 / 2
 * gives 50 and 15 / 2 gives 7. Alignment 9 lies outside the range and moves nothing.
 */
#include "kelo/font/text_alignment.h"

#include <gtest/gtest.h>

namespace {

TEST(text_alignment, each_alignment_moves_by_whole_halves_or_wholes_of_width_and_line_height)
{
    struct case_ {
        int alignment;
        float dx;
        float dy;
    };
    // Width 101, line height 15.
    const case_ cases[] = {
        {0, 0, 15},   {1, -50, 15},  {2, -101, 15}, {3, 0, 7}, {4, -50, 7},
        {5, -101, 7}, {6, 0, 0},     {7, -50, 0},   {8, -101, 0}, {9, 0, 0},
    };
    for (const auto& c : cases) {
        float x = 10;
        float y = 20;
        kelo::align_text_position(c.alignment, 101, 15, x, y);
        EXPECT_FLOAT_EQ(x, 10 + c.dx) << c.alignment;
        EXPECT_FLOAT_EQ(y, 20 + c.dy) << c.alignment;
    }
}

}  // namespace
