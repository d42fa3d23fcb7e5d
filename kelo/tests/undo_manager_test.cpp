/*
 * Drives the undo manager through pushes, undo, redo and trimming, and checks its two stacks and
 * its size estimate. Actions belong to a recorder and carry their before and after states as plain
 * strings; an undo hands the action to its recorder, which notes the replayed text and supplies
 * the inverse for the other stack. The manager is one instance shared by the tests, so the fixture
 * resets it before and after each of them. Recorders are locals of a test body, and their
 * destruction takes their actions out of the manager before TearDown runs.
 */
#include "kelo/tests/support/log_capture.h"
#include "kelo/undo_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kelo::undo_action;
using kelo::undo_manager;
using kelo::test::log_capture;

// Replays actions into a list, as the toolkit replays events into items.
class recorder : public kelo::undoable {
public:
    std::string get_undo_name() const override { return "recorder"; }
    // Swaps the two states, so that redo can replay through the same process_undo_action().
    // Undoing an action with undo "value=1" and redo "value=2" leaves an inverse whose undo state
    // is "value=2"; replaying that one yields the original pair again.
    std::unique_ptr<undo_action> interpret_action(const undo_action& action) override
    {
        auto inverse = std::make_unique<undo_action>(*this, action.get_action_type(), action.get_action_description());
        inverse->set_undo_action_state(std::string(action.get_redo_action_state()));
        inverse->set_redo_action_state(std::string(action.get_undo_action_state()));
        return inverse;
    }
    void process_undo_action(const undo_action& action) override
    {
        replayed.push_back(action.get_undo_action_state());
        // Sampled during the replay, since recording is on again once undo() returns. The field
        // starts as true, so a false proves that a replay ran with recording off.
        recording_while_replaying = undo_manager::instance()->is_enabled();
    }

    std::vector<std::string> replayed;
    bool recording_while_replaying = true;
};

std::unique_ptr<undo_action> make_action(kelo::undoable& owner, const std::string& undo, const std::string& redo,
                                         const std::string& description = "set")
{
    auto action = std::make_unique<undo_action>(owner, "test_action", description);
    action->set_undo_action_state(std::string(undo));
    action->set_redo_action_state(std::string(redo));
    return action;
}

class undo_manager_test : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Tests lower the limit or switch recording off, and either would leak into the next test
    // through the shared instance.
    static void reset()
    {
        manager()->clear();
        manager()->set_size_limit(undo_manager::default_size_limit);
        manager()->set_enabled(true);
    }
    static undo_manager* manager() { return undo_manager::instance(); }
};

TEST_F(undo_manager_test, an_action_counts_136_bytes_plus_its_texts)
{
    recorder owner;
    const auto action = make_action(owner, "undo", "redo!", "description");
    // Type "test_action" and the description take 11 bytes each, "undo" 4 and "redo!" 5.
    EXPECT_EQ(action->estimate_size(), 136 + 11 + 11 + 4 + 5);
    manager()->push_action(make_action(owner, "undo", "redo!", "description"));
    EXPECT_EQ(manager()->get_estimated_size(), 136 + 31);
}

TEST_F(undo_manager_test, the_oldest_actions_fall_out_past_the_size_limit)
{
    recorder owner;
    const std::string twenty_mib(20 * 1024 * 1024, 'x');
    // The redo text numbers the actions, so the checks below can tell that number 0 is the one
    // dropped.
    for (int i = 0; i < 3; ++i)
        manager()->push_action(make_action(owner, twenty_mib, std::to_string(i)));
    // Two fit in 50 MiB, three do not.
    ASSERT_EQ(manager()->get_undo_stack().size(), 2u);
    EXPECT_EQ(manager()->get_undo_stack()[0]->get_redo_action_state(), "1");
    EXPECT_EQ(manager()->get_undo_stack()[1]->get_redo_action_state(), "2");
    EXPECT_EQ(manager()->get_estimated_size(), 2 * (136 + 20 * 1024 * 1024 + 1 + 3 + 11));
    EXPECT_LE(static_cast<std::uint64_t>(manager()->get_estimated_size()), undo_manager::default_size_limit);
}

TEST_F(undo_manager_test, trimming_keeps_the_total_within_the_limit)
{
    recorder owner;
    manager()->set_size_limit(1000);
    // Each action here counts 136 + 11 + 3 + texts.
    struct case_ {
        std::size_t text_size;
        std::size_t kept;
    };
    // With an empty text an action counts 150, so six make 900 and a seventh would pass 1000. At
    // 50 it counts 200, and five reach exactly 1000, which is still allowed. At 5000 a single
    // action exceeds the limit, yet the newest one stays.
    const case_ cases[] = {{0, 6}, {50, 5}, {200, 2}, {350, 2}, {400, 1}, {5000, 1}};
    for (const auto& c : cases) {
        manager()->clear();
        for (int i = 0; i < 10; ++i)
            manager()->push_action(make_action(owner, std::string(c.text_size, 'u'), ""));
        EXPECT_EQ(manager()->get_undo_stack().size(), c.kept) << c.text_size;
        std::int64_t total = 0;
        // A recount from the stack shows that trimming took the right amount off the manager's own
        // total.
        for (const auto& action : manager()->get_undo_stack())
            total += action->estimate_size();
        EXPECT_EQ(manager()->get_estimated_size(), total) << c.text_size;
    }
}

TEST_F(undo_manager_test, an_action_larger_than_the_limit_stays_alone)
{
    recorder owner;
    manager()->push_action(make_action(owner, "small", ""));
    // The undo text alone fills the limit, so the action's fixed cost puts it over. The small
    // action goes, the new one stays.
    manager()->push_action(make_action(owner, std::string(undo_manager::default_size_limit, 'x'), ""));
    ASSERT_EQ(manager()->get_undo_stack().size(), 1u);
    EXPECT_GT(static_cast<std::uint64_t>(manager()->get_estimated_size()), undo_manager::default_size_limit);
}

TEST_F(undo_manager_test, undo_replays_with_recording_off_and_redo_replays_the_inverse)
{
    recorder owner;
    manager()->push_action(make_action(owner, "value=1", "value=2"));
    EXPECT_TRUE(manager()->undo());
    EXPECT_EQ(owner.replayed, std::vector<std::string>{"value=1"});
    EXPECT_FALSE(owner.recording_while_replaying);
    EXPECT_TRUE(manager()->is_enabled());
    EXPECT_TRUE(manager()->get_undo_stack().empty());
    // The estimate covers the undo stack only: it is zero although the inverse now waits on the
    // redo stack.
    EXPECT_EQ(manager()->get_estimated_size(), 0);
    ASSERT_EQ(manager()->get_redo_stack().size(), 1u);

    EXPECT_TRUE(manager()->redo());
    EXPECT_EQ(owner.replayed, (std::vector<std::string>{"value=1", "value=2"}));
    EXPECT_TRUE(manager()->get_redo_stack().empty());
    ASSERT_EQ(manager()->get_undo_stack().size(), 1u);
    // Two inversions give back the original states, so the redone action can be undone again.
    EXPECT_EQ(manager()->get_undo_stack()[0]->get_undo_action_state(), "value=1");

    manager()->clear();
    EXPECT_FALSE(manager()->undo());
    EXPECT_FALSE(manager()->redo());
}

TEST_F(undo_manager_test, every_push_empties_the_redo_stack)
{
    recorder owner;
    manager()->push_action(make_action(owner, "a", "b"));
    manager()->push_action(make_action(owner, "c", "d"));
    manager()->undo();
    manager()->undo();
    ASSERT_EQ(manager()->get_redo_stack().size(), 2u);
    // Both older actions sit on the redo stack by now, so the new one ends up alone on the undo
    // stack.
    manager()->push_action(make_action(owner, "e", "f"));
    EXPECT_TRUE(manager()->get_redo_stack().empty());
    EXPECT_EQ(manager()->get_undo_stack().size(), 1u);
}

TEST_F(undo_manager_test, a_null_action_changes_nothing)
{
    log_capture capture;
    recorder owner;
    manager()->push_action(make_action(owner, "a", "b"));
    manager()->push_action(make_action(owner, "c", "d"));
    manager()->undo();
    manager()->undo();
    const auto size = manager()->get_estimated_size();
    // Unlike a real push, a null one must leave the redo stack alone.
    manager()->push_action(nullptr);
    EXPECT_EQ(manager()->get_undo_stack().size(), 0u);
    EXPECT_EQ(manager()->get_redo_stack().size(), 2u);
    EXPECT_EQ(manager()->get_estimated_size(), size);
    manager()->set_enabled(false);
    // The check for pushes while disabled lets a null action through, so nothing is logged here
    // either.
    manager()->push_action(nullptr);
    EXPECT_EQ(capture.count_containing("KELO_ASSERT"), 0);
}

TEST_F(undo_manager_test, a_push_while_disabled_is_reported_and_still_kept)
{
    log_capture capture;
    recorder owner;
    manager()->set_enabled(false);
    manager()->push_action(make_action(owner, "a", "b"));
    EXPECT_EQ(manager()->get_undo_stack().size(), 1u);
    EXPECT_EQ(capture.count_containing("Assertion: action == 0 || is_enable_\n"
                                       "Msg: No action should be pushed when undo_manager is disabled."),
              1);
}

TEST_F(undo_manager_test, clear_empties_both_stacks)
{
    recorder owner;
    manager()->push_action(make_action(owner, "a", "b"));
    manager()->push_action(make_action(owner, "c", "d"));
    manager()->undo();
    manager()->clear();
    EXPECT_TRUE(manager()->get_undo_stack().empty());
    EXPECT_TRUE(manager()->get_redo_stack().empty());
    EXPECT_EQ(manager()->get_estimated_size(), 0);
}

TEST_F(undo_manager_test, clients_register_once_and_take_their_actions_with_them)
{
    recorder staying;
    manager()->push_action(make_action(staying, "kept", ""));
    {
        recorder leaving;
        EXPECT_TRUE(manager()->is_registered(leaving));
        manager()->register_undoable(leaving);
        manager()->push_action(make_action(leaving, "gone", ""));
        manager()->push_action(make_action(leaving, "gone too", "x"));
        // Puts an action of the leaving client on each stack, so its destructor has to clean both.
        manager()->undo();
        EXPECT_EQ(manager()->get_undo_stack().size(), 2u);
        EXPECT_EQ(manager()->get_redo_stack().size(), 1u);
    }
    // Nothing the manager holds refers to the client that went away.
    ASSERT_EQ(manager()->get_undo_stack().size(), 1u);
    EXPECT_EQ(&manager()->get_undo_stack()[0]->get_owner(), &staying);
    EXPECT_TRUE(manager()->get_redo_stack().empty());
    EXPECT_EQ(manager()->get_estimated_size(), manager()->get_undo_stack()[0]->estimate_size());
    EXPECT_TRUE(manager()->is_registered(staying));
}

TEST_F(undo_manager_test, clients_start_with_undo_enabled)
{
    recorder owner;
    EXPECT_TRUE(owner.is_undo_enabled());
    owner.set_undo_enabled(false);
    EXPECT_FALSE(owner.is_undo_enabled());
    // A copy is a client of its own and must be registered under its own address.
    const recorder copy(owner);
    EXPECT_TRUE(manager()->is_registered(copy));
}

}  // namespace
