/*
 * Checks how a repository drives its GUI, using a fake that notes each call in a record owned by
 * the test. Filling takes the container's id from the GUI, and the later window calls use that id,
 * while events and updates are passed on. Two more tests cover a repository without a GUI and the
 * order in which the networked one lets go of its view and its manager.
 */
#include "kelo/monitoring/repository.h"

#include "kelo/monitoring/profiler_repository_v1.h"
#include "kelo/monitoring/profiler_repository_v2.h"
#include "kelo/monitoring/tests/support/fake_repository_gui.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelo::monitoring {
namespace {

using kelo::monitoring::test::fake_repository_gui;

TEST(repository, its_gui_builds_in_the_given_container_and_receives_events_and_updates)
{
    profiler_repository_v1 repository;
    fake_repository_gui::calls calls;
    repository.set_gui(std::make_unique<fake_repository_gui>(calls));
    kelo::wixel::container container;
    container.id = 1000;

    // The local repository fills its GUI only while it is on.
    repository.fill_container(container);
    // The id 0 stands for no container: the fill was ignored, so the GUI was not called either.
    EXPECT_EQ(repository.get_container_id(), 0);
    EXPECT_TRUE(calls.filled.empty());
    repository.set_enabled(true);
    repository.fill_container(container);
    EXPECT_EQ(repository.get_container_id(), 1000);
    ASSERT_EQ(calls.filled.size(), 1u);
    EXPECT_EQ(calls.filled[0].first, 1000);
    EXPECT_EQ(calls.filled[0].second, &container);

    kelo::wixel::event event;
    EXPECT_FALSE(repository.wixel_event(event));
    event.mine = true;
    EXPECT_TRUE(repository.wixel_event(event));
    // Both events reached the GUI. Its answer is what the repository returned, false and then
    // true.
    EXPECT_EQ(calls.events, 2);
    repository.update();
    EXPECT_EQ(calls.updates, 1);

    // The window is the one with the container's id.
    calls.visible = true;
    EXPECT_TRUE(repository.is_visible());
    repository.show(false);
    ASSERT_EQ(calls.shown.size(), 1u);
    EXPECT_EQ(calls.shown[0], std::make_pair(1000, false));
}

TEST(repository, without_a_gui_the_gui_calls_do_nothing)
{
    profiler_repository_v1 repository;
    kelo::wixel::container container;
    container.id = 1000;
    repository.fill_container(container);
    EXPECT_EQ(repository.get_container_id(), 0);
    kelo::wixel::event event;
    event.mine = true;
    // Even an event marked as its own is declined, since no GUI is there to claim it.
    EXPECT_FALSE(repository.wixel_event(event));
    EXPECT_FALSE(repository.is_visible());
    repository.show(true);
    repository.update();
}

TEST(repository, the_networked_repositorys_view_ends_last_holding_the_last_reference_to_the_manager)
{
    auto repository = std::make_unique<profiler_repository_v2>();
    // A weak pointer, so that watching the manager does not add to the count being checked.
    std::weak_ptr<profiler_network_manager> manager = repository->get_manager();
    fake_repository_gui::calls calls;
    long references_at_the_end = 0;
    // The view keeps the manager it was built with.
    auto held = repository->get_manager();
    repository->set_gui(std::make_unique<fake_repository_gui>(calls, [&, held]() mutable {
        // Runs in the view's destructor while its own reference still counts. A count of 1
        // therefore shows that the repository had already released the manager.
        references_at_the_end = manager.use_count();
        held.reset();
    }));
    // Gives up the test's own reference, which would otherwise make the count 2 and keep the
    // manager alive.
    held.reset();

    repository.reset();
    EXPECT_EQ(references_at_the_end, 1);
    EXPECT_TRUE(manager.expired());
}

}  // namespace
}  // namespace kelo::monitoring
