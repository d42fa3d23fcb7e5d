/*
 * Works out how large a skin image is painted: a surface takes its tile from skin_surfaces, an
 * icon from the number its name ends in, and both are multiplied by the file's tile count.
 */
#include "kelo/gl/ui/wixel/skin_generator/skin_sizes.h"

#include "kelo/gl/ui/wixel/skin_table.h"

#include <cctype>

namespace kelo::wixel {

const skin_surface* find_skin_surface(std::string_view file)
{
    for (const skin_surface& surface : skin_surfaces)
        if (surface.file == file)
            return &surface;
    return nullptr;
}

int get_skin_icon_tile(std::string_view file)
{
    std::string_view stem = file.substr(0, file.rfind('.'));
    const std::size_t last = stem.rfind('_');
    // At most two characters may follow the last underscore: "warning_14" has 10 - 7 = 3 and
    // passes, while "frame_12345" and a trailing underscore fall back to the default.
    if (last == std::string_view::npos || last + 1 == stem.size() || stem.size() - last > 3)
        return skin_icon_tile;
    int size = 0;
    for (const char c : stem.substr(last + 1)) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            return skin_icon_tile;
        size = size * 10 + (c - '0');
    }
    return size > 0 ? size : skin_icon_tile;
}

skin_image_size get_skin_image_size(std::string_view file)
{
    skin_image_size size;
    if (const skin_surface* surface = find_skin_surface(file)) {
        size.tile_width = surface->tile_width;
        size.tile_height = surface->tile_height;
    } else {
        size.tile_width = size.tile_height = get_skin_icon_tile(file);
    }
    const int tiles = skin_tile_count(file);
    size.width = size.tile_width * tiles;
    size.height = size.tile_height * tiles;
    return size;
}

}  // namespace kelo::wixel
