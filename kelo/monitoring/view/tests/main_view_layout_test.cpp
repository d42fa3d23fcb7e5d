/*
 * Builds the real main view with fill_gui and checks what it makes: ids, classes, names, places,
 * menus and shortcuts. Each item is found by its offset from one base id, so the offsets used here
 * are a contract between the layout and the code that addresses it. Menu choices and keys go in as
 * events, and their effect is read back from the items and the plots. The last tests write a
 * recording as a pair of files, load it and call update, which makes the rows, before they measure
 * the labels in the list.
 */
#include "kelo/monitoring/view/main_view.h"

#include "kelo/gl/ui/wixel/contextual_menu.h"
#include "kelo/gl/ui/wixel/event.h"
#include "kelo/gl/ui/wixel/item_type.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/menu.h"
#include "kelo/gl/ui/wixel/message_box.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/monitoring/view/tests/view_test_support.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelo::monitoring {

using kelo::monitoring::test::base;
namespace wixel = kelo::wixel;
namespace type = kelo::wixel::item_type;

namespace {

// Fixture with the complete layout inside one top container. The view has no network manager, so
// what the tests see comes from the layout and from recordings they load themselves.
class main_view_layout_test : public wixel::test::wixel_fixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because ui() is used right after it.
        wixel_fixture::SetUp();
        top_ = new wixel::widget("", 11, true, false, false, {});
        ui().insert_container(top_);
        // Fills top_ only once it is in the ui, and gives the view the base id that all lookups
        // below build on.
        view_.fill_gui(base, top_);
    }

    // Looks an item up by its offset and its kind together. The kind must match as well as the id.
    // Tests that use the result as a more special class cast it and check for null.
    wixel::item* item(std::int32_t offset, std::int32_t kind) { return ui().get_item(base + offset, kind); }

    wixel::widget* top_ = nullptr;
    main_view view_{nullptr};
};

}  // namespace

TEST_F(main_view_layout_test, every_item_has_its_id_class_and_name)
{
    struct case_ {
        std::int32_t offset;
        std::int32_t kind;
        const char* name;
    };
    // The list is not in the order of the offsets: the rows list, 20, comes last. Offsets 17 and
    // 18 carry the same name, so only the id tells those two widgets apart.
    const case_ cases[] = {
        {1, type::widget, "Profiling"},   {2, type::widget, ""},          {16, type::label, ""},
        {17, type::widget, "Hierarchy"},  {18, type::widget, "Hierarchy"}, {27, type::widget, ""},
        {28, type::widget, ""},           {29, type::toggle, "Enable"},    {30, type::toggle, ""},
        {31, type::button, "Reset"},      {32, type::widget, ""},          {33, type::button, ""},
        {34, type::button, ""},           {35, type::slider, ""},          {36, type::widget, "Plot"},
        {37, type::widget, ""},           {38, type::label, "100"},        {39, type::widget, ""},
        {20, type::list, ""},
    };
    for (const auto& c : cases) {
        wixel::item* found = item(c.offset, c.kind);
        // A missing item ends the test here, since the next line dereferences it. A wrong name
        // only records a failure, and the loop goes on to the other items.
        ASSERT_NE(found, nullptr) << "base + " << c.offset;
        EXPECT_EQ(found->get_name(), c.name) << "base + " << c.offset;
    }
    EXPECT_EQ(view_.get_base_id(), base);
}

TEST_F(main_view_layout_test, the_view_starts_enabled_live_and_with_a_plain_scale)
{
    auto* enable = dynamic_cast<wixel::toggle*>(item(29, type::toggle));
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable->value());
    auto* record = dynamic_cast<wixel::toggle*>(item(30, type::toggle));
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->value());
    EXPECT_EQ(record->get_skin_type(), 86);
    // Offset 28 holds the live controls and 32 the playback controls. Without a recording only the
    // live ones can be used.
    EXPECT_FALSE(item(32, type::widget)->enabled());
    EXPECT_TRUE(item(28, type::widget)->enabled());

    auto* scale = dynamic_cast<wixel::container*>(item(39, type::widget));
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(scale->child_count(), 3u);
    // The expected places depend on the label height, which is taken from the first child and not
    // written as a number. With a height of 20 the middle label would start at 160 - 10 = 150 and
    // the lowest at 320 - 20 = 300, so that it ends exactly at 320.
    const std::int32_t h = scale->get_children()[0]->height();
    // Top to bottom: the maximum (editable), the middle, the minimum.
    wixel::item* top = item(38, type::label);
    EXPECT_EQ(top->position().y, 0);
    EXPECT_TRUE(dynamic_cast<wixel::label*>(top)->is_editable());
    // The children are told apart by name, so their order in the container does not matter. The
    // maximum, "100", matches neither branch, as it was checked above.
    for (wixel::item* label : scale->get_children()) {
        if (label->get_name() == "50") {
            EXPECT_EQ(label->position().y, 160 - h / 2);
        } else if (label->get_name() == "0") {
            EXPECT_EQ(label->position().y, 320 - h);
        }
    }

    auto* rows = dynamic_cast<wixel::list*>(item(20, type::list));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->get_selection_mode(), wixel::list::multiple_selection);
    EXPECT_EQ(rows->get_indentation(), 10);
    // The list has to sit directly in the hierarchy widget, with no container between them.
    EXPECT_EQ(rows->get_parent(), item(17, type::widget));

    auto* search = dynamic_cast<wixel::label*>(item(16, type::label));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->get_placeholder(), "Search for Profilers");
    EXPECT_EQ(search->width(), 256);
}

TEST_F(main_view_layout_test, ctrl_alt_n_asks_for_the_network_settings)
{
    // The shortcut is registered under offset 55, which is also the id of the "Network Settings"
    // menu entry. The keys and the entry therefore ask for the same thing.
    const auto records = ui().get_shortcuts(base + 55);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].key_code, 'N');
    EXPECT_TRUE(records[0].ctrl);
    EXPECT_TRUE(records[0].alt);
    EXPECT_FALSE(records[0].shift);
    EXPECT_EQ(records[0].name, "Show Profiler Network Settings");
    EXPECT_EQ(records[0].context, "Profiler");
}

namespace {

// Lists the entries of a drop-down as pairs of offset and name, in the order they are shown.
// Taking the base off the ids lets the expected lists use the same offsets as the rest of the
// tests.
std::vector<std::pair<std::int32_t, std::string>> entries_of(const wixel::contextual_menu& drop_down)
{
    std::vector<std::pair<std::int32_t, std::string>> entries;
    for (wixel::item* entry : drop_down.get_entries()->get_children())
        entries.emplace_back(entry->get_id() - base, entry->get_name());
    return entries;
}

using entry_list = std::vector<std::pair<std::int32_t, std::string>>;

}  // namespace

// The lists are compared as vectors, so a changed order fails just as a missing entry does. The
// order shown is not the order of the ids: 8 comes before 7 under "File", and 12 before 11 under
// "Actions:".
TEST_F(main_view_layout_test, the_menus_hold_their_entries_in_order)
{
    auto* profiling = dynamic_cast<wixel::container*>(item(1, type::widget));
    auto bar = std::dynamic_pointer_cast<wixel::menu>(profiling->get_menu());
    ASSERT_NE(bar, nullptr);
    // The count is asserted before the drop-downs are indexed, because an index past the end would
    // be undefined behaviour and not a failed test.
    ASSERT_EQ(bar->get_drop_downs().size(), 2u);
    EXPECT_EQ(bar->get_drop_downs()[0]->get_name(), "File");
    EXPECT_EQ(bar->get_drop_downs()[0]->get_id(), base + 3);
    EXPECT_EQ(entries_of(*bar->get_drop_downs()[0]), (entry_list{{8, "Open Recording"}, {7, "Resume live preview"}}));
    EXPECT_EQ(bar->get_drop_downs()[1]->get_name(), "Settings");
    EXPECT_EQ(bar->get_drop_downs()[1]->get_id(), base + 54);
    EXPECT_EQ(entries_of(*bar->get_drop_downs()[1]), (entry_list{{55, "Network Settings"}}));

    auto* hierarchy = dynamic_cast<wixel::container*>(item(17, type::widget));
    auto actions = std::dynamic_pointer_cast<wixel::menu>(hierarchy->get_menu());
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->get_id(), base + 10);
    ASSERT_EQ(actions->get_drop_downs().size(), 1u);
    EXPECT_EQ(actions->get_drop_downs()[0]->get_name(), "Actions:");
    EXPECT_EQ(entries_of(*actions->get_drop_downs()[0]),
              (entry_list{{12, "Activate all profilers"},
                          {11, "Deactivate all profilers"},
                          {13, "Show plot profilers"},
                          {14, "Show active profilers"},
                          {15, "Show all profilers"}}));

    auto* plot = dynamic_cast<wixel::container*>(item(36, type::widget));
    auto columns = std::dynamic_pointer_cast<wixel::menu>(plot->get_menu());
    ASSERT_NE(columns, nullptr);
    // Offset 44 is the id of this menu and also of its first entry, "Call/Sec", so the number
    // alone does not say which of the two is meant.
    EXPECT_EQ(columns->get_id(), base + 44);
    ASSERT_EQ(columns->get_drop_downs().size(), 1u);
    EXPECT_EQ(columns->get_drop_downs()[0]->get_name(), "%");
    EXPECT_EQ(columns->get_drop_downs()[0]->get_id(), base + 43);
    EXPECT_EQ(entries_of(*columns->get_drop_downs()[0]),
              (entry_list{{44, "Call/Sec"}, {45, "CPU Min"}, {46, "CPU Avg"}, {47, "CPU Max"}, {48, "CPU Usage"},
                          {49, "GPU Min"}, {50, "GPU Avg"}, {51, "GPU Max"}, {52, "GPU Usage"}}));
}

TEST_F(main_view_layout_test, choosing_a_column_titles_its_drop_down_and_sets_its_range)
{
    // One chosen entry and what must follow from it. The title is a shorter or different text than
    // the entry's own: "CPU Avg" becomes "Avg", and "Call/Sec" becomes "Calls/Sec".
    struct case_ {
        std::int32_t offset;
        const char* title;
        double max;
        const char* top_label;
    };
    // The drop-down starts as "%" with a top label of "100". The case that expects exactly this
    // comes last, after two others have changed it, so it proves a real change back.
    for (const case_& c : {case_{46, "Avg", 50.0, "50"}, case_{44, "Calls/Sec", 1000.0, "1000"},
                           case_{52, "%", 100.0, "100"}}) {
        wixel::event chosen;
        chosen.id = base + c.offset;
        // The event carries just the id of the entry and goes straight to the view, without the
        // ui. The view answers true for an event it has handled.
        EXPECT_TRUE(view_.wixel_event(chosen));
        auto* plot = dynamic_cast<wixel::container*>(item(36, type::widget));
        // The menu is fetched again for each case, so the check also holds if the choice puts a
        // new menu in place of the old one. There must still be one drop-down, not a second beside
        // it.
        auto columns = std::dynamic_pointer_cast<wixel::menu>(plot->get_menu());
        ASSERT_EQ(columns->get_drop_downs().size(), 1u);
        EXPECT_EQ(columns->get_drop_downs()[0]->get_name(), c.title);
        // The column is the distance from the first entry at 44: entry 46 gives column 2, and
        // entry 52 gives column 8.
        EXPECT_EQ(view_.get_plots().get_column(), c.offset - 44);
        EXPECT_DOUBLE_EQ(view_.get_plots().get_y_max(), c.max);
        EXPECT_EQ(item(38, type::label)->get_name(), c.top_label);
    }
}

TEST_F(main_view_layout_test, ctrl_alt_n_again_while_its_box_is_open_shows_no_second_box)
{
    // Passes the ui's events on to the view. The shortcut is raised by the ui from the keyboard
    // events, so without this callback the view would not hear of it.
    ui().set_callback([this](wixel::event& e) { view_.wixel_event(e); });
    // Counts the message boxes the user can see. Popups of another type and boxes that are hidden
    // but still in the list do not count.
    const auto shown_boxes = [this] {
        int count = 0;
        for (const wixel::container* popup : ui().get_popups())
            if (popup->type() == wixel::message_box::type_code && popup->visible())
                ++count;
        return count;
    };
    // The box does not hold the focus: the user goes back to the view and
    // presses the keys again.
    const auto press_ctrl_alt_n = [this] {
        ui().set_focus(item(1, type::widget));
        platform_.keys = {true, true, false};
        ui().keyboard_event('N', 1);
        ui().keyboard_event('N', 3);
        // The held keys are let go again, so that the key sent to the box later does not arrive
        // with them.
        platform_.keys = {};
    };
    press_ctrl_alt_n();
    // The first press must open a box, or the count after the next two presses would say nothing
    // about a second one.
    ASSERT_EQ(shown_boxes(), 1);
    press_ctrl_alt_n();
    press_ctrl_alt_n();
    EXPECT_EQ(shown_boxes(), 1);

    // Answered, it is gone: the keys show it again.
    auto* box = dynamic_cast<wixel::message_box*>(ui().get_popups().back());
    ASSERT_NE(box, nullptr);
    box->key_event(13, 1);
    // The events are delivered before the boxes are counted, so the answer has taken its full
    // course by then.
    ui().throw_all_events();
    EXPECT_EQ(shown_boxes(), 0);
    press_ctrl_alt_n();
    EXPECT_EQ(shown_boxes(), 1);
}

namespace {

// A recording pair whose thread 1234 holds one chain of profilers "level 3"
// down to "level <depth>" (the pair's host entry is at depth 1, the thread
// at 2), with values for the deepest one.
std::string write_chain_pair(const std::string& folder, int depth)
{
    // Makes the JSON text of one node. The children are passed as finished text, either null or an
    // array in brackets. Depth 60 without children gives id 160 and the name "level 60".
    const auto node = [](int d, const std::string& children) {
        return R"({"c":)" + children + R"(,"i":)" + std::to_string(100 + d) + R"(,"n":"level )" + std::to_string(d) +
               R"("})";
    };
    // The tree is built from the inside out. For a depth of 5 it starts with level 5, then wraps
    // it in level 4 and that in level 3. For a depth of 3 the loop does not run, and the thread
    // holds one node.
    std::string tree = node(depth, "null");
    for (int d = depth - 1; d >= 3; --d)
        tree = node(d, "[" + tree + "]");
    const std::string path = folder + "/chain";
    kelo::test::write_text_file(path + ".kvr", R"({"frame_count":1,"root_profiler":{"c":[{"c":[)" + tree +
                                                   R"(],"i":2,"n":"1234"}],"n":""}})");
    // A single row of values for frame 0. Its signature is the id of the deepest node, 100 +
    // depth, which is how the row finds its profiler.
    kelo::test::write_text_file(path + ".kvrd",
                                "frame_index,signature,num_iter,cpu_last_value,cpu_min_value,cpu_max_value,"
                                "cpu_total_value,cpu_usage_value,gpu_last_value,gpu_min_value,gpu_max_value,"
                                "gpu_total_value,gpu_usage_value\n0," +
                                    std::to_string(100 + depth) + ",2,1,1,1,2,10,0,1.79769e+308,0,0,0\n");
    // Only the path of the .kvr file is returned. The .kvrd file with the values lies beside it
    // under the same base name.
    return path + ".kvr";
}

}  // namespace

TEST_F(main_view_layout_test, a_row_60_levels_deep_keeps_a_readable_name_left_of_its_cells)
{
    kelo::test::temp_folder folder;
    ASSERT_TRUE(view_.load_recording(write_chain_pair(folder.path(), 60)));
    // Loading only asks for the rows. They exist after the update.
    view_.update();
    auto* rows = dynamic_cast<wixel::list*>(item(20, type::list));
    ASSERT_NE(rows, nullptr);
    const auto find = [rows](const std::string& name) -> wixel::list_item* {
        for (wixel::list_item* e : rows->get_list_items())
            if (e->get_name() == name)
                return e;
        return nullptr;
    };
    wixel::list_item* shallow = find("level 3");
    wixel::list_item* deep = find("level 60");
    ASSERT_TRUE(shallow && deep);
    const auto right_end = [](const wixel::item* e) { return e->global_position().x + e->width(); };
    // Gives the x of a cell in the same row as the label e. The row is the label's parent, and the
    // cell of a column has the id column + 1, so column 0 is item 1. It gives -1 if there is no
    // row or no such cell.
    const auto cell_x = [](const wixel::item* e, std::int32_t column) {
        auto* row = dynamic_cast<wixel::container*>(e->get_parent());
        wixel::item* cell = row ? row->get_item(column + 1, type::label) : nullptr;
        return cell ? cell->global_position().x : -1;
    };

    // At the list's indentation of 10, level 60 lies 57 steps below level 3, which would be 570
    // further to the right. The label must still keep a width of 80 and show its whole name.
    EXPECT_GE(deep->width(), 80);
    EXPECT_EQ(deep->get_displayed_label(), "level 60");
    EXPECT_GE(deep->global_position().x, shallow->global_position().x) << "deeper rows never move left";
    EXPECT_LE(right_end(deep), right_end(shallow)) << "the name stays left of the cells";
    for (const std::int32_t column : {0, 4, 8}) {
        // Rules out the -1 of a missing cell. Otherwise two rows that both lack the cell would
        // compare as equal in the next check.
        EXPECT_NE(cell_x(shallow, column), -1);
        EXPECT_EQ(cell_x(deep, column), cell_x(shallow, column)) << column;
    }
}

namespace {

// A recording pair whose thread 1234 holds the profilers `names` side by
// side (ids 100 on), with values for the first one.
std::string write_siblings_pair(const std::string& folder, const std::vector<std::string>& names)
{
    // Joins the nodes with a comma before each one but the first. The names go into the JSON as
    // they are, so they must not hold quotes or backslashes.
    std::string children;
    for (std::size_t i = 0; i < names.size(); ++i)
        children += (i ? "," : "") + std::string(R"({"c":null,"i":)") + std::to_string(100 + i) + R"(,"n":")" +
                    names[i] + "\"}";
    const std::string path = folder + "/siblings";
    kelo::test::write_text_file(path + ".kvr", R"({"frame_count":1,"root_profiler":{"c":[{"c":[)" + children +
                                                   R"(],"i":2,"n":"1234"}],"n":""}})");
    kelo::test::write_text_file(path + ".kvrd",
                                "frame_index,signature,num_iter,cpu_last_value,cpu_min_value,cpu_max_value,"
                                "cpu_total_value,cpu_usage_value,gpu_last_value,gpu_min_value,gpu_max_value,"
                                "gpu_total_value,gpu_usage_value\n0,100,2,1,1,1,2,10,0,1.79769e+308,0,0,0\n");
    return path + ".kvr";
}

}  // namespace

TEST_F(main_view_layout_test, opening_a_recording_fits_each_row_label_once_and_layouts_never_again)
{
    // Names far wider than their rows, and one that fits.
    const std::vector<std::string> names = {std::string(300, 'a'), std::string(300, 'b'), "short"};
    kelo::test::temp_folder folder;
    ASSERT_TRUE(view_.load_recording(write_siblings_pair(folder.path(), names)));
    view_.update();
    auto* rows = dynamic_cast<wixel::list*>(item(20, type::list));
    ASSERT_NE(rows, nullptr);
    // The host entry, the thread and the three profilers, which puts the thread at index 1 and the
    // profilers at 2 to 4.
    ASSERT_EQ(rows->row_count(), 5);
    // The text fake counts how often each string was fitted. One is the exact number wanted: 0
    // would mean the label was not fitted at all, and 2 that the work was done again.
    for (const std::string& name : names)
        EXPECT_EQ(text_.fits[name], 1) << name.substr(0, 8);

    // Collapsing and expanding the thread lays every row out again.
    rows->collapse(1, false);
    rows->expand(1, false);
    view_.update();
    for (const std::string& name : names)
        EXPECT_EQ(text_.fits[name], 1) << name.substr(0, 8);

    wixel::list_item* a = rows->get_list_item_at_index(2);
    ASSERT_NE(a, nullptr);
    // The row's room less 8, at 7 pixels a character with "..." (21).
    const auto kept = static_cast<std::size_t>((a->width() - 8 - 21) / 7);
    EXPECT_EQ(a->get_displayed_label(), std::string(kept, 'a') + "...");
    EXPECT_EQ(rows->get_list_item_at_index(4)->get_displayed_label(), "short");
}

}  // namespace kelo::monitoring
