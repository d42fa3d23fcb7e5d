/*
 * Checks viewport_stack with plain values and no GL context. Each push takes the viewport in
 * effect and the new one, and each pop gives the former back.
 */
#include "kelo/gl/viewport_stack.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using kelo::gl::viewport;
using kelo::gl::viewport_stack;

// Compares field by field so that a failure names the one that differs.
void expect_viewport(const viewport& actual, const viewport& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
}

TEST(viewport_stack, pops_give_back_the_viewports_in_effect_at_the_pushes_in_reverse_order)
{
    viewport_stack stack;
    stack.push({0, 0, 800, 600}, {0, 0, 64, 64});
    expect_viewport(stack.get_current(), {0, 0, 64, 64});
    // The first argument repeats what the push before set, as nested callers would.
    stack.push({0, 0, 64, 64}, {8, 8, 16, 16});
    EXPECT_EQ(stack.get_depth(), 2u);

    auto first = stack.pop();
    ASSERT_TRUE(first);
    expect_viewport(*first, {0, 0, 64, 64});
    auto second = stack.pop();
    ASSERT_TRUE(second);
    expect_viewport(*second, {0, 0, 800, 600});
    expect_viewport(stack.get_current(), {0, 0, 800, 600});
}

TEST(viewport_stack, a_pop_without_a_push_is_reported_and_changes_nothing)
{
    viewport_stack stack;
    stack.push({1, 2, 3, 4}, {5, 6, 7, 8});
    // Empties the stack, yet {1, 2, 3, 4} stays current, which the failed pop must not disturb.
    stack.pop();
    kelo::test::log_capture capture;
    EXPECT_FALSE(stack.pop());
    EXPECT_EQ(capture.count_containing("framebuffer::pop_viewport : no viewport was pushed."), 1);
    expect_viewport(stack.get_current(), {1, 2, 3, 4});
    EXPECT_EQ(stack.get_depth(), 0u);
}

}  // namespace
