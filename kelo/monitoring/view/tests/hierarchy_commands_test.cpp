/*
 * Checks the commands that switch profilers on and off, filter the rows by text or state, and plot
 * a curve. The fixture merges two small hosts into the view's data; a fake list supplies the
 * selection and keeps the flags and rebuilds asked of it, and a recording target keeps the calls
 * sent out. Tests run a command, then compare the sets of inactive or visible paths and the list's
 * flags with what is expected. Flags gather over several commands, so tests that care about one
 * command clear them first.
 */
#include "kelo/monitoring/view/hierarchy_commands.h"

#include "kelo/monitoring/view/plot_view.h"
#include "kelo/monitoring/view/tests/view_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kelo::monitoring {

using kelo::monitoring::test::fake_list;
using kelo::monitoring::test::merge;
using kelo::monitoring::test::node_at;
using kelo::monitoring::test::recording_target;
namespace flags = kelo::monitoring::hierarchy_flags;

namespace {

// "n" is an entry's name and "c" its children; the outermost entries are the threads. Host A has
// threads 4242 and 17, host B only thread 9.
const std::string host_a =
    R"([{"n":"4242","c":[{"n":"Frame","c":[{"n":"DrawScene","c":[{"n":"Mesh"}]},{"n":"GpuWait"}]}]},)"
    R"({"n":"17","c":[{"n":"Net","c":[{"n":"recv"}]}]}])";
const std::string host_b = R"([{"n":"9","c":[{"n":"Update"}]}])";

class hierarchy_commands_test : public testing::Test {
protected:
    void SetUp() override
    {
        merge(data_, "A", 1, host_a);
        merge(data_, "B", 1, host_b);
    }

    // Takes a plain function pointer, so a lambda passed here cannot capture anything. The paths
    // come back as a set, which makes the comparisons independent of tree order.
    std::set<std::string> paths_where(bool (*test)(const hierarchy_node&)) const
    {
        std::set<std::string> found;
        data_.for_each_node([&](const hierarchy_node& node) {
            if (test(node))
                found.insert(node.path);
        });
        return found;
    }
    std::set<std::string> inactive() const
    {
        return paths_where([](const hierarchy_node& node) { return !node.active; });
    }
    std::set<std::string> visible() const
    {
        return paths_where([](const hierarchy_node& node) { return node.visible; });
    }

    view_data data_;
    recording_target target_;
    fake_list list_{data_};
};

// The ten entries below the hosts. "A" and "B" themselves are left out because switching
// everything off does not touch them.
const std::set<std::string> every_thread_subtree{
    "A\\4242", "A\\4242\\Frame",   "A\\4242\\Frame\\DrawScene", "A\\4242\\Frame\\DrawScene\\Mesh",
    "A\\4242\\Frame\\GpuWait", "A\\17", "A\\17\\Net", "A\\17\\Net\\recv", "B\\9", "B\\9\\Update"};
// What a search for "draw" shows: the matching entry and its ancestors. Mesh lies below the match
// and is not part of it.
const std::set<std::string> draw_branch{"A", "A\\4242", "A\\4242\\Frame", "A\\4242\\Frame\\DrawScene"};

std::set<std::string> every_entry()
{
    std::set<std::string> all = every_thread_subtree;
    all.insert({"A", "B"});
    return all;
}

}  // namespace

TEST_F(hierarchy_commands_test, disable_all_switches_threads_off_and_keeps_hosts)
{
    disable_all(data_, list_, target_);
    EXPECT_EQ(inactive(), every_thread_subtree);
    EXPECT_EQ(list_.flags, flags::rebuild_rows | flags::swatches);

    enable_all(data_, list_, target_);
    EXPECT_TRUE(inactive().empty());

    // Hosts come back on with everything else.
    node_at(data_, "B")->active = false;
    // A host can be switched off on its own even though `disable_all` leaves hosts alone, so
    // `enable_all` has to reach them too.
    enable_all(data_, list_, target_);
    EXPECT_TRUE(inactive().empty());
}

TEST_F(hierarchy_commands_test, commands_without_the_list_or_a_selection_change_nothing)
{
    list_.exists = false;
    disable_all(data_, list_, target_);
    show_active(data_, list_);
    // The list is back, so from here on only the useless selection stops the commands.
    list_.exists = true;
    list_.selected = {12345};  // no entry has it
    isolate_selected(data_, list_, target_);
    enable_selected(data_, list_, target_);
    toggle_selected(data_, list_, target_);
    EXPECT_TRUE(inactive().empty());
    EXPECT_TRUE(target_.calls.empty());
    // No rebuild flag is set, which shows that the commands gave up before touching any row.
    EXPECT_EQ(list_.flags, flags::swatches);
    EXPECT_EQ(list_.rebuilds, 0);
}

TEST_F(hierarchy_commands_test, isolating_a_profiler_leaves_it_and_its_ancestors_on)
{
    // Two entries are selected, but only the first is isolated: B\9 is expected among the inactive
    // ones.
    list_.select({"A\\4242\\Frame\\DrawScene", "B\\9"});
    isolate_selected(data_, list_, target_);
    // Mesh goes off although its parent is the isolated entry: what stays on is the path down to
    // the entry, not its subtree. The hosts stay on too, B included.
    EXPECT_EQ(inactive(), (std::set<std::string>{"A\\4242\\Frame\\DrawScene\\Mesh", "A\\4242\\Frame\\GpuWait",
                                                 "A\\17", "A\\17\\Net", "A\\17\\Net\\recv", "B\\9",
                                                 "B\\9\\Update"}));
    EXPECT_EQ(list_.flags, flags::rebuild_rows | flags::expand_rows | flags::swatches);
    // An ancestor that was on and stays on still has its row marked for a rebuild.
    EXPECT_EQ(node_at(data_, "A\\4242\\Frame")->row_state, hierarchy_node::row_rebuild);
}

TEST_F(hierarchy_commands_test, toggling_twice_restores_the_entry_and_switches_its_subtree)
{
    list_.select({"A\\4242\\Frame"});
    toggle_selected(data_, list_, target_);
    // Switching Frame off takes its three descendants along but leaves its thread on.
    EXPECT_EQ(inactive(), (std::set<std::string>{"A\\4242\\Frame", "A\\4242\\Frame\\DrawScene",
                                                 "A\\4242\\Frame\\DrawScene\\Mesh", "A\\4242\\Frame\\GpuWait"}));
    toggle_selected(data_, list_, target_);
    EXPECT_TRUE(inactive().empty());
    EXPECT_EQ(list_.flags, flags::rebuild_rows | flags::swatches) << "a rebuilt row gets its swatch again";

    // Enabling a profiler under a switched-off thread switches the thread on.
    list_.select({"A\\17"});
    // This switches off the thread, Net and recv. Enabling Net alone must bring back the thread
    // above it and recv below it for nothing to remain inactive.
    toggle_selected(data_, list_, target_);
    list_.select({"A\\17\\Net"});
    enable_selected(data_, list_, target_);
    EXPECT_TRUE(inactive().empty());
}

TEST_F(hierarchy_commands_test, search_shows_entries_holding_any_word_and_their_ancestors)
{
    struct case_ {
        const char* text;
        std::set<std::string> visible;
    };
    std::set<std::string> draw_or_gpu = draw_branch;
    draw_or_gpu.insert("A\\4242\\Frame\\GpuWait");
    const std::set<std::string> everything = every_entry();
    // Words are split at blanks, ignore case and match part of an entry's own name; Mesh is not
    // found by "draw" although its path contains DrawScene. Text of blanks alone holds no word and
    // shows nothing, while empty text shows everything.
    const case_ cases[] = {
        {"draw", draw_branch},
        {"DRAW  gpu", draw_or_gpu},
        {"   ", {}},
        {"", everything},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        list_.flags = 0;
        search(data_, list_, c.text);
        EXPECT_EQ(visible(), c.visible) << '"' << c.text << '"';
        // The mask lets a search set other flags as well; only these three are required.
        EXPECT_EQ(list_.flags & (flags::rebuild_rows | flags::live_cells | flags::swatches),
                  flags::rebuild_rows | flags::live_cells | flags::swatches)
            << c.text;
    }
    // One rebuild for each of the five cases, including those that show no row.
    EXPECT_EQ(list_.rebuilds, 5);
}

TEST_F(hierarchy_commands_test, the_search_its_rows_show_makes_nothing_again_until_entries_come_or_another_filter_ran)
{
    struct case_ {
        const char* what;
        const char* text;  // searched for before and after
        std::function<void()> meanwhile;
        bool searches_again;
        std::set<std::string> visible;  // after the second search
    };
    const std::set<std::string> everything = every_entry();
    // Redraw is found because "draw" may stand anywhere in a name; Idle, its sibling, is not.
    std::set<std::string> draw_or_later = draw_branch;
    draw_or_later.insert({"C", "C\\5", "C\\5\\Redraw"});
    std::set<std::string> everything_and_c = everything;
    everything_and_c.insert({"C", "C\\5", "C\\5\\Redraw", "C\\5\\Idle"});
    const std::string host_c = R"([{"n":"5","c":[{"n":"Redraw"},{"n":"Idle"}]}])";
    // Drops the entries and merges the same hosts anew. The paths are equal afterwards, but the
    // new entries have not been through the earlier search, so "draw" must run again.
    const auto told_again = [this] {
        data_.clear_entries();
        merge(data_, "A", 3, host_a);
        merge(data_, "B", 3, host_b);
    };
    // Repeating a text is skipped only while the rows still show its result. Merging known entries
    // keeps that result; a new host or another filter makes it stale. A repeated empty text is
    // skipped in each case here, and the rows stay as the step in between left them.
    const case_ cases[] = {
        {"nothing between", "draw", [] {}, false, draw_branch},
        {"the same entries told again", "draw", [&] { merge(data_, "A", 2, host_a); }, false, draw_branch},
        // Else Idle would stay shown.
        {"a host that came", "draw", [&] { merge(data_, "C", 1, host_c); }, true, draw_or_later},
        {"Show active profilers", "draw", [&] { show_active(data_, list_); }, true, draw_branch},
        {"Show all profilers, then the empty text", "", [&] { show_all(data_, list_); }, false, everything},
        {"an empty text after a host came", "", [&] { merge(data_, "C", 1, host_c); }, false, everything_and_c},
        // The field emptied as a filter is chosen, or left empty after it.
        {"an empty text after Show plot profilers", "",
         [&] {
             // recv lies below Net and is not plotted, so the filter leaves it out. The empty
             // search afterwards must not bring it back.
             node_at(data_, "A\\17\\Net")->plotted = true;
             show_plotted(data_, list_);
         },
         false, {"A", "A\\17", "A\\17\\Net"}},
        // As when a recording is closed and another opened.
        {"the entries dropped and told again", "draw", [&] { told_again(); }, true, draw_branch},
        {"an empty text after the entries were dropped and told again", "", [&] { told_again(); }, false,
         everything},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have added host C. It is held both in the host map and among the
        // root's children, and has to leave both for the next case to start with A and B only.
        data_.hosts.erase("C");
        data_.root->children.erase(std::remove_if(data_.root->children.begin(), data_.root->children.end(),
                                                  [](const auto& host) { return host->name == "C"; }),
                                   data_.root->children.end());
        // Searching for another text first makes sure the next search really runs, whatever the
        // previous case left behind.
        search(data_, list_, "zzz");
        search(data_, list_, c.text);
        c.meanwhile();
        // Cleared after the step in between, whose own flags and rebuilds would otherwise be
        // counted for the second search.
        list_.flags = 0;
        list_.rebuilds = 0;
        search(data_, list_, c.text);
        EXPECT_EQ(list_.rebuilds, c.searches_again ? 1 : 0);
        EXPECT_EQ(list_.flags != 0, c.searches_again);
        EXPECT_EQ(visible(), c.visible);
    }
}

TEST_F(hierarchy_commands_test, filters_rebuild_every_row_with_cells_of_the_shown_data)
{
    // Only the deepest entry is plotted; its three ancestors must show as well, or its row would
    // have no place in the tree.
    node_at(data_, "A\\17\\Net\\recv")->plotted = true;
    node_at(data_, "A\\17\\Net")->row_state = hierarchy_node::row_shown;
    show_plotted(data_, list_);
    EXPECT_EQ(visible(), (std::set<std::string>{"A", "A\\17", "A\\17\\Net", "A\\17\\Net\\recv"}));
    EXPECT_EQ(list_.flags,
              flags::rebuild_rows | flags::clear_rows | flags::expand_rows | flags::live_cells | flags::swatches);
    EXPECT_EQ(list_.rebuilds, 1);

    // A set frame index means a recorded frame is on show, so the cells must be filled from the
    // recording and not from live data.
    data_.frame_index = std::make_unique<std::int32_t>(0);
    list_.flags = 0;
    show_active(data_, list_);
    EXPECT_EQ(list_.flags & (flags::live_cells | flags::recorded_cells), flags::recorded_cells);
    // The ten entries below the hosts plus the two hosts: with nothing switched off, the filter
    // shows the whole tree.
    EXPECT_EQ(visible().size(), every_thread_subtree.size() + 2);

    // What a cleared list leaves: no rows, removals done, everything to create.
    node_at(data_, "A\\17")->row_state = hierarchy_node::row_remove;
    node_at(data_, "A\\17\\Net")->row_state = hierarchy_node::row_shown;
    node_at(data_, "B\\9")->row_state = hierarchy_node::row_rebuild;
    node_at(data_, "B")->row_state = hierarchy_node::row_none;
    // The four states set above cover a pending removal, a shown row, a pending rebuild and no
    // row. The first and last end with no row, the other two with a row to create.
    reset_row_states(data_);
    EXPECT_EQ(node_at(data_, "A\\17")->row_state, hierarchy_node::row_none);
    EXPECT_EQ(node_at(data_, "A\\17\\Net")->row_state, hierarchy_node::row_create);
    EXPECT_EQ(node_at(data_, "B\\9")->row_state, hierarchy_node::row_create);
    EXPECT_EQ(node_at(data_, "B")->row_state, hierarchy_node::row_none);
}

TEST_F(hierarchy_commands_test, plotting_a_plotted_profiler_removes_its_curve)
{
    plot_view plots;
    list_.select({"A\\17\\Net"});
    toggle_plot(data_, plots, list_);
    const auto net = node_at(data_, "A\\17\\Net");
    EXPECT_TRUE(net->plotted);
    // The first curve takes the first palette colour, and the entry keeps it so that its swatch
    // can match the curve.
    EXPECT_EQ(net->color, plot_palette()[0]);
    EXPECT_TRUE(plots.has_curve(net->id));
    EXPECT_EQ(list_.flags, flags::swatches);

    // The same selection again takes the curve away and resets the colour, leaving no trace on the
    // entry.
    toggle_plot(data_, plots, list_);
    EXPECT_FALSE(net->plotted);
    EXPECT_EQ(net->color, hierarchy_node::no_color);
    EXPECT_EQ(plots.size(), 0u);

    // Both the selection and the current entry are emptied, so the command has nothing to act on
    // and must add no curve.
    list_.selected.clear();
    list_.current.reset();
    toggle_plot(data_, plots, list_);
    EXPECT_EQ(plots.size(), 0u);
}

}  // namespace kelo::monitoring
