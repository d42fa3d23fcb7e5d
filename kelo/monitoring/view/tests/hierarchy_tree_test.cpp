/*
 * Checks the tree of hosts, threads and profilers that grows out of merged JSON headers, and the
 * walks and switches that work on it. Most tests merge two_threads for HOST with a time stamp
 * through merge(), then pick entries by their backslash path with node_at(). The results are read
 * from the entries themselves: active and visible tell what is switched on and shown, change_time
 * which side changed an entry last, and row_state what a list still has to do for its row. No list
 * takes part, so tests that need a shown row write row_state by hand.
 */
#include "kelo/monitoring/view/hierarchy_tree.h"

#include "kelo/monitoring/profiler_id.h"
#include "kelo/monitoring/profiling_data.h"
#include "kelo/monitoring/view/tests/view_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kelo::monitoring {

using kelo::monitoring::test::merge;
using kelo::monitoring::test::node_at;
using kelo::monitoring::test::recording_target;

namespace {

// HOST: thread 4242 with Frame > (DrawScene > Mesh, GpuWait); thread 17 with Net > recv.
const std::string two_threads =
    R"([{"n":"4242","c":[{"n":"Frame","c":[{"n":"DrawScene","c":[{"n":"Mesh"}]},{"n":"GpuWait"}]}]},)"
    R"({"n":"17","c":[{"n":"Net","c":[{"n":"recv"}]}]}])";

// The nine entries two_threads gives under HOST: the host, two threads and six profilers. A test
// compares this size with the host's entry map, so a profiler added to the JSON needs its path
// here too.
const std::vector<std::string> all_paths{
    "HOST",           "HOST\\4242\\Frame\\DrawScene\\Mesh", "HOST\\4242\\Frame\\DrawScene", "HOST\\4242\\Frame",
    "HOST\\4242",     "HOST\\4242\\Frame\\GpuWait",        "HOST\\17",                     "HOST\\17\\Net",
    "HOST\\17\\Net\\recv"};

// A set, so the expected paths can be written down in tree order whatever order for_each_node
// visits the entries in.
std::set<std::string> visible_paths(const view_data& data)
{
    std::set<std::string> visible;
    data.for_each_node([&visible](const hierarchy_node& node) {
        if (node.visible)
            visible.insert(node.path);
    });
    return visible;
}

}  // namespace

TEST(hierarchy_tree, entries_take_the_ids_hosts_give_their_paths)
{
    // The literals pin the hash itself: a changed hash would still agree with itself on both sides
    // of a comparison, but not with these numbers.
    EXPECT_EQ(make_profiler_id("draw"), 2248293938u);
    EXPECT_EQ(make_profiler_id("1234\\draw"), 349051790u);

    host_nodes nodes;
    const auto root = make_root_node();
    const auto top = get_or_create_child(0, "1234", true, root, nodes);
    // With 0 passed as the id, draw ends up with the id of its whole path, 349051790, and not with
    // 2248293938, the id of the bare name. The root adds nothing to the path, which starts at
    // "1234".
    const auto draw = get_or_create_child(0, "draw", true, top, nodes);
    EXPECT_EQ(draw->path, "1234\\draw");
    EXPECT_EQ(draw->id, 349051790u);

    // A host's own profilers carry the ids of the view's entries.
    view_data data;
    merge(data, "HOST", 1, two_threads);
    profiling_data thread("HOST", false, 4242);
    const std::uint32_t frame = thread.start("Frame", false);
    // Started while Frame is still running, so it nests below Frame and gets the id of
    // HOST\4242\Frame\DrawScene.
    const std::uint32_t scene = thread.start("DrawScene", false);
    EXPECT_EQ(node_at(data, "HOST\\4242\\Frame")->id, frame);
    EXPECT_EQ(node_at(data, "HOST\\4242\\Frame\\DrawScene")->id, scene);
    EXPECT_EQ(node_at(data, "HOST\\4242")->id, thread.get_root()->get_profiler().get_id());
}

TEST(hierarchy_tree, merged_entries_are_typed_by_depth_and_merged_once)
{
    view_data data;
    merge(data, "HOST", 1, two_threads);
    merge(data, "HOST", 2, two_threads);
    ASSERT_EQ(data.root->children.size(), 1u);
    // The host's map holds the host entry too, hence nine and not eight after two merges of the
    // same header.
    EXPECT_EQ(data.hosts.at("HOST").size(), all_paths.size());
    EXPECT_EQ(node_at(data, "HOST")->kind, hierarchy_node::kind_host);
    EXPECT_EQ(node_at(data, "HOST\\17")->kind, hierarchy_node::kind_thread);
    EXPECT_EQ(node_at(data, "HOST\\17\\Net\\recv")->kind, hierarchy_node::kind_profiler);
    // The depth counts path components: HOST is 1, 17 is 2, Net is 3 and recv is 4.
    EXPECT_EQ(node_at(data, "HOST\\17\\Net\\recv")->get_depth(), 4);
    EXPECT_EQ(node_at(data, "HOST\\4242\\Frame")->children.size(), 2u);
    // Entries without rows yet still wait for them after the second header.
    for (const auto& path : all_paths)
        EXPECT_EQ(node_at(data, path)->row_state, hierarchy_node::row_create) << path;

    // The local host's entry says so; its path (and so every id) does not.
    view_data local;
    // The third argument names the local host. Since it equals the header's host, the shown name
    // gets the prefix while the path stays plain.
    merge_header(local, kelo::monitoring::test::header_message("HOST", 1, two_threads), "HOST");
    EXPECT_EQ(node_at(local, "HOST")->name, "(LOCAL) HOST");
    EXPECT_EQ(node_at(local, "HOST\\17")->id, node_at(data, "HOST\\17")->id);
}

TEST(hierarchy_tree, a_deep_active_profiler_makes_its_ancestors_visible)
{
    view_data data;
    merge(data, "HOST", 1,
          R"([{"n":"4242","a":false,"c":[{"n":"Frame","a":false,"c":[{"n":"DrawScene","a":false,)"
          R"("c":[{"n":"Mesh"}]},{"n":"GpuWait","a":false}]}]},{"n":"17","a":false,"c":[{"n":"Net","a":false}]}])");
    // The JSON has flags for threads and profilers alone, so the root and the host are switched
    // off by hand. Mesh is then the one active entry, and what becomes visible above it is visible
    // through Mesh.
    data.root->active = false;
    node_at(data, "HOST")->active = false;
    EXPECT_TRUE(update_visible_active(*data.root));
    EXPECT_EQ(visible_paths(data),
              (std::set<std::string>{"HOST", "HOST\\4242", "HOST\\4242\\Frame", "HOST\\4242\\Frame\\DrawScene",
                                     "HOST\\4242\\Frame\\DrawScene\\Mesh"}));

    node_at(data, "HOST\\4242\\Frame\\DrawScene\\Mesh")->plotted = true;
    // Thread 17 is not plotted itself; it has to appear in the result because Net below it is.
    node_at(data, "HOST\\17\\Net")->plotted = true;
    update_visible_plotted(*data.root);
    EXPECT_EQ(visible_paths(data),
              (std::set<std::string>{"HOST", "HOST\\4242", "HOST\\4242\\Frame", "HOST\\4242\\Frame\\DrawScene",
                                     "HOST\\4242\\Frame\\DrawScene\\Mesh", "HOST\\17", "HOST\\17\\Net"}));

    set_visible_recursive(*data.root, true);
    // This header has no recv, so the count is taken from the host's own map and not from
    // all_paths.
    EXPECT_EQ(visible_paths(data).size(), data.hosts.at("HOST").size());
}

TEST(hierarchy_tree, the_thread_id_is_the_second_path_component)
{
    struct case_ {
        const char* path;
        int thread_id;
    };
    // Both separators split the path, and digits are read as far as they go: "12ab" gives 12 and "
    // 7" gives 7. A number too large for an int, a missing component or one without leading digits
    // gives 0. An empty first component still counts, so "\5" is thread 5, while the 4242 in third
    // place is ignored.
    const case_ cases[] = {
        {"HOST\\4242\\Frame", 4242}, {"HOST", 0},          {"HOST/4242/Frame", 4242}, {"HOST\\4242", 4242},
        {"HOST/17\\a", 17},          {"", 0},              {"HOST\\x\\4242", 0},     {"HOST\\12ab\\c", 12},
        {"HOST\\ 7", 7},             {"HOST\\99999999999", 0}, {"\\5", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thread_id_of_path(c.path), c.thread_id) << c.path;
}

TEST(hierarchy_tree, an_older_header_does_not_undo_a_change_made_in_the_view)
{
    view_data data;
    recording_target target;
    merge(data, "HOST", 5000, two_threads);
    const auto frame = node_at(data, "HOST\\4242\\Frame");
    frame->row_state = hierarchy_node::row_shown;

    // The clock of the change lies between the headers that follow: 5500 is older than 6000 and
    // loses, 7000 is newer and wins.
    target.now = 6000;
    set_active(*frame, false, true, target);
    EXPECT_FALSE(frame->active);
    EXPECT_EQ(frame->change_time, 6000u);

    // Built before the change: it still says active, and loses.
    frame->row_state = hierarchy_node::row_shown;
    merge(data, "HOST", 5500, two_threads);
    EXPECT_FALSE(frame->active);
    EXPECT_EQ(frame->change_time, 6000u);
    EXPECT_EQ(frame->row_state, hierarchy_node::row_shown);

    // A newer header wins and asks for the row to be rebuilt.
    merge(data, "HOST", 7000, two_threads);
    EXPECT_TRUE(frame->active);
    EXPECT_EQ(frame->change_time, 7000u);
    EXPECT_EQ(frame->row_state, hierarchy_node::row_rebuild);
}

TEST(hierarchy_tree, deactivation_reaches_the_subtree_and_activation_only_when_asked)
{
    view_data data;
    recording_target target;
    merge(data, "HOST", 1, two_threads);
    const auto frame = node_at(data, "HOST\\4242\\Frame");
    const auto mesh = node_at(data, "HOST\\4242\\Frame\\DrawScene\\Mesh");

    // The third argument asks for the subtree, yet false does not hold back a deactivation: Frame
    // and the three profilers below it go off, with one call to the target for each of the four.
    set_active(*frame, false, false, target);
    for (const auto& path : {"HOST\\4242\\Frame", "HOST\\4242\\Frame\\DrawScene", "HOST\\4242\\Frame\\GpuWait",
                             "HOST\\4242\\Frame\\DrawScene\\Mesh"}) {
        EXPECT_FALSE(node_at(data, path)->active) << path;
        EXPECT_EQ(node_at(data, path)->row_state, hierarchy_node::row_rebuild) << path;
    }
    ASSERT_EQ(target.calls.size(), 4u);
    EXPECT_EQ(target.calls[0], std::make_tuple(4242u, frame->id, false));

    // Here the same false does count: Frame comes on alone and Mesh stays off.
    set_active(*frame, true, false, target);
    EXPECT_TRUE(frame->active);
    EXPECT_FALSE(mesh->active);

    // Upwards: the entry and its ancestors; ones already on keep their state.
    const auto host = node_at(data, "HOST");
    // The host was never switched off, so the upward walk has to leave its row state and its stamp
    // of 1 from the merge alone. DrawScene was off and comes on; GpuWait is no ancestor of Mesh
    // and stays off.
    host->row_state = hierarchy_node::row_shown;
    target.now = 3000;
    set_active_upwards(*mesh, true, hierarchy_node::row_create, target);
    EXPECT_TRUE(mesh->active);
    EXPECT_EQ(mesh->row_state, hierarchy_node::row_create);
    EXPECT_EQ(mesh->change_time, 3000u);
    EXPECT_TRUE(node_at(data, "HOST\\4242\\Frame\\DrawScene")->active);
    EXPECT_EQ(host->row_state, hierarchy_node::row_shown);
    EXPECT_EQ(host->change_time, 1u);
    EXPECT_FALSE(node_at(data, "HOST\\4242\\Frame\\GpuWait")->active);
}

TEST(hierarchy_tree, walks_visit_every_entry_in_tree_order)
{
    view_data data;
    merge(data, "HOST", 1, two_threads);
    node_list all;
    // The walk leaves out the entry it starts from: the names begin with Frame, not with 4242.
    collect_all(*node_at(data, "HOST\\4242"), all);
    std::vector<std::string> names;
    for (const auto& node : all)
        names.push_back(node->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Frame", "DrawScene", "Mesh", "GpuWait"}));

    // The entry's own address serves as a row pointer that is not null; this test compares it with
    // nullptr and does not follow it.
    for (const auto& node : all)
        node->row = reinterpret_cast<kelo::wixel::list_item*>(node.get());
    recursive_clear_dirty(*node_at(data, "HOST\\4242"), 0);
    for (const auto& node : all) {
        EXPECT_EQ(node->row, nullptr);
        EXPECT_EQ(node->row_state, hierarchy_node::row_create);
    }
    // The second argument picks the state left behind: 0 gave row_create above, row_none gives
    // row_none. Thread 17 lies outside the walked subtree and keeps row_create from the merge.
    recursive_clear_dirty(*node_at(data, "HOST\\4242"), hierarchy_node::row_none);
    EXPECT_EQ(node_at(data, "HOST\\4242\\Frame\\GpuWait")->row_state, hierarchy_node::row_none);
    EXPECT_EQ(node_at(data, "HOST\\17")->row_state, hierarchy_node::row_create);
}

}  // namespace kelo::monitoring
