/*
 * Checks the icon item: how a texture is fitted into it, what it shows without a texture, and how
 * it is saved and loaded. The fitting is a free function tested by a table of rectangles. The
 * placeholder is tested through the vertices it writes and the place it gives its label, both of
 * which follow from the item's position and size.
 */
#include "kelo/gl/ui/wixel/icon.h"

#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelo::wixel {
namespace {

using icon_test = test::wixel_fixture;

// The smaller of the two scales wins and the spare room is split evenly. A 200x100 texture in a
// 100x100 item becomes 100x50 and moves down by 25, from 20 to 45. In a 100x40 item it becomes
// 80x40 and moves right by 10.
TEST(icon_fit, the_texture_keeps_its_aspect_centred_in_the_item)
{
    struct case_ {
        std::int32_t w, h, tw, th;
        bool keep;
        icon_fit expected;
    };
    const case_ cases[] = {
        {100, 100, 200, 100, true, {10, 45, 100, 50}},
        {100, 100, 100, 200, true, {35, 20, 50, 100}},
        {100, 44, 100, 44, true, {10, 20, 100, 44}},
        {100, 40, 200, 100, true, {20, 20, 80, 40}},   // wide, but the height limits
        {40, 100, 100, 200, true, {10, 30, 40, 80}},   // tall, but the width limits
        {100, 100, 200, 100, false, {10, 20, 100, 100}},
        {100, 100, 0, 0, true, {10, 20, 100, 100}},    // no texture size: the whole item
    };
    for (const auto& c : cases) {
        const icon_fit f = fit_icon(10, 20, c.w, c.h, c.tw, c.th, c.keep);
        EXPECT_FLOAT_EQ(f.x, c.expected.x) << c.tw << "x" << c.th;
        EXPECT_FLOAT_EQ(f.y, c.expected.y) << c.tw << "x" << c.th;
        EXPECT_FLOAT_EQ(f.width, c.expected.width) << c.tw << "x" << c.th;
        EXPECT_FLOAT_EQ(f.height, c.expected.height) << c.tw << "x" << c.th;
    }
}

// Two boxes of four corners each, left side before right and the larger y first. At (5, 6) with
// size 20x10 the outer one spans 5 to 25 and 6 to 16; the inner one lies one pixel further in.
TEST_F(icon_test, an_icon_without_texture_data_writes_its_placeholder_boxes)
{
    icon i("logo", 3);
    EXPECT_EQ(i.type(), 29);
    i.set_size(20, 10);
    ASSERT_FALSE(i.get_texture().is_valid());
    i.init_buffers();
    i.internal_update({5, 6}, 1.0f);
    const auto& v = i.placeholder_vertices();
    ASSERT_EQ(v.get_count(), 8u);
    // Mapping the buffer is a non-const call, and the icon hands out only a const reference.
    auto& mutable_v = const_cast<gl::gl_vertex_array<gl::vertex_v2f>&>(v);
    const gl::vertex_v2f* p = mutable_v.map_buffer();
    ASSERT_NE(p, nullptr);
    const std::pair<float, float> expected[] = {{5, 16}, {5, 6}, {25, 16}, {25, 6}, {6, 15}, {6, 7}, {24, 15}, {24, 7}};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(p[k].x, expected[k].first) << k;
        EXPECT_FLOAT_EQ(p[k].y, expected[k].second) << k;
    }
    mutable_v.unmap_buffer();
}

// Centring uses the size less 2 pixels. For 40x20 at (10, 30) that is x = 10 + 19 - 7 = 22 and y =
// 30 + 9 + 7 = 46. Without fonts there is nothing to measure, hence no position.
TEST_F(icon_test, the_placeholder_label_is_centred_in_the_box)
{
    icon i("ab", 3);  // 14 pixels wide, lines 14 high
    i.set_size(40, 20);
    const auto at = i.label_position({10, 30});
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, (point{10 + 38 / 2 - 7, 30 + 18 / 2 + 7}));
    i.set_size(41, 21);  // halves truncate
    EXPECT_EQ(*i.label_position({0, 0}), (point{19 - 7, 9 + 7}));

    text_.has_fonts = false;
    EXPECT_FALSE(i.label_position({0, 0}).has_value());
}

TEST_F(icon_test, the_block_wraps_the_item_and_other_streams_are_left_alone)
{
    icon i("logo", 3);
    std::ostringstream out;
    i.save(out);
    EXPECT_EQ(out.str().rfind("<icon>\n<icon_item> ", 0), 0u);
    EXPECT_NE(out.str().find(" </icon_item> </icon>\n"), std::string::npos);
    std::istringstream back(out.str() + "next");
    i.load(back);
    std::string token;
    back >> token;
    EXPECT_EQ(token, "next");

    // Loading has to look at the first token to recognise its block. If the token is another
    // item's, it must remain readable for whoever comes next.
    std::istringstream other("<line> </line>");
    i.load(other);
    other >> token;
    EXPECT_EQ(token, "<line>");
}

}  // namespace
}  // namespace kelo::wixel
