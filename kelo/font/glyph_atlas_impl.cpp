#include "kelo/font/glyph_atlas.h"

#include "kelo/font/atlas_upload.h"

namespace kelo {

glyph_atlas::~glyph_atlas()
{
    release_atlas_texture(texture);
}

}  // namespace kelo
