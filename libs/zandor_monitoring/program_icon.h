#pragma once

#include "kelo/picture.h"

namespace kelo {

// The program's own window icon, built in: 32 x 32 RGBA.
picture<4> program_icon();

}  // namespace kelo
