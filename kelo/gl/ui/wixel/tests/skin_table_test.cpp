/*
 * Pins down the contents of the skin table, which assigns an image file to a pair of type and
 * state. The totals guard against lost or doubled rows, and picked rows guard against files that
 * changed places. Pairs without a row matter as well: some fall back to the free image, others
 * belong to types drawn without a texture.
 */
#include "kelo/gl/ui/wixel/skin_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace kelo::wixel {
namespace {

// Searches the table from the front and returns a pointer into it, or null when the pair has no
// row.
const skin_row* find_row(int type, int state)
{
    const auto found = std::find_if(skin_table.begin(), skin_table.end(),
                                    [&](const skin_row& row) { return row.type == type && row.state == state; });
    return found == skin_table.end() ? nullptr : &*found;
}

TEST(skin_table_test, the_table_holds_375_rows_of_220_types_and_363_files)
{
    std::set<int> types;
    std::set<std::string> files;
    std::set<int> keys;
    for (const skin_row& row : skin_table) {
        types.insert(row.type);
        files.insert(row.file);
        keys.insert(skin_key(row.type, row.state));
    }
    EXPECT_EQ(skin_table.size(), 375u);
    EXPECT_EQ(types.size(), 220u);
    EXPECT_EQ(files.size(), 363u);
    // As many keys as rows: no pair occurs twice, and skin_key gives no two pairs the same key.
    EXPECT_EQ(keys.size(), 375u);
    // The set is sorted, so its ends are the lowest and the highest type.
    EXPECT_EQ(*types.begin(), 1);
    EXPECT_EQ(*types.rbegin(), 262);
}

TEST(skin_table_test, rows_name_the_file_of_their_type_and_state)
{
    struct case_ {
        int type;
        int state;
        const char* file;
    };
    // Types may share a file, as 16 and 17 do, which is why there are fewer files than rows.
    const case_ cases[] = {
        {1, 1, "button_free.png"},
        {1, 2, "button_hover.png"},
        {1, 3, "button_selected.png"},
        {3, 1, "combo_free.png"},
        {16, 1, "error.png"},
        {17, 1, "error.png"},
        // On/off pairs keep the order of the listing: the first image is the free state.
        {40, 1, "eye_selected.png"},
        {40, 3, "eye_free.png"},
        {79, 3, "unlink.png"},
        {86, 2, "record_big_on.png"},
        {86, 3, "stop_record_or_render_on.png"},
        {87, 3, "stop_record_or_render_on.png"},
        {105, 1, "grid_color.png"},
        {109, 1, "home_hover.png"},
        {184, 2, "search_mouse_over.png"},
        {229, 1, "help_icon.png"},
        {262, 3, "clip_creator_on.png"},
    };
    for (const case_& c : cases) {
        const skin_row* row = find_row(c.type, c.state);
        ASSERT_NE(row, nullptr) << c.type << "/" << c.state;
        EXPECT_STREQ(row->file, c.file) << c.type << "/" << c.state;
    }
    // No image of their own: they fall back to the free one.
    EXPECT_EQ(find_row(3, 3), nullptr);
    EXPECT_EQ(find_row(6, 2), nullptr);
    EXPECT_EQ(find_row(41, 3), nullptr);
}

TEST(skin_table_test, only_the_colour_grid_is_shown_whole)
{
    // The name is compared as a std::string, because comparing the bare pointers would not compare
    // the text.
    for (const skin_row& row : skin_table)
        EXPECT_EQ(skin_tile_count(row.file), std::string(row.file) == "grid_color.png" ? 1 : 4) << row.file;
}

TEST(skin_table_test, types_drawn_without_texture_have_no_rows)
{
    for (const int type : {4, 5, 46, 54, 68, 137}) {
        EXPECT_TRUE(is_no_texture_skin_type(type)) << type;
        for (const int state : {1, 2, 3})
            EXPECT_EQ(find_row(type, state), nullptr) << type;
    }
    // Mostly direct neighbours of the types above, to catch a range test in place of a list; 300
    // lies past the table's last type.
    for (const int type : {1, 3, 6, 45, 47, 136, 138, 300})
        EXPECT_FALSE(is_no_texture_skin_type(type)) << type;
}

}  // namespace
}  // namespace kelo::wixel
