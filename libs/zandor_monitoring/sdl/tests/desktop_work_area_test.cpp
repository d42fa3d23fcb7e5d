#include "libs/zandor_monitoring/sdl/desktop_work_area.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kelo::test {
namespace {

// The root window's values are outside input: only a whole, plausible area
// of the desktop in use counts, and anything else leaves the reading to SDL.
TEST(desktop_work_area, the_desktop_in_use_gets_its_own_area_and_malformed_values_none)
{
    // Two desktops, a panel 40 rows high on the second only.
    const std::vector<long> two{0, 0, 1920, 1080, 0, 0, 1920, 1040};
    struct case_ {
        const char* what;
        std::vector<long> work_areas;
        long current_desktop;
        std::optional<window_rect> area;
    };
    const case_ cases[] = {
        {"the first desktop in use", two, 0, window_rect{0, 0, 1920, 1080}},
        {"the second desktop in use", two, 1, window_rect{0, 0, 1920, 1040}},
        {"panels on the left and along the top", {0, 0, 1920, 1080, 48, 30, 1872, 1050}, 1,
         window_rect{48, 30, 1872, 1050}},
        {"no work area", {}, 0, std::nullopt},
        {"the desktop in use past the areas' end", two, 2, std::nullopt},
        {"the desktop in use past every desktop", two, 0x7FFFFFFF, std::nullopt},
        {"a negative desktop, as a CARDINAL past 2^31 reads", two, -1, std::nullopt},
        {"the area of the desktop in use cut short", {0, 0, 1920, 1080, 0, 0, 1920}, 1, std::nullopt},
        {"an area with no width", {0, 0, 0, 1080}, 0, std::nullopt},
        {"an area with no height", {0, 0, 1920, 0}, 0, std::nullopt},
        {"a negative place", {-10, 0, 1920, 1080}, 0, std::nullopt},
        {"a size past X's range", {0, 0, 1920, 0x10000}, 0, std::nullopt},
        {"a place past X's range", {0x7FFFFFFF, 0, 1920, 1080}, 0, std::nullopt},
        {"the largest area X can hold", {0, 0, 0xFFFF, 0xFFFF}, 0, window_rect{0, 0, 0xFFFF, 0xFFFF}},
    };
    for (const case_& c : cases)
        EXPECT_EQ(desktop_work_area(c.work_areas, c.current_desktop), c.area) << c.what;
}

}  // namespace
}  // namespace kelo::test
