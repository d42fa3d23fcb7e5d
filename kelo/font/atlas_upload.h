#pragma once

#include "kelo/font/glyph_atlas.h"

namespace kelo {

// Gives the atlas a texture in the current GL context unless it has one
// there: a 2D texture for distance-field atlases, a rectangle texture for
// plain ones, both filtered linearly. True when the atlas can be drawn from.
// The atlas keeps its pixels, so another context gets its own copy.
bool upload_atlas(const glyph_atlas& atlas);

// Lets the texture go: at once when its context is current, else at that
// context's next make_current or swap (a name means another texture in any
// other context).
void release_atlas_texture(atlas_texture& texture);

}  // namespace kelo
