#pragma once

#include "kelo/picture.h"

#include <string>

namespace kelo {

// The program's own window icon, built in: 32 x 32 RGBA.
picture<4> program_icon();

// The window's icon: the PNG file when it is a regular file that loads,
// else the built-in one.
picture<4> window_icon(const std::string& file);

}  // namespace kelo
