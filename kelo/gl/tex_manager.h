#pragma once

#include "kelo/gl/texture_pool.h"
#include "kelo/singleton.h"

namespace kelo::gl {

// The process-wide pool of GL textures that pooled textures no longer use
// (see texture_pool). Pooled allocations take from it while the settings
// toggle "Tex Cache Recycler" is on. Once it is gone, released names are
// left to process exit.
class tex_manager : public singleton<tex_manager>, public texture_pool {
public:
    // GL thread, once per frame after drawing: deletes the queued names of
    // the current context, and hands those of other contexts to them.
    void update();

private:
    friend class singleton<tex_manager>;
    tex_manager() = default;
    ~tex_manager() = default;
};

}  // namespace kelo::gl
