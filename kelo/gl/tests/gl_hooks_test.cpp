/*
 * Checks the registry that runs callbacks for numbered events: how ids are given out, the order of
 * calls, removal, and what happens when a hook touches the registry while a trigger is walking it.
 * Hooks count or record their calls in locals of the test, and the test triggers an event and
 * compares. Changes made during a trigger are the delicate part: removal takes effect without
 * disturbing the walk, additions wait until it ends, and a nested trigger is refused.
 */
#include "kelo/gl/gl_hooks.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelo::gl::gl_hooks;
using kelo::test::log_capture;

// Looked up on every call, because the fixture destroys the instance around each test and a kept
// reference would dangle.
gl_hooks& hooks()
{
    return *gl_hooks::instance();
}

// Every test has a registry of its own: hooks capture the test's locals.
class gl_hooks_test : public testing::Test {
protected:
    // The first call drops hooks that earlier code in the process may have left. The one in
    // TearDown drops hooks whose captured locals have just gone out of scope.
    void SetUp() override { gl_hooks::destroy_instance(); }
    void TearDown() override { gl_hooks::destroy_instance(); }
};

TEST_F(gl_hooks_test, ids_start_at_one_and_count_up_whatever_the_event)
{
    // Event 3 comes twice and still gets a new id: the four calls return 1, 2, 3 and 4, so one
    // counter serves all events.
    const std::uint32_t events[] = {3, 2, 5, 3};
    std::uint64_t expected = 1;
    for (std::uint32_t event : events)
        EXPECT_EQ(hooks().add_hook(event, [](std::uint32_t) {}), expected++) << event;
}

TEST_F(gl_hooks_test, a_trigger_calls_the_hooks_of_its_event_in_the_order_they_were_added)
{
    std::vector<std::string> calls;
    hooks().add_hook(3, [&](std::uint32_t event) { calls.push_back("a" + std::to_string(event)); });
    hooks().add_hook(2, [&](std::uint32_t event) { calls.push_back("b" + std::to_string(event)); });
    hooks().add_hook(3, [&](std::uint32_t event) { calls.push_back("c" + std::to_string(event)); });
    // An empty hook on the triggered event must neither fail nor disturb its neighbours.
    hooks().add_hook(3, nullptr);

    hooks().trigger(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3", "c3"}));
    calls.clear();
    hooks().trigger(4);  // no hooks: nothing
    EXPECT_TRUE(calls.empty());
}

TEST_F(gl_hooks_test, removal_answers_by_id_table)
{
    const std::uint64_t first = hooks().add_hook(2, [](std::uint32_t) {});
    struct case_ {
        std::uint64_t id;
        bool removed;
    };
    // The rows share one registry and run in order: the third removes the id that the fourth asks
    // for again.
    const case_ cases[] = {
        {0, false},          // never an id
        {first + 100, false},  // not registered
        {first, true},
        {first, false},  // already removed
    };
    for (const auto& c : cases)
        EXPECT_EQ(hooks().remove_hook(c.id), c.removed) << c.id;
}

TEST_F(gl_hooks_test, a_hook_removing_itself_runs_this_trigger_and_not_the_next)
{
    int calls = 0;
    bool removed = false;
    // Declared before the lambda that captures it and filled in when add_hook returns. The hook
    // first runs in the later trigger, so it sees its real id.
    std::uint64_t id = 0;
    id = hooks().add_hook(3, [&](std::uint32_t) {
        ++calls;
        removed = hooks().remove_hook(id);
    });
    // Sits right behind the hook that removes itself. If the removal shifted the entries during
    // the walk, this one would be skipped and its count would stay 0.
    int later_calls = 0;
    hooks().add_hook(3, [&](std::uint32_t) { ++later_calls; });

    hooks().trigger(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(removed);
    EXPECT_EQ(later_calls, 1);  // the walk lost no entry
    hooks().trigger(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(later_calls, 2);
}

TEST_F(gl_hooks_test, a_trigger_from_inside_a_hook_is_reported_and_runs_nothing)
{
    log_capture capture;
    int inner_calls = 0;
    // The nested trigger names another event, which shows that the refusal covers the whole
    // registry and not just the event in progress.
    hooks().add_hook(2, [&](std::uint32_t) { hooks().trigger(5); });
    hooks().add_hook(5, [&](std::uint32_t) { ++inner_calls; });

    hooks().trigger(2);
    EXPECT_EQ(inner_calls, 0);
    EXPECT_EQ(capture.count_containing("Assertion: !inside_trigger_"), 1);

    hooks().trigger(5);  // the registry is usable afterwards
    EXPECT_EQ(inner_calls, 1);
}

TEST_F(gl_hooks_test, a_hook_added_inside_a_trigger_is_reported_and_joins_after_it)
{
    log_capture capture;
    std::vector<std::string> calls;
    std::uint64_t added = 0;
    hooks().add_hook(3, [&](std::uint32_t) {
        calls.push_back("outer");
        // Adds only once; otherwise the second trigger would add a third hook and report again.
        // The id, 2, is handed out at once although the hook does not run until the next trigger.
        if (added == 0)
            added = hooks().add_hook(3, [&](std::uint32_t) { calls.push_back("added"); });
    });

    hooks().trigger(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer"}));
    EXPECT_EQ(added, 2u);
    EXPECT_EQ(capture.count_containing("hook added during a trigger"), 1);

    calls.clear();
    hooks().trigger(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "added"}));
}

TEST_F(gl_hooks_test, a_hook_added_and_removed_inside_one_trigger_never_runs)
{
    int calls = 0;
    hooks().add_hook(4, [&](std::uint32_t) {
        // The new hook is still waiting to join when it is removed, so removal has to find it
        // there too. The second trigger shows that it did not slip in after the first.
        const std::uint64_t id = hooks().add_hook(4, [&](std::uint32_t) { ++calls; });
        EXPECT_TRUE(hooks().remove_hook(id));
    });
    hooks().trigger(4);
    hooks().trigger(4);
    EXPECT_EQ(calls, 0);
}

TEST_F(gl_hooks_test, a_throwing_hook_leaves_the_registry_usable)
{
    int calls = 0;
    const std::uint64_t thrower = hooks().add_hook(2, [](std::uint32_t) { throw std::runtime_error("hook"); });
    // The exception passes through trigger() to the caller. The mark that a trigger is running
    // must be cleared on that way out, or the trigger below would be refused as a nested one.
    EXPECT_THROW(hooks().trigger(2), std::runtime_error);
    EXPECT_TRUE(hooks().remove_hook(thrower));
    hooks().add_hook(2, [&](std::uint32_t) { ++calls; });
    hooks().trigger(2);
    EXPECT_EQ(calls, 1);
}

}  // namespace
