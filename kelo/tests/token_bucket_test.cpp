/*
 * Checks the token bucket with times passed in as plain millisecond numbers, so no test depends on
 * a real clock.
 */
#include "kelo/token_bucket.h"

#include <gtest/gtest.h>

namespace {

TEST(token_bucket, a_full_burst_passes_then_only_the_sustained_rate)
{
    kelo::token_bucket bucket(10.0, 5.0);
    int passed = 0;
    for (int i = 0; i < 8; ++i)
        passed += bucket.take(1.0, 1000) ? 1 : 0;
    EXPECT_EQ(passed, 5);
    // At 10 tokens a second, 50 ms bring back half a token; by 1100 a whole one is there.
    EXPECT_FALSE(bucket.take(1.0, 1050));
    EXPECT_TRUE(bucket.take(1.0, 1100));
    EXPECT_FALSE(bucket.take(1.0, 1100));
    // A long pause refills up to the capacity, never beyond.
    passed = 0;
    for (int i = 0; i < 8; ++i)
        passed += bucket.take(1.0, 100000) ? 1 : 0;
    EXPECT_EQ(passed, 5);
}

TEST(token_bucket, a_clock_that_steps_back_refills_nothing)
{
    kelo::token_bucket bucket(1000.0, 2.0);
    EXPECT_TRUE(bucket.take(2.0, 5000));
    EXPECT_FALSE(bucket.take(1.0, 10));
    // Time is level again with the emptying take; 5001 adds 1 ms, one token at 1000 a second.
    EXPECT_FALSE(bucket.take(1.0, 5000));
    EXPECT_TRUE(bucket.take(1.0, 5001));
}

TEST(token_bucket, a_refused_take_costs_nothing_and_more_than_the_capacity_never_passes)
{
    kelo::token_bucket bucket(100.0, 10.0);
    EXPECT_FALSE(bucket.take(11.0, 0));
    EXPECT_TRUE(bucket.can_take(10.0, 0));
    EXPECT_TRUE(bucket.take(10.0, 0));
}

}  // namespace
