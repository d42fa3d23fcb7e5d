#pragma once

#include <array>
#include <string_view>

namespace kelo::wixel {

// The size of a generated skin image and of the tile it is shown at.
struct skin_image_size {
    int width = 0;
    int height = 0;
    int tile_width = 0;
    int tile_height = 0;
};

// The skin's images that items stretch over their own rectangle (frames,
// bars, the button's three slices), by file, with the tile they are shown
// at. Every other image is an icon.
struct skin_surface {
    std::string_view file;
    int tile_width = 0;
    int tile_height = 0;
};

inline constexpr std::array<skin_surface, 13> skin_surfaces = {{
    {"button_free.png", 32, 16},
    {"button_hover.png", 32, 16},
    {"button_selected.png", 32, 16},
    {"combo_free.png", 64, 16},
    {"widget_scroll.png", 16, 10},
    {"widget_scroll_selected.png", 16, 10},
    {"widget_bar_rectangle_free.png", 64, 20},
    {"widget_bar_rectangle_selected.png", 64, 20},
    {"widget_bar_round_free.png", 64, 20},
    {"widget_bar_round_selected.png", 64, 20},
    {"widget_invalid_bar_rectangle_free.png", 64, 20},
    {"widget_invalid_bar_rectangle_selected.png", 64, 20},
    {"grid_color.png", 64, 64},
}};

// Icons are shown 16 px square unless their name ends with another size ("_14", "_8").
inline constexpr int skin_icon_tile = 16;

// The About box's logo: one picture, not cut into tiles.
inline constexpr skin_image_size skin_logo_size = {100, 44, 100, 44};

// The surface entry of the file, null for an icon.
const skin_surface* find_skin_surface(std::string_view file);
// The size an icon's name gives ("warning_14.png": 14), else skin_icon_tile.
int get_skin_icon_tile(std::string_view file);
// The file's tile, and its image: the tile times the file's tile count on each axis.
skin_image_size get_skin_image_size(std::string_view file);

}  // namespace kelo::wixel
