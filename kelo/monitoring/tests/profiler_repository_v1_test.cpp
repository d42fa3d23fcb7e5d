/*
 * Exercises the local repository, which keeps state such as its enabled flag, pause, reset time
 * and thread names but times nothing: a start returns 0 or false even while it is on.
 */
#include "kelo/monitoring/profiler_repository_v1.h"

#include <gtest/gtest.h>

namespace {

using kelo::monitoring::profiler_repository_v1;

TEST(profiler_repository_v1, measures_nothing_even_when_on)
{
    profiler_repository_v1 repository;
    repository.set_enabled(true);
    EXPECT_TRUE(repository.is_enabled());
    EXPECT_EQ(repository.start("draw", false), 0u);
    EXPECT_FALSE(repository.start(42u));
    repository.stop("draw");
    repository.stop(42u);
    repository.get_thread_usage();
}

TEST(profiler_repository_v1, a_paused_repository_keeps_its_period)
{
    profiler_repository_v1 repository;
    repository.set_paused(true);
    // The reset time begins at 0.0 and a reset during a pause leaves it there; the same call after
    // the pause moves it.
    repository.reset();
    EXPECT_EQ(repository.get_reset_time_ms(), 0.0);

    repository.set_paused(false);
    repository.reset();
    EXPECT_GT(repository.get_reset_time_ms(), 0.0);
}

TEST(profiler_repository_v1, the_pause_toggle_sits_two_ids_after_the_overlay_and_shows_its_state)
{
    profiler_repository_v1 repository;
    // No container was filled, so the overlay's id counts as 0 and the toggle's is 0 + 2.
    EXPECT_EQ(repository.get_pause_toggle_id(), 2);
    EXPECT_EQ(profiler_repository_v1::get_pause_look(true), 25);
    EXPECT_EQ(profiler_repository_v1::get_pause_look(false), 28);
    repository.set_thread_name(7, "render");
    EXPECT_EQ(repository.get_thread_name(7), "render");
    EXPECT_EQ(repository.get_thread_name(8), "");
}

}  // namespace
