/*
 * Compares the vertices made for rectangles, outlines and fans with coordinates worked out by
 * hand; no window or GL context is needed. Bad fan input is judged by an empty result and its log
 * line.
 */
#include "kelo/gl/primitive_vertices.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelo::gl::fan_vertices;
using kelo::gl::vertex_v2f;
using kelo::test::log_capture;

// A size mismatch returns from this helper before the loop can index past the shorter list; the
// calling test goes on.
void expect_vertices(const std::vector<vertex_v2f>& actual, const std::vector<vertex_v2f>& expected,
                     const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4) << what << " vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4) << what << " vertex " << i;
    }
}

TEST(primitive_vertices, rectangles_and_boxes_are_strips_and_outlines_are_loops_in_their_corner_order)
{
    // A box takes two opposite corners, a rect a corner and a size: 1 + 4 = 5 and 2 + 5 = 7, so
    // both give the same strip.
    expect_vertices(kelo::gl::box_vertices(1, 2, 5, 7), {{1, 2}, {1, 7}, {5, 2}, {5, 7}}, "box");
    expect_vertices(kelo::gl::rect_vertices(1, 2, 4, 5), {{1, 2}, {1, 7}, {5, 2}, {5, 7}}, "rect");
    expect_vertices(kelo::gl::rect_outline_vertices(1, 2, 4, 5), {{1, 7}, {1, 2}, {5, 2}, {5, 7}}, "outline");
}

TEST(primitive_vertices, a_fan_is_its_centre_then_points_from_the_lower_to_the_higher_angle_with_y_down)
{
    // Three steps over 90 degrees put points at 0, 30, 60 and 90. The sine of 30 is the cosine of
    // 60, so 5 and about 8.66 serve both middle points.
    const float s30 = 10.0f * std::sin(30.0f * 0.017453292519943295f);
    const float c30 = 10.0f * std::cos(30.0f * 0.017453292519943295f);
    const std::vector<vertex_v2f> quarter = {
        {100, 100}, {110, 100}, {100 + c30, 100 - s30}, {100 + s30, 100 - c30}, {100, 90}};

    struct case_ {
        float from;
        float to;
    };
    // Swapped angles must give the same list, not an empty or reversed one.
    for (const case_& c : {case_{0, 90}, case_{90, 0}}) {
        log_capture capture;
        expect_vertices(fan_vertices(100, 100, 10, 3, c.from, c.to), quarter, "quarter");
        EXPECT_TRUE(capture.take().empty());
    }
    expect_vertices(fan_vertices(0, 0, 2, 1, 180, 270), {{0, 0}, {-2, 0}, {0, 2}}, "one step");
}

TEST(primitive_vertices, a_fan_without_a_sector_is_empty_and_reported_instead_of_looping)
{
    struct case_ {
        std::uint32_t steps;
        float from;
        float to;
    };
    // No width, no steps, an end that is never reached, and a NaN, which compares unequal to
    // everything and so passes a plain test for equal angles.
    const case_ cases[] = {
        {10, 45, 45},
        {0, 0, 90},
        {10, 0, INFINITY},
        {10, NAN, 90},
    };
    for (const case_& c : cases) {
        log_capture capture;
        EXPECT_TRUE(fan_vertices(0, 0, 10, c.steps, c.from, c.to).empty()) << c.steps << " " << c.from;
        EXPECT_EQ(capture.count_containing("draw_fan : a sector needs at least one step between two different angles"),
                  1)
            << c.steps << " " << c.from;
    }
}

TEST(primitive_vertices, a_fan_whose_step_is_lost_in_float_rounding_still_ends)
{
    // Near 1e7 degrees floats are whole numbers: a step of 0.2 is lost.
    const auto vertices = fan_vertices(0, 0, 1, 10, 1.0e7f, 1.0e7f + 2.0f);
    // At least the centre and one point; at most the centre and the eleven points of ten steps.
    EXPECT_GE(vertices.size(), 2u);
    EXPECT_LE(vertices.size(), 12u);
}

}  // namespace
