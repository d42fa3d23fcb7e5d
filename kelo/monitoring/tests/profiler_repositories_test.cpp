/*
 * Checks the holder of the two profiler repositories: which one is current at first, and what a
 * switch does to the one left behind. Both tests reach it through instance(), and the fixture
 * destroys it afterwards, so no choice or enabled state passes on to the next test. A fake GUI
 * records each show or hide call, which makes the effect of a switch visible without a real view.
 */
#include "kelo/monitoring/profiler_repositories.h"

#include "kelo/config_singleton.h"
#include "kelo/monitoring/tests/support/fake_repository_gui.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelo::monitoring {
namespace {

using kelo::monitoring::test::fake_repository_gui;

// Each test gets a fresh singleton and leaves none behind.
class profiler_repositories_test : public testing::Test {
protected:
    void TearDown() override { profiler_repositories::destroy_instance(); }
};

TEST_F(profiler_repositories_test, the_local_repository_is_current_while_toggle_46_is_off)
{
    // The expected choice depends on this toggle, so the test ends here if it is on.
    ASSERT_FALSE(kelo::config_singleton::instance()->get_toggle(kelo::toggle_use_profiler_v2));
    profiler_repositories* repositories = profiler_repositories::instance();
    ASSERT_NE(repositories, nullptr);
    EXPECT_EQ(repositories->get_current(), repositories->get_v1().get());
    // Chosen, not switched on: the view does that.
    EXPECT_FALSE(repositories->get_current()->is_enabled());
    EXPECT_EQ(repositories->get_current()->start("draw", false), 0u);
    EXPECT_EQ(repositories->get_color_scale(), 1.0);
    EXPECT_EQ(repositories->get_color_threshold(), 0.1);
}

TEST_F(profiler_repositories_test, choosing_the_other_repository_switches_the_current_one_off_and_hides_it)
{
    profiler_repositories* repositories = profiler_repositories::instance();
    const auto& local = repositories->get_v1();
    fake_repository_gui::calls calls;
    local->set_gui(std::make_unique<fake_repository_gui>(calls));
    kelo::wixel::container overlay;
    // This id comes back from the GUI call below as the pair (500, false).
    overlay.id = 500;
    local->set_enabled(true);
    local->fill_container(overlay);

    repositories->choose(true);
    EXPECT_EQ(repositories->get_current(), repositories->get_v2().get());
    EXPECT_FALSE(local->is_enabled());
    ASSERT_EQ(calls.shown.size(), 1u);
    EXPECT_EQ(calls.shown[0], std::make_pair(500, false));
    EXPECT_FALSE(repositories->get_v2()->is_enabled());

    // Choosing the current one again changes nothing.
    repositories->choose(true);
    EXPECT_EQ(calls.shown.size(), 1u);
}

}  // namespace
}  // namespace kelo::monitoring
