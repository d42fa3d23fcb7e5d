#include "libs/zandor_monitoring/program.h"
#include "libs/zandor_monitoring/program_icon.h"

#include <gtest/gtest.h>

namespace {

TEST(program, the_skin_folder_is_the_environments_else_the_one_beside_the_program)
{
    struct case_ {
        const char* environment;
        const char* folder;
    };
    const case_ cases[] = {{"", "./skin"}, {"/opt/skin", "/opt/skin"}, {"skin2", "skin2"}};
    for (const auto& c : cases)
        EXPECT_EQ(kelo::choose_skin_folder(c.environment), c.folder) << c.environment;
}

TEST(program, the_built_in_icon_is_opaque_inside_and_clear_in_its_corners)
{
    const kelo::picture<4> icon = kelo::program_icon();
    ASSERT_EQ(icon.get_width(), 32u);
    ASSERT_EQ(icon.get_height(), 32u);
    const auto alpha = [&](int x, int y) { return icon.get_pixels()[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
}

}  // namespace
