#pragma once

#include "kelo/font/glyph_atlas.h"

namespace kelo {

// Gives the page a texture in the current GL context unless it has one
// there, or brings that texture up to date with the rows drawn into the
// page since: a 2D texture for distance-field atlases, a rectangle texture
// for plain ones, both filtered linearly. True when the page can be drawn
// from. The page keeps its pixels, so another context gets its own copy.
bool upload_atlas_page(const glyph_atlas& atlas, atlas_page& page);

// Lets the texture go: at once when its context is current, else at that
// context's next make_current or swap (a name means another texture in any
// other context).
void release_atlas_texture(atlas_texture& texture);

}  // namespace kelo
