#include "libs/zandor_monitoring/program_icon.h"

#include "kelo/system/system_tools.h"

#include <cstdint>

namespace kelo {

picture<4> program_icon()
{
    // A red disc with an orange ring: the interface's two accent colours.
    constexpr int side = 32;
    picture<4> icon;
    if (!icon.create(side, side))
        return icon;
    std::uint8_t* pixels = icon.get_pixels();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int dx = 2 * x + 1 - side;
            const int dy = 2 * y + 1 - side;
            const int d2 = dx * dx + dy * dy;  // in quarter pixels
            std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * side + x) * 4;
            if (d2 < 20 * 20) {
                p[0] = 238, p[1] = 39, p[2] = 40, p[3] = 255;
            } else if (d2 < 31 * 31) {
                p[0] = 255, p[1] = 106, p[2] = 57, p[3] = 255;
            } else {
                p[0] = p[1] = p[2] = p[3] = 0;
            }
        }
    }
    return icon;
}

picture<4> window_icon(const std::string& file)
{
    // Only a regular file is read, and the one that was checked: a named
    // pipe would hold the start.
    outside_text problem;
    const file_ptr opened(system_tools::open_regular_file(file, problem));
    picture<4> icon;
    if (opened && picture<4>::load_png(opened.get(), file, icon, false))
        return icon;
    return program_icon();
}

}  // namespace kelo
