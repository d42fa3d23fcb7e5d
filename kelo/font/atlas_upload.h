#pragma once

#include "kelo/font/glyph_atlas.h"

namespace kelo {

// Gives the atlas a texture in the current GL context unless it has one
// there: a 2D texture with linear filtering for distance-field atlases, a
// rectangle texture for plain ones. True when the atlas can be drawn from.
// The atlas keeps its pixels, so a new context gets its own copy.
bool upload_atlas(const glyph_atlas& atlas);

// Deletes the texture when its context is current (a name means another
// texture in any other context); forgets it in every case.
void release_atlas_texture(atlas_texture& texture);

}  // namespace kelo
