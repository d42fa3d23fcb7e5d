/*
 * Exercises the profiler tree that one thread owns: starting a name opens a child of the current
 * node and moves into it, and stopping moves back to the parent. Ids come from the full path, so
 * most tests pass a fixed thread id to get the same ids in each run. The first tests stay on one
 * thread. The later ones reset, switch off, purge or snapshot a tree from another thread, where
 * some effects wait for the owner's next start or stop. Starts and stops have to balance, because
 * the open node decides where a start lands and whether a tree may be dropped.
 */
#include "kelo/monitoring/profiling_data.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/monitoring/profiler_message_writer.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using kelo::monitoring::make_profiler_id;
using kelo::monitoring::profiling_data;
using kelo::test::log_capture;

TEST(profiling_data, the_root_is_named_after_the_thread_under_the_host_prefix)
{
    // The third argument stands in for the id of the calling thread. The root's path, and with it
    // each id below, then no longer depends on the thread that runs the test.
    const profiling_data data("HOST", false, 1234);
    const auto& root = data.get_root()->get_profiler();
    EXPECT_EQ(root.get_name(), "1234");
    EXPECT_EQ(data.get_root()->get_path(), "HOST\\1234");
    EXPECT_EQ(root.get_id(), make_profiler_id("HOST\\1234"));
    EXPECT_EQ(data.get_thread_id(), 1234u);
    EXPECT_EQ(data.get_current_node(), data.get_root());
    // Found by the id a viewer computes for the thread's row.
    EXPECT_EQ(data.get_node(root.get_id()), data.get_root());
}

TEST(profiling_data, a_tree_made_here_belongs_to_the_calling_thread)
{
    const profiling_data data("", false);
    EXPECT_NE(data.get_thread_id(), 0u);
    // With an empty prefix the separator goes as well, so the path is the bare thread number.
    EXPECT_EQ(data.get_root()->get_path(), std::to_string(data.get_thread_id()));
}

TEST(profiling_data, first_start_creates_the_child_and_later_starts_reuse_it)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("draw", false);
    // A literal on purpose: a changed hash would shift both sides of a comparison with
    // make_profiler_id and go unnoticed there.
    EXPECT_EQ(id, 129833958u);
    const auto node = data.get_node(id);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->get_path(), "HOST\\1234\\draw");
    EXPECT_EQ(node->get_parent(), data.get_root());
    EXPECT_EQ(data.get_current_node(), node);
    EXPECT_TRUE(node->get_profiler().is_started());

    data.stop_current_node();
    EXPECT_EQ(data.get_current_node(), data.get_root());
    // A call is counted when it ends. The first start and stop give 1, the second pair below gives
    // 2 on the same node.
    EXPECT_EQ(node->get_profiler().get_cpu_stats().count, 1);

    EXPECT_EQ(data.start("draw", false), id);
    EXPECT_EQ(data.get_current_node(), node);
    data.stop_current_node();
    EXPECT_EQ(data.get_root()->get_children().size(), 1u);
    EXPECT_EQ(node->get_profiler().get_cpu_stats().count, 2);
}

TEST(profiling_data, nested_starts_build_paths_and_ids_from_their_parents)
{
    profiling_data data("HOST", false, 1234);
    data.start("frame", false);
    const std::uint32_t inner = data.start("draw", false);
    EXPECT_EQ(inner, make_profiler_id("HOST\\1234\\frame\\draw"));
    data.stop_current_node();
    data.stop_current_node();
    // The same name elsewhere is another profiler.
    EXPECT_NE(data.start("draw", false), inner);
}

TEST(profiling_data, many_children_are_still_found_by_name_and_by_id)
{
    profiling_data data("", false, 7);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 40; ++i) {
        ids.push_back(data.start("child " + std::to_string(i), false));
        // Closes each child at once, so that the next one lands under the root and not under its
        // predecessor.
        data.stop_current_node();
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(data.start("child " + std::to_string(i), false), ids[static_cast<std::size_t>(i)]);
        data.stop_current_node();
        EXPECT_TRUE(data.start(ids[static_cast<std::size_t>(i)]));
        data.stop_current_node();
    }
    EXPECT_EQ(data.get_root()->get_children().size(), 40u);
    // Three calls: the one that created the child, then one by name and one by id in the second
    // loop.
    EXPECT_EQ(data.get_node(ids[39])->get_profiler().get_cpu_stats().count, 3);
}

TEST(profiling_data, a_name_whose_id_collides_with_a_sibling_reuses_that_sibling)
{
    // Both paths hash to 1850053372 under the thread 1234 without prefix.
    profiling_data data("", false, 1234);
    const std::uint32_t first = data.start("n11318", false);
    data.stop_current_node();
    // The child is matched by id, not by name, so the second name gets no node of its own and its
    // calls are counted under "n11318".
    EXPECT_EQ(data.start("n19990", false), first);
    EXPECT_EQ(data.get_current_node()->get_profiler().get_name(), "n11318");
    data.stop_current_node();
    EXPECT_EQ(data.get_root()->get_children().size(), 1u);
}

TEST(profiling_data, starting_a_profiler_inside_itself_is_refused)
{
    // "1234\\chc7vs" hashes to the id of "1234", the root's path.
    profiling_data data("", false, 1234);
    log_capture log;
    // The id 0 means that nothing was opened. No stop may follow such a start, as it would close
    // the node that was open before, here the root.
    EXPECT_EQ(data.start("chc7vs", false), 0u);
    EXPECT_EQ(log.count_containing("current_node_->get_profiler().get_id() != id"), 1);
    EXPECT_EQ(data.get_current_node(), data.get_root());
    EXPECT_TRUE(data.get_root()->get_children().empty());

    // A start by id looks among the children of the open node. The root is open itself, so its own
    // id is not found there.
    EXPECT_FALSE(data.start(data.get_root()->get_profiler().get_id()));
    const auto texts = log.take_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("current_node_->get_profiler().get_id() != id"), std::string::npos);
    EXPECT_EQ(texts[1], "Profiler: Could not find given profiler with id 2906737406");
}

TEST(profiling_data, a_disabled_open_profiler_opens_nothing_below_it)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t outer = data.start("outer", false);
    // Switching off does not leave the scope: "outer" stays the current node, and starts below it
    // return 0 and create no child until it is left.
    ASSERT_TRUE(data.set_profiler_enabled(outer, false));
    EXPECT_EQ(data.start("inner", false), 0u);
    EXPECT_EQ(data.get_current_node()->get_profiler().get_id(), outer);
    EXPECT_TRUE(data.get_node(outer)->get_children().empty());
}

TEST(profiling_data, start_by_id_opens_only_an_existing_child)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("draw", false);
    data.stop_current_node();

    EXPECT_TRUE(data.start(id));
    EXPECT_EQ(data.get_current_node()->get_profiler().get_id(), id);
    data.stop_current_node();

    // Captures only from here on, so the one expected text belongs to the refused start.
    log_capture log;
    EXPECT_FALSE(data.start(42u));
    const auto texts = log.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Profiler: Could not find given profiler with id 42");
    EXPECT_EQ(data.get_current_node(), data.get_root());
}

TEST(profiling_data, stopping_the_root_leaves_no_open_node)
{
    profiling_data data("HOST", false, 1234);
    // One stop too many moves past the root to null, and the tree has no way back: a later start
    // fails its check on the current node and returns 0.
    data.stop_current_node();
    EXPECT_EQ(data.get_current_node(), nullptr);
    // The root never ran: nothing is counted for it.
    EXPECT_EQ(data.get_root()->get_profiler().get_cpu_stats().count, 0);

    log_capture log;
    EXPECT_EQ(data.start("draw", false), 0u);
    EXPECT_EQ(log.count_containing("current_node_ != nullptr"), 1);
}

TEST(profiling_data, checked_stops_close_only_the_matching_profiler)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("draw", false);
    // Neither call fits the open profiler, one by id and one by name, so "draw" stays open.
    // stop_current_node makes no such check and closes whatever is open.
    data.stop(id + 1);
    data.stop(std::string_view("update"));
    EXPECT_EQ(data.get_current_node()->get_profiler().get_id(), id);
    data.stop(std::string_view("draw"));
    EXPECT_EQ(data.get_current_node(), data.get_root());

    data.start("draw", false);
    data.stop(id);
    EXPECT_EQ(data.get_current_node(), data.get_root());
    EXPECT_EQ(data.get_node(id)->get_profiler().get_cpu_stats().count, 2);
}

TEST(profiling_data, disabling_a_running_profiler_counts_it_and_keeps_the_tree_from_purges)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("draw", false);
    ASSERT_TRUE(data.set_profiler_enabled(id, false));
    // Done by the owner itself, switching off ends the running call and counts it at once. From
    // another thread the count waits until the owner leaves the scope.
    EXPECT_EQ(data.get_node(id)->get_profiler().get_cpu_stats().count, 1);
    // The mark reaches up to the root. A purge of any node above would otherwise remove the
    // disabled profiler, and its switched-off state with it.
    EXPECT_FALSE(data.get_root()->is_purgeable());
    EXPECT_FALSE(data.get_node(id)->is_purgeable());
    // The result tells whether the id was found, and 42 belongs to no node here.
    EXPECT_FALSE(data.set_profiler_enabled(42u, false));

    // Its stop only returns to the root: a disabled profiler counts nothing.
    data.stop_current_node();
    EXPECT_EQ(data.get_node(id)->get_profiler().get_cpu_stats().count, 1);
    EXPECT_FALSE(data.reset_stats(true));
    EXPECT_TRUE(data.get_node(id));
}

TEST(profiling_data, a_disabled_root_keeps_its_statistics_and_subtree_through_resets)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("draw", false);
    data.stop_current_node();
    ASSERT_TRUE(data.set_profiler_enabled(data.get_root()->get_profiler().get_id(), false));
    // Switching off a second time still succeeds, because the id is found even though nothing
    // changes.
    ASSERT_TRUE(data.set_profiler_enabled(data.get_root()->get_profiler().get_id(), false));
    // Allows purging again by hand, so that only the disabled state of the root is left to protect
    // the count and the subtree.
    data.get_root()->set_purgeable(true);

    EXPECT_FALSE(data.reset_stats(true));
    EXPECT_FALSE(data.is_dropped());
    EXPECT_EQ(data.get_node(id)->get_profiler().get_cpu_stats().count, 1);
}

// What a period leaves of a child "x" of the root, set up by `setup`.
struct purge_case {
    // Printed when an expectation fails, since all cases run through the same checks.
    const char* what;
    // Runs after the counts were emptied, so "x" has no calls in the period unless the setup makes
    // one.
    std::function<void(profiling_data&, std::uint32_t x)> setup;
    bool purge;
    // Whether "x" is expected in both the tree and the index after the reset.
    bool kept;
};

TEST(profiling_data, purges_drop_only_idle_children_outside_open_scopes)
{
    const auto nothing = [](profiling_data&, std::uint32_t) {};
    const purge_case cases[] = {
        {"idle child, purging", nothing, true, false},
        {"idle child, plain reset", nothing, false, true},
        {"child with a call this period",
         [](profiling_data& data, std::uint32_t x) {
             data.start(x);
             data.stop_current_node();
         },
         true, true},
        {"running child", [](profiling_data& data, std::uint32_t x) { data.start(x); }, true, true},
        {"disabled child", [](profiling_data& data, std::uint32_t x) { data.set_profiler_enabled(x, false); }, true,
         true},
        {"child not purgeable", [](profiling_data& data, std::uint32_t x) { data.get_node(x)->set_purgeable(false); },
         true, true},
        {"open scope that stopped running and has no calls",
         [](profiling_data& data, std::uint32_t x) {
             data.start(x);
             data.start("inner", false);
             // Another thread switches it off and on while the owner is inside.
             data.set_profiler_enabled(x, false);
             data.set_profiler_enabled(x, true);
             // By now "x" is open but not measuring, and its count is 0. Being on the path to the
             // open "inner" is all that keeps it.
             data.reset_stats(false);
         },
         true, true},
    };
    for (const auto& c : cases) {
        profiling_data data("HOST", false, 1234);
        const std::uint32_t x = data.start("x", false);
        const std::uint32_t below = data.start("below", false);
        data.stop_current_node();
        data.stop_current_node();
        // Empties the counts left by building the tree. With its first call still counted, "x"
        // would pass as used in this period and survive the purge.
        data.reset_stats(false);
        c.setup(data, x);
        // An open scope elsewhere keeps the thread's tree from being dropped whole.
        if (data.get_current_node() == data.get_root())
            data.start("other", false);

        // The result tells whether the whole tree was dropped. Some scope is open in each case, so
        // it has to be false even when "x" goes.
        EXPECT_FALSE(data.reset_stats(c.purge)) << c.what;
        const bool in_tree = data.get_root()->get_child(x) != nullptr;
        EXPECT_EQ(in_tree, c.kept) << c.what;
        // The index follows the tree, a dropped subtree included.
        EXPECT_EQ(data.get_node(x) != nullptr, c.kept) << c.what;
        if (!c.kept) {
            EXPECT_EQ(data.get_node(below), nullptr) << c.what;
        }
    }
}

TEST(profiling_data, a_purged_profiler_comes_back_as_a_new_indexed_node)
{
    profiling_data data("HOST", false, 1234);
    // Stays open for the whole test. With no open scope the purge would drop the tree itself, and
    // the start of "x" below would be refused.
    data.start("keep", false);
    const std::uint32_t x = data.start("x", false);
    data.stop_current_node();
    const auto old_node = data.get_node(x);
    // It takes two resets: the first empties the count of the call just made, the second finds "x"
    // without calls and removes it. A single purging reset would see the count 1 and keep it.
    data.reset_stats(false);
    data.reset_stats(true);
    EXPECT_EQ(data.get_node(x), nullptr);

    EXPECT_EQ(data.start("x", false), x);
    const auto new_node = data.get_node(x);
    EXPECT_NE(new_node, old_node);
    EXPECT_EQ(data.get_current_node(), new_node);
    // Switching it off acts on the profiler that runs, not on a dropped copy.
    data.set_profiler_enabled(x, false);
    EXPECT_FALSE(new_node->get_profiler().is_enabled());
}

TEST(profiling_data, the_open_scope_survives_a_purge_and_closes_normally)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t outer = data.start("outer", false);
    const std::uint32_t inner = data.start("inner", false);
    // Off and on again ends the running call of "outer" but leaves the scope open. The two resets
    // then empty its count and purge, so only its place above the open "inner" holds it.
    data.set_profiler_enabled(outer, false);
    data.set_profiler_enabled(outer, true);
    data.reset_stats(false);
    data.reset_stats(true);

    data.stop_current_node();
    EXPECT_EQ(data.get_current_node()->get_profiler().get_id(), outer);
    data.stop_current_node();
    EXPECT_EQ(data.get_current_node(), data.get_root());
    // "inner" kept running through both resets, so its stop counts one call in the new period.
    EXPECT_EQ(data.get_node(inner)->get_profiler().get_cpu_stats().count, 1);
}

TEST(profiling_data, an_idle_tree_is_dropped_and_refuses_further_starts)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("draw", false);
    data.stop_current_node();
    // Empties the count of the call just made, so that the purging reset below meets a tree with
    // no calls and no open scope.
    EXPECT_FALSE(data.reset_stats(false));
    EXPECT_TRUE(data.reset_stats(true));
    EXPECT_TRUE(data.is_dropped());

    // Its thread makes a new tree; this one opens nothing any more.
    EXPECT_EQ(data.start("draw", false), 0u);
    EXPECT_FALSE(data.start(id));
    EXPECT_EQ(data.get_current_node(), data.get_root());
}

TEST(profiling_data, a_tree_inside_an_open_scope_is_never_dropped)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("frame", false);
    // "frame" is still in its first call and has a count of 0, so the open scope alone keeps the
    // tree. The call is counted as usual once it ends.
    EXPECT_FALSE(data.reset_stats(true));
    EXPECT_FALSE(data.is_dropped());
    data.stop_current_node();
    EXPECT_EQ(data.get_node(id)->get_profiler().get_cpu_stats().count, 1);
}

TEST(profiling_data, copies_cover_every_indexed_profiler_in_id_order)
{
    profiling_data data("HOST", false, 1234);
    data.start("a", false);
    data.start("b", false);
    data.stop_current_node();
    data.stop_current_node();
    std::vector<std::shared_ptr<kelo::monitoring::profiler>> copies;
    data.copy_profilers(copies);
    // The root counts as an indexed profiler too: the root, "a" and "b" below "a" make three.
    ASSERT_EQ(copies.size(), 3u);
    // Strictly ascending, which also rules out the same id appearing twice.
    for (std::size_t i = 1; i < copies.size(); ++i)
        EXPECT_LT(copies[i - 1]->get_id(), copies[i]->get_id());
    // Each copy is an object of its own, so a reader can go through it while the owner goes on
    // measuring in the live one.
    for (const auto& copy : copies)
        EXPECT_NE(copy.get(), &data.get_node(copy->get_id())->get_profiler());
}

TEST(profiling_data, threads_measure_in_their_own_trees_while_another_snapshots)
{
    constexpr int workers = 8;
    // Both minimums must be met before a worker leaves its loop, so neither side can finish before
    // the two have overlapped for a while.
    constexpr int min_rounds = 1000;
    constexpr int min_snapshots = 30;
    kelo::monitoring::thread_map threads;
    std::vector<std::shared_ptr<profiling_data>> trees;
    for (int i = 0; i < workers; ++i) {
        // Built here on behalf of the workers, hence the explicit ids 100 to 107. The map is
        // complete before the first worker starts and does not change while frames are serialized
        // from it.
        trees.push_back(std::make_shared<profiling_data>("HOST", false, static_cast<std::uint32_t>(100 + i)));
        threads[static_cast<std::uint32_t>(100 + i)] = trees.back();
    }

    // The counters order the phases: all outer scopes open, then measuring against snapshots, then
    // the last snapshot finished, and only then the outer scopes closed.
    std::atomic<int> opened{0};
    std::atomic<int> measured{0};
    std::atomic<int> snapshots{0};
    std::atomic<bool> snapshots_done{false};
    std::vector<std::thread> pool;
    for (int i = 0; i < workers; ++i) {
        pool.emplace_back([&, i] {
            profiling_data& data = *trees[static_cast<std::size_t>(i)];
            // Open while snapshots run, so purges never drop this thread's tree.
            data.start("outer", false);
            opened.fetch_add(1);
            for (int round = 0; round < min_rounds || snapshots.load() < min_snapshots; ++round) {
                const std::uint32_t level1 = data.start("level 1", false);
                // Four names in turn, so nodes are reused between purges and created anew after
                // one.
                data.start("level 2 " + std::to_string(round % 4), false);
                data.stop_current_node();
                data.stop_current_node();
                // A purge may have dropped it in between; then there is nothing to open.
                if (data.start(level1))
                    data.stop(level1);
                // Leaves the snapshot thread a core on a busy machine.
                if (round % 256 == 0)
                    std::this_thread::yield();
            }
            measured.fetch_add(1);
            // Waits with "outer" still open. The last snapshot may be running yet, and its purge
            // could drop a tree whose scopes are all closed.
            while (!snapshots_done.load())
                std::this_thread::yield();
            data.stop_current_node();
        });
    }

    // The very first snapshot purges, since 0 % 3 is 0, so it must not begin before each tree has
    // its open scope.
    while (opened.load() < workers)
        std::this_thread::yield();
    while (measured.load() < workers) {
        std::ostringstream frame;
        std::ostringstream header;
        EXPECT_TRUE(kelo::monitoring::serialize_frame(threads, "HOST", frame));
        EXPECT_TRUE(kelo::monitoring::serialize_header(threads, "HOST", header));
        kelo::monitoring::profiler_message frame_message;
        kelo::monitoring::profiler_message header_message;
        EXPECT_TRUE(kelo::monitoring::deserialize(frame.str(), frame_message));
        EXPECT_TRUE(kelo::monitoring::deserialize(header.str(), header_message));
        // Each thread's tree appears as one child of the message's root, so eight workers give
        // eight children.
        EXPECT_EQ(header_message.root.children.size(), static_cast<std::size_t>(workers));

        std::vector<std::shared_ptr<kelo::monitoring::profiler>> copies;
        for (const auto& data : trees) {
            data->copy_profilers(copies);
            // Snapshots 0, 3, 6 and so on purge, the ones between only reset. No tree may be
            // dropped, as "outer" is open in each.
            EXPECT_FALSE(data->reset_stats(snapshots.load() % 3 == 0));
        }
        // Counted after the resets, so the workers wait for complete snapshots. They report as
        // measured only after 30 of them, which keeps this loop going at least that long.
        snapshots.fetch_add(1);
    }
    // Has to come before the joins: the workers spin on this flag and would never end without it.
    snapshots_done.store(true);
    for (auto& worker : pool)
        worker.join();

    for (const auto& data : trees) {
        EXPECT_EQ(data->get_current_node(), data->get_root());
        // Finds the node by the id derived from its name, as the workers kept none. It must have
        // outlived the purges in its old place.
        const auto outer = data->get_node(data->get_root()->get_child_id("outer"));
        ASSERT_TRUE(outer);
        EXPECT_EQ(outer->get_parent(), data->get_root());
        EXPECT_FALSE(outer->get_profiler().is_started());
    }
}

// Runs a call on another thread, as the timer threads and the view do.
void elsewhere(const std::function<void()>& call)
{
    // Joined at once, so the call is over on return and whatever it captured by reference is still
    // alive. The owner does nothing meanwhile: these tests check the handover between threads, not
    // races.
    std::thread(call).join();
}

TEST(profiling_data, a_reset_from_another_thread_empties_what_readers_see_at_once)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("draw", false);
    data.stop_current_node();
    elsewhere([&] { EXPECT_FALSE(data.reset_stats(false)); });

    const auto snapshot = data.take_snapshot();
    // Two entries, the root and then "draw".
    ASSERT_EQ(snapshot.entries.size(), 2u);
    EXPECT_EQ(snapshot.entries[1].node, data.get_node(id));
    // The owner has not touched the tree since the reset, yet the old call is already gone from
    // what a reader gets.
    EXPECT_EQ(snapshot.entries[1].state.cpu.count, 0);
    EXPECT_FALSE(snapshot.entries[1].state.cpu.has_data());
    // The owner's next call counts from empty.
    ASSERT_TRUE(data.start(id));
    data.stop(id);
    EXPECT_EQ(data.get_node(id)->get_profiler().get_cpu_stats().count, 1);
}

TEST(profiling_data, a_purge_from_another_thread_is_carried_out_by_the_owners_next_start)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t outer = data.start("outer", false);
    const std::uint32_t idle = data.start("idle", false);
    data.stop_current_node();
    const std::uint32_t inner = data.start("inner", false);
    // Empties the one call of "idle", which makes it the node that the coming purge may remove.
    data.reset_stats(false);

    // The owner sits in "inner", which had no call in the period either.
    elsewhere([&] { EXPECT_FALSE(data.reset_stats(true)); });
    // The other thread only leaves a request. The nodes stay until the owner acts on it, so the
    // owner's tree does not change behind its back.
    EXPECT_TRUE(data.get_node(idle));

    EXPECT_NE(data.start("deeper", false), 0u);
    EXPECT_EQ(data.get_node(idle), nullptr);
    // Never a node a thread is inside.
    EXPECT_TRUE(data.get_node(inner));
    EXPECT_TRUE(data.get_node(outer));
    // Three stops for the three open scopes, "deeper", "inner" and "outer".
    data.stop_current_node();
    data.stop_current_node();
    data.stop_current_node();
    EXPECT_EQ(data.get_current_node(), data.get_root());
    EXPECT_EQ(data.get_node(inner)->get_profiler().get_cpu_stats().count, 1);
}

TEST(profiling_data, a_profiler_switched_off_from_another_thread_is_counted_when_its_owner_leaves_it)
{
    profiling_data data("HOST", false, 1234);
    const std::uint32_t id = data.start("draw", false);
    elsewhere([&] { EXPECT_TRUE(data.set_profiler_enabled(id, false)); });
    // The mark against purging is set at once, without waiting for the owner.
    EXPECT_FALSE(data.get_root()->is_purgeable());
    // The call is still open on its owner's side, so it is not counted yet. The owner's stop below
    // ends it and brings the count to 1.
    EXPECT_EQ(data.get_node(id)->get_profiler().get_cpu_stats().count, 0);

    data.stop_current_node();
    EXPECT_EQ(data.get_current_node(), data.get_root());
    EXPECT_EQ(data.get_node(id)->get_profiler().get_cpu_stats().count, 1);
    EXPECT_FALSE(data.get_node(id)->get_profiler().is_started());
}

TEST(profiling_data, a_tree_dropped_from_another_thread_refuses_its_owners_next_start)
{
    profiling_data data("HOST", false, 1234);
    data.start("draw", false);
    data.stop_current_node();
    data.reset_stats(false);
    // With no scope open the drop takes effect right away and returns true, unlike the purge of
    // single nodes, which waits for the owner.
    elsewhere([&] { EXPECT_TRUE(data.reset_stats(true)); });
    EXPECT_EQ(data.start("draw", false), 0u);
}

TEST(profiling_data, a_drop_racing_the_owners_outermost_start_never_lands_inside_a_scope)
{
    // Each round races one drop against an owner going in and out of scopes:
    // either the drop waits for an idle moment, or the start sees the drop
    // and opens nothing.
    for (int round = 0; round < 200; ++round) {
        profiling_data data("HOST", false, 1234);
        // Holds the dropper back until the owner is about to enter its loop, so that the two
        // really overlap.
        std::atomic<bool> go{false};
        std::thread dropper([&] {
            while (!go.load())
                std::this_thread::yield();
            // A refused attempt means that the owner was not idle, so it tries again until one
            // lands between two outermost scopes.
            while (!data.reset_stats(true)) {
            }
        });
        int refusals = 0;
        int inside_dropped = 0;
        go.store(true);
        while (refusals == 0) {
            const std::uint32_t outer = data.start("outer", false);
            // The drop came first. Nothing was opened, so there is nothing to stop either.
            if (outer == 0) {
                ++refusals;
                break;
            }
            // From here until "outer" is stopped, the tree must not turn dropped and a nested
            // start must succeed. Each breach adds one, and the sum has to stay 0.
            inside_dropped += data.is_dropped() ? 1 : 0;
            inside_dropped += data.start("inner", false) == 0 ? 1 : 0;
            data.stop_current_node();
            inside_dropped += data.is_dropped() ? 1 : 0;
            data.stop(outer);
        }
        // The owner can see the drop before the dropper's last reset has returned, and the tree
        // ends with this round.
        dropper.join();
        EXPECT_EQ(inside_dropped, 0);
        EXPECT_TRUE(data.is_dropped());
        EXPECT_EQ(data.get_current_node(), data.get_root());
    }
}

TEST(profiling_data, gpu_samples_arriving_during_ticks_and_frame_captures_stay_whole)
{
    // The GL thread owns the tree, measures on it and adds the samples the
    // way the GPU timing collects them; the timer thread resets, purges and
    // captures frames meanwhile.
    constexpr int frames = 300;
    kelo::monitoring::thread_map threads;
    std::shared_ptr<profiling_data> tree;
    std::atomic<bool> ready{false};
    std::atomic<bool> done{false};
    std::thread gl([&] {
        tree = std::make_shared<profiling_data>("HOST", false, 7);
        // Opened before the tree is announced and closed only after the last tick, so that no
        // purge can drop the tree as a whole.
        tree->start("frame", false);
        ready.store(true);
        while (!done.load()) {
            // As the GPU timing's list does, keeps the profiler it samples
            // alive (a purge may drop the node in between).
            tree->start("draw", true);
            const auto draw = tree->get_current_node();
            tree->stop_current_node();
            kelo::monitoring::profiler& timed = draw->get_profiler();
            // Held across both calls, so that nothing else taking this lock gets in between the
            // rotation and its sample.
            std::lock_guard<std::recursive_mutex> lock(timed.get_mutex());
            timed.rotate_gpu_queries();
            timed.add_gpu_sample(2.0, 16.0);
        }
        tree->stop_current_node();
    });
    // The other thread assigns the pointer before it sets the flag, so the tree may be read here
    // only once the flag is seen.
    while (!ready.load())
        std::this_thread::yield();
    threads[7] = tree;

    int torn = 0;
    for (int i = 0; i < frames; ++i) {
        std::ostringstream frame;
        EXPECT_TRUE(kelo::monitoring::serialize_frame(threads, "HOST", frame));
        std::vector<std::shared_ptr<kelo::monitoring::profiler>> copies;
        tree->copy_profilers(copies);
        for (const auto& copy : copies) {
            const auto& gpu = copy->get_gpu_stats();
            // Each sample is 2.0 out of 16.0, so three of them must give a total of 6.0, a minimum
            // and maximum of 2.0 and a usage of 100 * 2 / 16 = 12.5. These values are exact in
            // binary floating point, so plain comparison works. Empty statistics are skipped.
            if (gpu.count != 0 && (gpu.total != 2.0 * gpu.count || gpu.min != 2.0 || gpu.max != 2.0 ||
                                   gpu.usage != 12.5))
                ++torn;
        }
        // Rounds 0, 10, 20 and so on purge, which may remove "draw" between its stop and its
        // sample on the GL thread.
        EXPECT_FALSE(tree->reset_stats(i % 10 == 0));
    }
    // Must precede the join, as the GL thread measures until it sees this flag.
    done.store(true);
    gl.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
