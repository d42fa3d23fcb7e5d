/*
 * Drives the profiler list of the view through a real wixel list placed in a test window. The
 * fixture merges the tree HOST > 4242 > Frame > Draw into the core's data. hierarchy_view::update
 * then goes through that data and uses view_list to make the rows and fill their cells, and the
 * tests read the outcome back from the list items. A node's `row` pointer leads from the data to
 * its list item, so the row pass has to run before a row, a cell or a selection can be looked up.
 */
#include "kelo/monitoring/view/view_list.h"

#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/monitoring/profiler_id.h"
#include "kelo/monitoring/view/tests/view_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelo::monitoring {

using kelo::monitoring::test::merge;
using kelo::monitoring::test::node_at;
namespace flags = kelo::monitoring::hierarchy_flags;
using ui_access = kelo::wixel::wixel_interface::state_access;

namespace {

const std::string one_thread_tree = R"([{"n":"4242","c":[{"n":"Frame","c":[{"n":"Draw"}]}]}])";

// The view's profiler list in a window, with the view's column strip.
class view_list_test : public kelo::wixel::test::wixel_fixture {
protected:
    // The base class goes first because ui() is used below. view_list is made last, as it works on
    // the list, the core and the hierarchy view together.
    void SetUp() override
    {
        wixel_fixture::SetUp();
        list_ = new kelo::wixel::list("", 1020, true, false, true, {0, 0});
        list_->set_column_layout(384, 80);
        list_->set_items_selection_mode(2);
        // The window's containers hold the list from here on; the fixture keeps only a plain
        // pointer and does not delete it.
        ui_access::top_containers(ui()).push_back(list_);
        merge(core_.get_data(), "HOST", 5, one_thread_tree);
        rows_ = std::make_unique<view_list>(*list_, core_, rows_view_);
    }
    void TearDown() override
    {
        // view_list works on *list_, so it must be gone before the base class takes the window
        // down.
        rows_.reset();
        wixel_fixture::TearDown();
    }

    // Null when the node has no row at present. The path itself must exist, since the node is
    // dereferenced without a check.
    kelo::wixel::list_item* row_of(const std::string& path) { return node_at(core_.get_data(), path)->row; }
    // Finds a column's label by its id. The labels lie beside the list item in the container that
    // is its parent, not inside the item, so an entry without a row or a parent gives null.
    kelo::wixel::item* cell(const std::string& path, std::int32_t id)
    {
        kelo::wixel::list_item* entry = row_of(path);
        if (!entry || !entry->get_parent())
            return nullptr;
        auto* row = static_cast<kelo::wixel::container*>(entry->get_parent());
        return row->get_item(id, kelo::wixel::item_type::label);
    }

    // Runs the row pass alone and at once, without the requests that core_ collects.
    void rebuild() { rows_view_.update(flags::rebuild_rows, core_.get_data(), rows_.get(), nullptr); }
    // The names in list order with a space after each one, so the expected texts end with a space
    // too.
    std::string names() const
    {
        std::string out;
        for (const kelo::wixel::list_item* entry : list_->get_list_items())
            out += entry->get_name() + " ";
        return out;
    }

    kelo::wixel::list* list_ = nullptr;
    view_core core_{nullptr};
    // Takes the recorder of core_, so core_ has to be declared before it.
    hierarchy_view rows_view_{1000, core_.get_recorder()};
    std::unique_ptr<view_list> rows_;
};

}  // namespace

TEST_F(view_list_test, rows_are_list_items_nested_by_kind_with_the_row_look)
{
    rows_view_.update(flags::rebuild_rows, core_.get_data(), rows_.get(), nullptr);
    const auto entries = list_->get_list_items();
    ASSERT_EQ(entries.size(), 4u);
    const char* names[] = {"HOST", "4242", "Frame", "Draw"};
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[static_cast<std::size_t>(i)]->get_name(), names[i]);
        // The tree is a single chain, so a row's index is also its depth: HOST 0, 4242 1, Frame 2,
        // Draw 3.
        EXPECT_EQ(entries[static_cast<std::size_t>(i)]->get_level(), i) << names[i];
    }
    const kelo::wixel::list_item* frame = row_of("HOST\\4242\\Frame");
    ASSERT_NE(frame, nullptr);
    // The custom id is signed; the cast brings back the unsigned profiler id.
    EXPECT_EQ(static_cast<std::uint32_t>(frame->get_custom_id()), node_at(core_.get_data(), "HOST\\4242\\Frame")->id);
    EXPECT_EQ(frame->tooltip(), "Frame");
    EXPECT_EQ(frame->get_column_skin_type(), 15);
    EXPECT_EQ(frame->get_text_color(), (kelo::wixel::rgba{1.0, 1.0, 1.0, 1.0}));
    // Minimum and maximum width are equal, so the name takes the same space in every such row and
    // the columns stay in line.
    EXPECT_EQ(frame->min_size().width, 350);
    EXPECT_EQ(frame->max_size().width, 350);
    ASSERT_EQ(frame->get_column_texts().size(), 10u);
    ASSERT_NE(cell("HOST\\4242\\Frame", 1), nullptr);
    // Column ids start at 1. A label shows "..." until a cell pass writes a value into it.
    EXPECT_EQ(cell("HOST\\4242\\Frame", 9)->get_name(), "...");
    // A thread's row has no columns, and has_cells says so to the cell pass.
    EXPECT_TRUE(row_of("HOST\\4242")->get_column_texts().empty());
    EXPECT_FALSE(rows_->has_cells(*node_at(core_.get_data(), "HOST\\4242")));
    EXPECT_TRUE(rows_->has_cells(*node_at(core_.get_data(), "HOST\\4242\\Frame")));
}

TEST_F(view_list_test, cells_and_swatches_are_written_into_the_row_labels)
{
    rows_view_.update(flags::rebuild_rows, core_.get_data(), rows_.get(), nullptr);
    auto draw = node_at(core_.get_data(), "HOST\\4242\\Frame\\Draw");
    auto timed = std::make_shared<profiler>();
    // The statistics find their row by this id alone; the profiler is given no name.
    timed->set_id(draw->id);
    timed->get_cpu_stats().count = 63;
    timed->get_cpu_stats().min = 0.05;
    timed->get_cpu_stats().max = 0.05;
    timed->get_cpu_stats().total = 63 * 0.05;
    // Put straight into the live frames, as if a frame message of HOST had been stored.
    core_.get_data().live_frames["HOST"] = {timed};
    draw->color = {0.0, 0.0, 1.0, 1.0};
    rows_view_.update(flags::live_cells | flags::swatches, core_.get_data(), rows_.get(), nullptr);
    const std::string path = "HOST\\4242\\Frame\\Draw";
    // The count is set to the right in five characters: three spaces and "63".
    EXPECT_EQ(cell(path, 1)->get_name(), "   63");
    EXPECT_EQ(cell(path, 1)->get_colors()[0], cell_red);
    EXPECT_EQ(cell(path, 2)->get_name(), "0.0500");
    EXPECT_EQ(cell(path, 6)->get_name(), "-");
    EXPECT_EQ(cell(path, 10)->get_colors()[0], (kelo::wixel::rgba{0.0, 0.0, 1.0, 1.0}));
    // Frame has no entry in the live frame, so its cell keeps the text it was made with.
    EXPECT_EQ(cell("HOST\\4242\\Frame", 1)->get_name(), "...");
}

TEST_F(view_list_test, deactivating_an_entry_makes_its_rows_again_grey)
{
    rows_view_.update(flags::rebuild_rows, core_.get_data(), rows_.get(), nullptr);
    kelo::monitoring::test::recording_target target;
    // Only Frame is switched off, yet the row of Draw below it changes its look as well.
    set_active(*node_at(core_.get_data(), "HOST\\4242\\Frame"), false, false, target);
    rows_view_.update(flags::rebuild_rows, core_.get_data(), rows_.get(), nullptr);
    // The old rows must be replaced, not joined by new ones, so there are still four.
    ASSERT_EQ(list_->get_list_items().size(), 4u);
    EXPECT_EQ(row_of("HOST\\4242\\Frame")->get_text_color(), (kelo::wixel::rgba{0.5, 0.5, 0.5, 1.0}));
    EXPECT_EQ(row_of("HOST\\4242\\Frame\\Draw")->get_column_skin_type(), 57);
    EXPECT_EQ(row_of("HOST\\4242\\Frame\\Draw")->get_level(), 3);

    rows_view_.clear_rows(core_.get_data(), *rows_);
    EXPECT_TRUE(list_->get_list_items().empty());
    // Clearing must also reset the nodes' row pointers, or they would lead to items that no longer
    // exist.
    EXPECT_EQ(row_of("HOST\\4242\\Frame"), nullptr);
}

TEST_F(view_list_test, the_selected_rows_give_their_profiler_ids_whole)
{
    // An id above 2^31 goes through the row's signed custom id unchanged.
    auto big = std::make_shared<hierarchy_node>();
    // As a signed 32-bit number this is 3000000000 - 4294967296 = -1294967296, and the cast back
    // gives the id again.
    big->id = 3000000000u;
    big->name = "big";
    big->kind = hierarchy_node::kind_host;
    // Added before the others and outside the core's data, so the list becomes big, HOST, 4242,
    // Frame, Draw. The selection of 0 and 2 below is therefore big and 4242.
    rows_->add_row(*big, make_row_look(*big), false, nullptr);
    rows_view_.update(flags::rebuild_rows, core_.get_data(), rows_.get(), nullptr);
    list_->set_multiple_selection({0, 2}, 2);
    const auto ids = rows_->get_selected_ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 3000000000u);
    EXPECT_EQ(ids[1], node_at(core_.get_data(), "HOST\\4242")->id);
}

TEST_F(view_list_test, the_commands_port_passes_requests_and_runs_the_passes_at_once)
{
    // A request is only noted in core_. rebuild_rows works at once and does not use it up, so both
    // flags can still be taken afterwards.
    rows_->request(flags::rebuild_rows | flags::expand_rows);
    rows_->rebuild_rows();
    EXPECT_EQ(list_->get_list_items().size(), 4u);
    EXPECT_FALSE(row_of("HOST\\4242\\Frame")->is_collapsed());
    EXPECT_EQ(core_.take_hierarchy_flags(), flags::rebuild_rows | flags::expand_rows);
    rows_->clear_rows();
    EXPECT_TRUE(list_->get_list_items().empty());
    // Back in this state, the node gets a new row from the next row pass.
    EXPECT_EQ(node_at(core_.get_data(), "HOST\\4242\\Frame")->row_state, hierarchy_node::row_create);
}

TEST_F(view_list_test, rows_go_where_their_entries_are_among_their_siblings)
{
    // Siblings whose ids sort against their order, so rows in the order of
    // their ids would show.
    ASSERT_GT(make_profiler_id("HOST\\4242\\Frame\\Draw"), make_profiler_id("HOST\\4242\\Frame\\Update"));
    ASSERT_GT(make_profiler_id("HOST\\4242"), make_profiler_id("HOST\\28"));
    ASSERT_GT(make_profiler_id("ALPHA"), make_profiler_id("HOST"));
    merge(core_.get_data(), "HOST", 6,
          R"([{"n":"4242","c":[{"n":"Frame","c":[{"n":"Draw"},{"n":"Update"}]}]},{"n":"28"}])");
    view_data& data = core_.get_data();
    // The filter ignores case. Update matches, and its parents stay so that it can be reached,
    // while Draw and thread 28 are hidden.
    match({"update"}, *data.root);
    rebuild();
    ASSERT_EQ(names(), "HOST 4242 Frame Update ");
    // Shown again without emptying the list, as a filter's first pass does.
    set_visible_recursive(*data.root, true);
    // Draw has to go in before the row of Update that is already there. Adding it at the end would
    // give Update, Draw.
    rebuild();
    EXPECT_EQ(names(), "HOST 4242 Frame Draw Update 28 ");
    // A host goes among the hosts by name.
    merge(data, "ALPHA", 5, R"([{"n":"1"}])");
    // ALPHA came last but stands first, with its thread below it. Threads are not sorted like
    // this: 28 stays behind 4242, as in the header.
    rebuild();
    EXPECT_EQ(names(), "ALPHA 1 HOST 4242 Frame Draw Update 28 ");
}

TEST_F(view_list_test, a_row_made_again_keeps_its_place_its_fold_and_its_turn_in_the_selection)
{
    merge(core_.get_data(), "HOST", 6, R"([{"n":"4242","c":[{"n":"Frame","c":[{"n":"Draw"}]},{"n":"Update"}]}])");
    rebuild();
    const std::string order = names();
    const std::string frame = "HOST\\4242\\Frame";
    // Looks the row up at every call, as a row pass may put another item in its place.
    const auto index = [this](const std::string& path) { return row_of(path)->get_row_index(); };
    list_->expand(0, true);
    // Chosen in the order Draw, Update, Frame.
    list_->set_multiple_selection({index(frame + "\\Draw"), index("HOST\\4242\\Update"), index(frame)}, index(frame));
    // Kept as ids because the row items are replaced below, while the ids stay the same.
    const auto ids = rows_->get_selected_ids();
    kelo::monitoring::test::recording_target target;
    // The rows of Frame and Draw are made again. Draw was chosen before Update and Frame after it,
    // so adding both back at the end of the selection would change the order.
    set_active(*node_at(core_.get_data(), frame), false, false, target);
    rebuild();
    EXPECT_EQ(names(), order);
    EXPECT_EQ(row_of(frame)->get_text_color(), (kelo::wixel::rgba{0.5, 0.5, 0.5, 1.0}));
    EXPECT_FALSE(row_of(frame)->is_collapsed());
    EXPECT_FALSE(row_of(frame + "\\Draw")->is_collapsed());
    EXPECT_EQ(rows_->get_selected_ids(), ids);
    // Frame was the current row, and its new row must take that over too.
    EXPECT_EQ(rows_->get_current_id(), node_at(core_.get_data(), frame)->id);
}

}  // namespace kelo::monitoring
