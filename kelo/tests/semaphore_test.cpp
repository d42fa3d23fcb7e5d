/*
 * Checks the semaphore's upper limit, its timeouts, and that release and reset work with a waiter
 * on another thread.
 */
#include "kelo/threading/semaphore.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using kelo::threading::semaphore;

TEST(semaphore, counts_stop_at_1024)
{
    semaphore s(5000);
    EXPECT_EQ(s.get_count(), 1024);
    EXPECT_FALSE(s.release());
    EXPECT_TRUE(s.wait(0));
    EXPECT_TRUE(s.release());
    EXPECT_EQ(s.get_count(), 1024);
}

TEST(semaphore, a_wait_without_count_times_out)
{
    semaphore s;
    EXPECT_FALSE(s.wait(10));
    EXPECT_TRUE(s.release());
    EXPECT_TRUE(s.wait(0));
    EXPECT_EQ(s.get_count(), 0);
}

TEST(semaphore, a_release_wakes_a_waiter)
{
    semaphore s;
    // The release may come before or after the wait starts; its count is kept, so both orders
    // pass.
    auto waiter = std::async(std::launch::async, [&] { return s.wait(10000); });
    s.release();
    EXPECT_TRUE(waiter.get());
}

TEST(semaphore, reset_drops_counts_in_place)
{
    semaphore s(3);
    s.reset();
    EXPECT_FALSE(s.wait(0));
    auto waiter = std::async(std::launch::async, [&] { return s.wait(10000); });
    // Reset precedes release on this thread, so it cannot drop that count.
    s.reset();
    s.release();
    EXPECT_TRUE(waiter.get());
}

}  // namespace
