#pragma once

#include "kelo/gl/ui/wixel/skin_generator/skin_canvas.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelo::wixel {

// The skin of the project, painted rather than drawn by hand: every image
// shows the flat tint of the state it serves (free, hover, selected), so a
// screenshot shows at once which state each item is drawn in. Surfaces
// (buttons, bars, frames) are opaque in the tint with plain light shapes on
// them, apart from the round bars' corners; icons are their shape alone in
// the tint on a clear ground. Images are painted at their full size
// (skin_sizes) and shown at the size of one tile.

// The colour of the state: the ground of its surfaces, the shape of its icons.
skin_colour get_skin_state_tint(int state);
// The colour of the shapes on a surface's tint, and of the logo.
skin_colour get_skin_ink();
// The state a file is painted for: the lowest state of the rows naming it.
int get_skin_file_state(std::string_view file);
// The files of the skin table, each once, in table order.
std::vector<std::string_view> get_skin_files();

skin_canvas paint_skin_image(std::string_view file);
skin_canvas paint_skin_logo();

// Writes every file of the skin table and the logo as PNG into the folder,
// made when missing. False, with the reason, when a file cannot be written.
bool write_skin(const std::string& folder, std::string& error);

}  // namespace kelo::wixel
