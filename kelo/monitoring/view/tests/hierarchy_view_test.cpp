/*
 * Drives hierarchy_view::update() with sets of flags and checks what it asks of its list.
 * fake_hierarchy_rows takes the place of the real list: it keeps a record for each row, points the
 * entry's row field at that record and logs adds, replacements, removals and clears in order. The
 * fixture merges one host with two threads, after which a test changes entries, calls update() and
 * compares the entries' row_state with the records and the log. Cells and swatches are written
 * into rows that exist, so those tests rebuild first. The row looks and the panel's height are
 * checked without a list.
 */
#include "kelo/monitoring/view/hierarchy_view.h"

#include "kelo/gl/ui/wixel/tests/support/test_items.h"
#include "kelo/monitoring/view/hierarchy_commands.h"
#include "kelo/monitoring/view/tests/view_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelo::monitoring {

using kelo::monitoring::test::merge;
using kelo::monitoring::test::node_at;
namespace flags = kelo::monitoring::hierarchy_flags;

namespace {

// A list whose rows are records: what was made, in which order, under which
// row, with which look and cells. The entries' row pointers point at them.
class fake_hierarchy_rows : public hierarchy_rows {
public:
    // The ids are copied out of the entries, so a record can be checked after its entry has
    // changed state. The cell and swatch flags tell a row that was written to from one that still
    // holds its defaults.
    struct row {
        std::uint32_t id = 0;
        std::uint32_t parent = 0;  // 0 at the top level
        std::uint32_t before = 0;  // the row it went just above; 0 at the end
        row_look look;
        bool expanded = false;
        row_cells cells;
        bool has_cells_written = false;
        cell_color swatch{};
        bool has_swatch = false;
    };

    // Each record sits in its own allocation and keeps its address when the map is moved or grows.
    // The entries' row pointers depend on that.
    std::map<std::uint32_t, std::unique_ptr<row>> rows;
    std::vector<std::string> log;
    // Counted apart so that a test can check that each lock was followed by an unlock.
    int locks = 0;
    int unlocks = 0;

    void lock_update() override { ++locks; }
    void unlock_update(bool) override { ++unlocks; }
    // The entries' row pointers are not touched here. find() answers null for them from now on
    // because their ids are gone from the map; resetting the pointers is left to the view, which a
    // test checks.
    void clear() override
    {
        rows.clear();
        log.push_back("clear");
    }
    // Takes the records of the whole subtree but resets the pointer of this one entry, since the
    // records do not know the entries below it. The view has to reset those.
    void remove_row(hierarchy_node& node) override
    {
        log.push_back("remove " + node.name);
        remove_with_children(node.id);
        node.row = nullptr;
    }
    void add_row(hierarchy_node& node, const row_look& look, bool expand, const hierarchy_node* next) override
    {
        auto made = std::make_unique<row>();
        made->id = node.id;
        if (next) {
            // The row named as the next one must exist already, or there would be no place just
            // above it. EXPECT reports that and goes on, so the rest of the rebuild is still
            // recorded.
            EXPECT_NE(find(*next), nullptr) << node.name << " goes above " << next->name << ", which has no row";
            made->before = next->id;
        }
        if (!look.top_level) {
            // The parent is looked up through the entry, not passed in. It must have a row by now,
            // which is how a child made before its parent shows up as a failure.
            const auto parent = node.parent.lock();
            EXPECT_TRUE(parent && parent->row) << node.name << " has no parent row";
            made->parent = parent ? parent->id : 0;
        }
        made->look = look;
        made->expanded = expand;
        // Has to come before the move below, which leaves made empty. The record itself stays at
        // this address.
        node.row = reinterpret_cast<kelo::wixel::list_item*>(made.get());
        rows[node.id] = std::move(made);
        log.push_back("add " + node.name);
    }
    // The record stays in place, so its id, its parent and the rows below it are kept; what goes
    // is the look and the note that cells were written.
    void replace_row(hierarchy_node& node, const row_look& look) override
    {
        row* r = find(node);
        ASSERT_NE(r, nullptr) << node.name << " has no row to replace";
        r->look = look;
        r->has_cells_written = false;
        log.push_back("replace " + node.name);
    }
    // Rows whose look has no column texts, those of hosts and threads, answer false here.
    bool has_cells(const hierarchy_node& node) const override
    {
        const row* r = find(node);
        return r && !r->look.column_texts.empty();
    }
    void set_cells(hierarchy_node& node, const row_cells& cells) override
    {
        row* r = find(node);
        ASSERT_NE(r, nullptr);
        r->cells = cells;
        r->has_cells_written = true;
    }
    void set_swatch(hierarchy_node& node, const cell_color& color) override
    {
        row* r = find(node);
        ASSERT_NE(r, nullptr);
        r->swatch = color;
        r->has_swatch = true;
    }

    // An entry has a row when its id is in the map and its pointer is that very record. The second
    // check turns away a pointer left over from a row that was removed and made again under the
    // same id.
    row* find(const hierarchy_node& node) const
    {
        if (!node.row)
            return nullptr;
        const auto found = rows.find(node.id);
        if (found == rows.end() || reinterpret_cast<kelo::wixel::list_item*>(found->second.get()) != node.row)
            return nullptr;
        return found->second.get();
    }

private:
    void remove_with_children(std::uint32_t id)
    {
        // The children are gathered before the recursion starts, because each call erases from
        // rows and would pull the iterator from under the loop. Removing Frame gathers Draw and
        // Update; the call for Draw removes Swap first, then Draw.
        std::vector<std::uint32_t> children;
        for (const auto& [key, r] : rows) {
            if (r->parent == id)
                children.push_back(key);
        }
        for (const std::uint32_t child : children)
            remove_with_children(child);
        rows.erase(id);
    }
};

// HOST > 4242 > Frame > (Draw > Swap, Update); HOST > 17 > Net.
const std::string two_thread_tree =
    R"([{"n":"4242","c":[{"n":"Frame","c":[{"n":"Draw","c":[{"n":"Swap"}]},{"n":"Update"}]}]},)"
    R"({"n":"17","c":[{"n":"Net"}]}])";

// Identified by id alone, as the view matches live profilers to entries. The CPU figures are
// written directly, so the total equals max even for a count of 63.
std::shared_ptr<profiler> timed_by_id(std::uint32_t id, std::int32_t count, double max)
{
    auto p = std::make_shared<profiler>();
    p->set_id(id);
    p->get_cpu_stats().count = count;
    p->get_cpu_stats().min = 0.01;
    p->get_cpu_stats().max = max;
    p->get_cpu_stats().total = max;
    p->get_cpu_stats().usage = 1.0;
    return p;
}

// The first header carries stamp 5, so a later merge in a test needs a higher one to count as
// newer.
class hierarchy_view_test : public testing::Test {
protected:
    void SetUp() override { merge(data_, "HOST", 5, two_thread_tree); }

    // No panel is passed; more adds flags to the rebuild, such as expand_rows.
    void rebuild(std::uint32_t more = 0) { view_.update(flags::rebuild_rows | more, data_, &rows_, nullptr); }
    std::shared_ptr<hierarchy_node> at(const std::string& path) { return node_at(data_, "HOST\\" + path); }
    fake_hierarchy_rows::row* row_of(const std::string& path) { return rows_.find(*at(path)); }

    view_data data_;
    hierarchy_view view_{1000, nullptr};
    fake_hierarchy_rows rows_;
};

}  // namespace

TEST(row_look_test, rows_are_narrower_with_depth_and_only_profilers_have_cells)
{
    view_data data;
    merge(data, "HOST", 5, two_thread_tree);
    struct case_ {
        const char* path;
        std::int32_t width;
        std::size_t texts;
        bool top_level;
    };
    // The width starts at 370 for a host and shrinks by 10 with each level: Swap lies four levels
    // below HOST, so 370 - 40 = 330.
    const case_ cases[] = {
        {"HOST", 370, 0, true},
        {"HOST\\4242", 360, 0, false},
        {"HOST\\4242\\Frame", 350, 10, false},
        {"HOST\\4242\\Frame\\Draw\\Swap", 330, 10, false},
    };
    for (const auto& c : cases) {
        const row_look look = make_row_look(*node_at(data, c.path));
        EXPECT_EQ(look.width, c.width) << c.path;
        ASSERT_EQ(look.column_texts.size(), c.texts) << c.path;
        EXPECT_EQ(look.top_level, c.top_level) << c.path;
        EXPECT_EQ(look.custom_id, node_at(data, c.path)->id) << c.path;
        if (c.texts != 0) {
            EXPECT_EQ(look.column_texts.front(), "...");
            // Ten texts belong to a profiler row: index 0 to 8 start as "..." until figures
            // arrive, and index 9, the swatch, stays empty.
            EXPECT_EQ(look.column_texts[8], "...");
            EXPECT_EQ(look.column_texts.back(), "");  // the swatch
        }
    }
}

TEST(row_look_test, inactive_rows_are_grey_with_the_transparent_column_skin)
{
    view_data data;
    merge(data, "HOST", 5, two_thread_tree);
    auto frame = node_at(data, "HOST\\4242\\Frame");
    row_look look = make_row_look(*frame);
    EXPECT_EQ(look.text_color, (cell_color{1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(look.column_skin, 15);
    frame->active = false;
    // The look is worked out from the entry at the time of the call, so it has to be made again
    // after active changes.
    look = make_row_look(*frame);
    EXPECT_EQ(look.text_color, (cell_color{0.5, 0.5, 0.5, 1.0}));
    EXPECT_EQ(look.column_skin, 57);
    EXPECT_EQ(look.name, "Frame");
}

TEST_F(hierarchy_view_test, a_rebuild_makes_every_visible_row_under_its_parent_row)
{
    rebuild();
    EXPECT_EQ(rows_.rows.size(), 8u);
    data_.for_each_node([](hierarchy_node& node) { EXPECT_EQ(node.row_state, hierarchy_node::row_shown) << node.path; });
    EXPECT_EQ(row_of("4242\\Frame\\Draw\\Swap")->parent, at("4242\\Frame\\Draw")->id);
    EXPECT_EQ(row_of("17")->parent, node_at(data_, "HOST")->id);
    EXPECT_EQ(rows_.find(*node_at(data_, "HOST"))->parent, 0u);
    // Parents come before their children whatever order the ids give.
    const auto index = [this](const std::string& name) {
        // A name that was not added gives the log's length, which is larger than the index of a
        // row that was.
        return std::find(rows_.log.begin(), rows_.log.end(), "add " + name) - rows_.log.begin();
    };
    EXPECT_LT(index("HOST"), index("4242"));
    EXPECT_LT(index("4242"), index("Frame"));
    EXPECT_LT(index("Frame"), index("Draw"));
    EXPECT_LT(index("Draw"), index("Swap"));
    EXPECT_FALSE(row_of("4242\\Frame")->expanded);
    EXPECT_EQ(rows_.locks, rows_.unlocks);
}

TEST_F(hierarchy_view_test, nothing_is_made_without_the_rebuild_request_and_invisible_entries_wait)
{
    // Cells and swatches alone must not bring rows into being, even though the entries are waiting
    // in row_create.
    view_.update(flags::live_cells | flags::swatches, data_, &rows_, nullptr);
    EXPECT_TRUE(rows_.rows.empty());

    std::vector<std::string> terms{"swap"};
    // The lower-case term finds "Swap" and leaves Swap and its ancestors visible. Update and
    // thread 17 do not match, get no row and keep row_create, so they are still due once they
    // become visible.
    match(terms, *data_.root);
    rebuild(flags::expand_rows);
    EXPECT_NE(row_of("4242\\Frame\\Draw\\Swap"), nullptr);
    EXPECT_TRUE(row_of("4242\\Frame\\Draw\\Swap")->expanded);
    EXPECT_EQ(row_of("4242\\Frame\\Update"), nullptr);
    EXPECT_EQ(row_of("17"), nullptr);
    EXPECT_EQ(at("17")->row_state, hierarchy_node::row_create);
}

TEST_F(hierarchy_view_test, a_deactivated_entry_gets_a_grey_row_and_its_subtree_again)
{
    rebuild();
    auto draw = at("4242\\Frame\\Draw");
    kelo::monitoring::test::recording_target target;
    set_active(*draw, false, false, target);
    ASSERT_EQ(draw->row_state, hierarchy_node::row_rebuild);
    rows_.log.clear();
    rebuild();
    // Draw and Swap are replaced in place, parent first; nothing is removed or added, and Frame
    // above them keeps its look.
    EXPECT_EQ(rows_.log, (std::vector<std::string>{"replace Draw", "replace Swap"}));
    EXPECT_EQ(row_of("4242\\Frame\\Draw")->look.text_color, (cell_color{0.5, 0.5, 0.5, 1.0}));
    EXPECT_EQ(row_of("4242\\Frame\\Draw\\Swap")->look.column_skin, 57);
    EXPECT_EQ(row_of("4242\\Frame")->look.column_skin, 15);
}

TEST_F(hierarchy_view_test, a_deep_subtree_made_again_marks_each_entry_only_just_before_its_row_is_made)
{
    // HOST > 4242 > Frame, then a chain of 100 profilers under thread 9.
    constexpr int depth = 100;
    // Built from the inside out: the innermost p99 first, then each pass wraps the chain in the
    // next level up, ending with p0.
    std::string chain = R"({"n":"p)" + std::to_string(depth - 1) + R"("})";
    for (int level = depth - 2; level >= 0; --level)
        chain = R"({"n":"p)" + std::to_string(level) + R"(","c":[)" + chain + "]}";
    // Dropping the last character, the closing bracket of the thread array, makes room for thread
    // 9 behind the other two.
    merge(data_, "HOST", 6, two_thread_tree.substr(0, two_thread_tree.size() - 1) + R"(,{"n":"9","c":[)" + chain + "]}]");
    // The chain switched off, then its top alone on again: only that entry
    // asks to be made again.
    kelo::monitoring::test::recording_target target;
    set_active(*at("9\\p0"), false, false, target);
    rebuild();
    ASSERT_NE(at("9\\p0\\p1\\p2")->row, nullptr);
    // Activation without the subtree marks p0 alone. The other 99 rows are made again because each
    // entry passes the mark on to its children.
    set_active(*at("9\\p0"), true, false, target);

    // Each row made again counts the entries still marked to be made again:
    // only itself when a made entry marks just its children, the rest of
    // the chain when it marks its whole subtree (quadratic in the depth).
    class counting_rows : public fake_hierarchy_rows {
    public:
        explicit counting_rows(view_data& data) : data_(data) {}
        void replace_row(hierarchy_node& node, const row_look& look) override
        {
            // Counted before the base class call, while the entry being replaced still has its own
            // mark. That is why the lowest possible count is 1 and not 0.
            std::size_t marked = 0;
            data_.for_each_node([&](hierarchy_node& n) { marked += n.row_state == hierarchy_node::row_rebuild; });
            marks.push_back(marked);
            fake_hierarchy_rows::replace_row(node, look);
        }
        std::vector<std::size_t> marks;

    private:
        view_data& data_;
    };
    counting_rows counting(data_);
    // The records change owner but not address, so find() in the new list still accepts the
    // entries' row pointers.
    counting.rows = std::move(rows_.rows);
    view_.update(flags::rebuild_rows, data_, &counting, nullptr);
    ASSERT_EQ(counting.marks.size(), static_cast<std::size_t>(depth));
    EXPECT_EQ(counting.marks, std::vector<std::size_t>(depth, 1u));
    data_.for_each_node([](hierarchy_node& node) { EXPECT_EQ(node.row_state, hierarchy_node::row_shown) << node.path; });
}

TEST_F(hierarchy_view_test, a_removed_row_takes_its_subtree_and_the_subtree_needs_no_row)
{
    rebuild();
    auto frame = at("4242\\Frame");
    frame->row_state = hierarchy_node::row_remove;
    rebuild();
    EXPECT_EQ(frame->row_state, hierarchy_node::row_none);
    EXPECT_EQ(frame->row, nullptr);
    for (const char* path : {"4242\\Frame\\Draw", "4242\\Frame\\Draw\\Swap", "4242\\Frame\\Update"}) {
        EXPECT_EQ(at(path)->row_state, hierarchy_node::row_none) << path;
        EXPECT_EQ(at(path)->row, nullptr) << path;
    }
    // Four of the eight rows went with Frame; HOST, 4242, 17 and Net are left.
    EXPECT_EQ(rows_.rows.size(), 4u);
}

TEST_F(hierarchy_view_test, clearing_then_rebuilding_makes_every_row_again)
{
    rebuild();
    at("17\\Net")->row_state = hierarchy_node::row_remove;
    view_.update(flags::clear_rows | flags::rebuild_rows, data_, &rows_, nullptr);
    // The first rebuild logged eight adds at index 0 to 7, so the clear comes right after them and
    // no removal of Net was asked for in between.
    EXPECT_EQ(rows_.log[8], "clear");
    // The row to remove had gone with the list and needs none.
    EXPECT_EQ(rows_.rows.size(), 7u);
    EXPECT_EQ(at("17\\Net")->row_state, hierarchy_node::row_none);

    view_.clear_rows(data_, rows_);
    data_.for_each_node([](hierarchy_node& node) {
        EXPECT_EQ(node.row, nullptr);
        // Net settled in row_none when its row was to be removed, and clearing must not bring it
        // back; the other entries return to row_create.
        if (node.name != "Net") {
            EXPECT_EQ(node.row_state, hierarchy_node::row_create) << node.path;
        }
    });
}

TEST_F(hierarchy_view_test, live_cells_reach_profiler_rows_only_and_recorded_values_win)
{
    rebuild();
    const auto frame = at("4242\\Frame");
    // The frame also holds figures for the thread and the host. Their rows have no cells, so those
    // figures have to be dropped without a write.
    data_.live_frames["HOST"] = {timed_by_id(frame->id, 63, 2.0), timed_by_id(at("4242")->id, 5, 1.0),
                                 timed_by_id(node_at(data_, "HOST")->id, 5, 1.0)};
    view_.update(flags::live_cells, data_, &rows_, nullptr);
    EXPECT_EQ(row_of("4242\\Frame")->cells.texts[0], "   63");
    EXPECT_EQ(row_of("4242\\Frame")->cells.colors[0], cell_red);
    EXPECT_FALSE(row_of("4242")->has_cells_written);
    // The update uses the live frames up, so the next case has to supply its own.
    EXPECT_TRUE(data_.live_frames.empty());

    // A recording with the profiler in its only frame.
    recording_frame recorded;
    // last, min, max, total, usage
    std::vector<recorded_profiler> lines{{frame->id, 7, {0.5, 0.5, 0.5, 0.5, 1.0}, {}}};
    lines[0].gpu[1] = 2147483648.0;  // no GPU data
    recorded.merge(lines);
    data_.frames = std::make_unique<recording_frames>(std::vector<recording_frame>{recorded});
    data_.header = std::make_unique<recording_header>();
    data_.header->frame_count_ = 1;
    data_.frame_index = std::make_unique<std::int32_t>(0);
    // Live figures with a count of 63 arrive together with a recorded count of 7 for the same
    // profiler. With both flags set the recorded one is shown, and Update, which the frame does
    // not contain, shows "...".
    data_.live_frames["HOST"] = {timed_by_id(frame->id, 63, 2.0)};
    view_.update(flags::live_cells | flags::recorded_cells, data_, &rows_, nullptr);
    EXPECT_EQ(row_of("4242\\Frame")->cells.texts[0], "    7");
    EXPECT_EQ(row_of("4242\\Frame\\Update")->cells.texts[0], "...");
    EXPECT_FALSE(row_of("17")->has_cells_written);
}

TEST_F(hierarchy_view_test, swatches_show_the_plot_colour_of_active_profiler_rows)
{
    rebuild();
    auto draw = at("4242\\Frame\\Draw");
    draw->color = {1.0, 0.0, 0.0, 1.0};
    auto update = at("4242\\Frame\\Update");
    update->color = {0.0, 1.0, 0.0, 1.0};
    update->active = false;
    view_.update(flags::swatches, data_, &rows_, nullptr);
    EXPECT_EQ(row_of("4242\\Frame\\Draw")->swatch, (cell_color{1.0, 0.0, 0.0, 1.0}));
    // An active profiler that is not plotted still gets its swatch written, with no_color. The
    // inactive Update and the thread are not written to at all.
    EXPECT_EQ(row_of("4242\\Frame")->swatch, hierarchy_node::no_color);
    EXPECT_FALSE(row_of("4242\\Frame\\Update")->has_swatch);
    EXPECT_FALSE(row_of("4242")->has_swatch);
}

TEST_F(hierarchy_view_test, the_panel_height_request_gives_the_hierarchy_the_plot_height)
{
    using kelo::wixel::test::test_container;
    // The ids are the view's base of 1000 plus 2 for the panel, 17 for the hierarchy and 36 for
    // the plot.
    test_container panel("", 1002, 9);
    auto* hierarchy = new test_container("Hierarchy", 1017, 9);
    auto* plot = new test_container("Plot", 1036, 9);
    hierarchy->set_size(400, 370);
    plot->set_size(385, 500);
    panel.insert_item(hierarchy);
    panel.insert_item(plot);
    view_.update(flags::panel_height, data_, nullptr, &panel);
    // The width of 400 stays; the height goes from 370 to the plot's 500. No list is passed, so
    // the request must manage without one.
    EXPECT_EQ(hierarchy->size(), (kelo::wixel::extent{400, 500}));
    EXPECT_TRUE(rows_.rows.empty());
}

}  // namespace kelo::monitoring
