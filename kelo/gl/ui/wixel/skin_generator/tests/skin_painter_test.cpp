/*
 * Checks the painted skin by reading the PNG files back. The fixture runs write_skin once into a
 * temporary folder for its whole suite, and its tests share that folder through folder_ and only
 * read from it, so their order does not matter; written_ tells whether the run succeeded. They
 * compare sizes with the table and pixels with the tints, and sample points whose place follows
 * from the painter's proportions. The skin_sizes_test cases need no folder, as they look only at
 * names and tables.
 */
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"

#include "kelo/gl/ui/wixel/skin_generator/skin_sizes.h"
#include "kelo/gl/ui/wixel/skin_table.h"
#include "kelo/picture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string_view>
#include <utility>

namespace kelo::wixel {
namespace {

using kelo::picture_rgba;
using kelo::test::temp_folder;

std::set<std::string> folder_entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Channels are int and not bytes, so that a failed check prints numbers and not characters.
struct pixel {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
    bool operator==(const pixel&) const = default;
};

// Googletest finds this operator through the namespace and prints pixels with it when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const pixel& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Pixel (x, y) of a picture loaded top row first.
pixel pixel_at(const picture_rgba& image, int x, int y)
{
    // Four bytes a pixel, rows without padding. The row is widened before it is multiplied. x and
    // y must lie inside the picture, as nothing is checked here.
    const std::uint8_t* p = image.get_pixels() + (static_cast<std::size_t>(y) * image.get_width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Takes alpha as 255 whatever the colour's own value.
pixel opaque(skin_colour colour)
{
    return {colour.r, colour.g, colour.b, 255};
}

class skin_painter_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new temp_folder;
        std::string error;
        // An EXPECT does not stop the suite, so the result is also kept for the tests, which can
        // end at once with ASSERT_TRUE(written_) instead of failing on each file.
        written_ = write_skin(folder_->path(), error);
        EXPECT_TRUE(written_) << error;
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static picture_rgba load(std::string_view file)
    {
        picture_rgba image;
        EXPECT_TRUE(picture_rgba::load_png((*folder_) / std::string(file), image, false)) << file;
        return image;
    }

    // A pointer, so that the folder lives from SetUpTestSuite to TearDownTestSuite and not as long
    // as the program.
    static temp_folder* folder_;
    static bool written_;
};

temp_folder* skin_painter_test::folder_ = nullptr;
bool skin_painter_test::written_ = false;

TEST_F(skin_painter_test, every_table_file_is_written_and_loads_at_the_size_the_table_gives)
{
    ASSERT_TRUE(written_);
    for (const skin_row& row : skin_table) {
        const picture_rgba image = load(row.file);
        const skin_image_size size = get_skin_image_size(row.file);
        EXPECT_EQ(static_cast<int>(image.get_width()), size.width) << row.file;
        EXPECT_EQ(static_cast<int>(image.get_height()), size.height) << row.file;
        EXPECT_EQ(static_cast<int>(image.get_width()) / skin_tile_count(row.file), size.tile_width) << row.file;
        EXPECT_EQ(static_cast<int>(image.get_height()) / skin_tile_count(row.file), size.tile_height) << row.file;
    }
}

TEST_F(skin_painter_test, the_folder_holds_the_table_files_and_the_logo_and_nothing_else)
{
    ASSERT_TRUE(written_);
    std::set<std::string> expected;
    for (const skin_row& row : skin_table)
        expected.insert(row.file);
    expected.insert(std::string(skin_logo_file));
    // The number of different files in the table and the logo together; it has to change with the
    // table. Comparing the sets then finds both missing and surplus files.
    EXPECT_EQ(expected.size(), 364u);
    EXPECT_EQ(folder_entries(folder_->path()), expected);

    const picture_rgba logo = load(skin_logo_file);
    EXPECT_EQ(logo.get_width(), 100u);
    EXPECT_EQ(logo.get_height(), 44u);
}

TEST_F(skin_painter_test, tiles_have_the_shown_size_of_their_kind)
{
    struct case_ {
        const char* file;
        int tile_width;
        int tile_height;
    };
    // The sizes are written out here and not taken from skin_surfaces, so a wrong entry there
    // shows up. The last three names have no number at their end and fall back to 16.
    const case_ cases[] = {
        {"button_hover.png", 32, 16},  {"combo_free.png", 64, 16},     {"widget_scroll.png", 16, 10},
        {"widget_bar_round_selected.png", 64, 20}, {"widget_invalid_bar_rectangle_free.png", 64, 20},
        {"grid_color.png", 64, 64},   {"warning_14.png", 14, 14},     {"skin_minus_8.png", 8, 8},
        {"skin_plus_8.png", 8, 8},    {"audio_icon_16.png", 16, 16},  {"stopcancel_16.png", 16, 16},
        {"error.png", 16, 16},        {"skin_play_once.png", 16, 16}, {"resize_hover.png", 16, 16},
    };
    for (const case_& c : cases) {
        const picture_rgba image = load(c.file);
        const int tiles = skin_tile_count(c.file);
        EXPECT_EQ(static_cast<int>(image.get_width()) / tiles, c.tile_width) << c.file;
        EXPECT_EQ(static_cast<int>(image.get_height()) / tiles, c.tile_height) << c.file;
    }
    // The colour grid is shown whole; every other image is a quarter of itself.
    EXPECT_EQ(load("grid_color.png").get_width(), 64u);
    EXPECT_EQ(load("button_hover.png").get_width(), 128u);
    EXPECT_EQ(load("warning_14.png").get_width(), 56u);
}

TEST_F(skin_painter_test, two_runs_write_the_same_bytes)
{
    ASSERT_TRUE(written_);
    temp_folder second;
    std::string error;
    ASSERT_TRUE(write_skin(second.path(), error)) << error;
    const std::set<std::string> names = folder_entries(folder_->path());
    // The names are compared first, so the loop below never asks the second folder for a file it
    // lacks.
    ASSERT_EQ(folder_entries(second.path()), names);
    for (const std::string& name : names) {
        const std::string bytes = kelo::test::read_text_file((*folder_) / name);
        // Two files that both read as empty would pass the comparison that follows.
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, kelo::test::read_text_file(second / name)) << name;
    }
}

TEST_F(skin_painter_test, each_icon_is_its_shape_in_the_tint_of_its_state_on_a_clear_ground)
{
    const pixel free = opaque(get_skin_state_tint(skin_state_free));
    const pixel hover = opaque(get_skin_state_tint(skin_state_hover));
    const pixel selected = opaque(get_skin_state_tint(skin_state_selected));
    EXPECT_NE(free, hover);
    EXPECT_NE(free, selected);
    EXPECT_NE(hover, selected);

    const pixel clear{0, 0, 0, 0};
    for (const skin_row& row : skin_table) {
        if (find_skin_surface(row.file) != nullptr)
            continue;
        const picture_rgba image = load(row.file);
        const pixel tint = opaque(get_skin_state_tint(get_skin_file_state(row.file)));
        const int w = static_cast<int>(image.get_width());
        const int h = static_cast<int>(image.get_height());
        int shape = 0;
        // Counts pixels that are neither the tint nor fully clear; it must stay 0, so strokes have
        // hard edges without blended pixels.
        int other = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const pixel p = pixel_at(image, x, y);
                shape += p == tint ? 1 : 0;
                other += p == tint || p == clear ? 0 : 1;
            }
        }
        EXPECT_EQ(other, 0) << row.file;
        // The corners and the middle of the left edge are ground.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1},
                                   std::pair{w / 16, h / 2}})
            EXPECT_EQ(pixel_at(image, x, y), clear) << row.file << " at " << x << ", " << y;
        // Elsewhere the shape must cover more than a fiftieth of the image, which is more than 81
        // pixels of 64 by 64 and catches an icon left blank.
        if (std::string_view(row.file) == "transparent.png")
            EXPECT_EQ(shape, 0);
        else
            EXPECT_GT(shape, w * h / 50) << row.file;
    }
    EXPECT_EQ(get_skin_file_state("button_hover.png"), skin_state_hover);
    // The rows decide and not the name: the lowest state naming this file is free in spite of
    // "selected".
    EXPECT_EQ(get_skin_file_state("eye_selected.png"), skin_state_free);
    EXPECT_EQ(get_skin_file_state("stop_record_or_render_on.png"), skin_state_selected);
    EXPECT_EQ(get_skin_file_state("warning.png"), skin_state_free);
    // The warning's mark is cut out of its triangle.
    const picture_rgba warning = load("warning.png");
    // At 64 pixels the bar of the mark covers columns 30 to 32 from row 26 on, so 32, 28 is cut
    // out, while 26, 28 lies beside it in the triangle.
    EXPECT_EQ(pixel_at(warning, 32, 28), clear);
    EXPECT_EQ(pixel_at(warning, 26, 28), free);
}

TEST_F(skin_painter_test, surfaces_are_opaque_in_their_tint_and_round_bars_have_clear_corners)
{
    for (const skin_surface& surface : skin_surfaces) {
        const picture_rgba image = load(surface.file);
        const int w = static_cast<int>(image.get_width());
        const int h = static_cast<int>(image.get_height());
        const bool round = surface.file.find("round") != std::string_view::npos;
        int clear = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                clear += pixel_at(image, x, y).a == 255 ? 0 : 1;
        if (!round) {
            EXPECT_EQ(clear, 0) << surface.file;
            continue;
        }
        EXPECT_GT(clear, 0) << surface.file;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
            EXPECT_EQ(pixel_at(image, x, y), (pixel{0, 0, 0, 0})) << surface.file;
        // The middle of the ends is still the bar.
        EXPECT_EQ(pixel_at(image, 0, h * 3 / 4).a, 255) << surface.file;
        EXPECT_EQ(pixel_at(image, w - 1, h * 3 / 4).a, 255) << surface.file;
    }
    // The points lie where the plain tint shows: below the button's light band, which ends at row
    // 20, and between the bar's light upper half and its dark line from row 75 on.
    EXPECT_EQ(pixel_at(load("button_hover.png"), 64, 40), opaque(get_skin_state_tint(skin_state_hover)));
    EXPECT_EQ(pixel_at(load("widget_bar_rectangle_selected.png"), 128, 60),
              opaque(get_skin_state_tint(skin_state_selected)));
    EXPECT_EQ(pixel_at(load("widget_bar_round_selected.png"), 128, 60),
              opaque(get_skin_state_tint(skin_state_selected)));
}

TEST_F(skin_painter_test, the_logo_is_light_letters_on_a_clear_ground)
{
    const picture_rgba logo = load(skin_logo_file);
    const pixel ink = opaque(get_skin_ink());
    const pixel clear{0, 0, 0, 0};
    int letters = 0;
    for (int y = 0; y < static_cast<int>(logo.get_height()); ++y) {
        for (int x = 0; x < static_cast<int>(logo.get_width()); ++x) {
            const pixel p = pixel_at(logo, x, y);
            EXPECT_TRUE(p == ink || p == clear) << x << ", " << y << ": " << p;
            letters += p == ink ? 1 : 0;
        }
    }
    // A low bound only, so that an empty canvas fails the test.
    EXPECT_GT(letters, 200);
    EXPECT_EQ(pixel_at(logo, 0, 0), clear);
    EXPECT_EQ(pixel_at(logo, 22, 22), clear);  // inside the Q
}

TEST_F(skin_painter_test, pictures_are_stored_upright)
{
    // The up arrow's point is at the top: save_png writes rows bottom first,
    // so a picture stored the other way round would point down.
    const picture_rgba up = load("up_arrow.png");
    const pixel tint = opaque(get_skin_state_tint(skin_state_free));
    const pixel clear{0, 0, 0, 0};
    const int w = static_cast<int>(up.get_width());
    const int h = static_cast<int>(up.get_height());
    // At 64 pixels the arrow's box runs from 8 to 56. Point 32, 10 lies just under the tip, 12, 12
    // beside it and 12, 54 in the broad base; a picture upside down would swap the last two
    // results.
    EXPECT_EQ(pixel_at(up, w / 2, h / 8 + 2), tint);
    EXPECT_EQ(pixel_at(up, w / 8 + 4, h / 8 + 4), clear);
    EXPECT_EQ(pixel_at(up, w / 8 + 4, h * 7 / 8 - 2), tint);
}

TEST(skin_sizes_test, an_icon_name_gives_its_tile_size_only_in_a_short_number_at_its_end)
{
    struct case_ {
        const char* file;
        int tile;
    };
    // "once" and "12345" are longer than two characters, "trailing_" has nothing after its
    // underscore and a size of 0 is refused; the names need not exist as files.
    const case_ cases[] = {
        {"warning_14.png", 14}, {"skin_minus_8.png", 8},    {"audio_mute_icon_16.png", 16},
        {"error.png", 16},      {"skin_play_once.png", 16}, {"frame_12345.png", 16},
        {"trailing_.png", 16},  {"zero_0.png", 16},
    };
    for (const case_& c : cases)
        EXPECT_EQ(get_skin_icon_tile(c.file), c.tile) << c.file;
}

TEST(skin_sizes_test, every_surface_is_a_file_of_the_table)
{
    // An entry whose name no row uses would never take effect: the file meant by it would be
    // painted as an icon, with an icon's size.
    for (const skin_surface& surface : skin_surfaces) {
        bool listed = false;
        for (const skin_row& row : skin_table)
            listed = listed || surface.file == row.file;
        EXPECT_TRUE(listed) << surface.file;
    }
}

}  // namespace
}  // namespace kelo::wixel
