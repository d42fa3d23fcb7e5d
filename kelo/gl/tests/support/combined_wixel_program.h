#pragma once

#include <string>

namespace kelo::test {

// The toolkit's single fragment program as it was before it was split per
// colouring mode: every fragment reads the texture and its slope, then
// branches on colorize. The split programs must draw exactly what it draws,
// so tests draw with both and compare. Same entry point and parameters.
std::string combined_wixel_program_source(bool rectangle_texture);

}  // namespace kelo::test
