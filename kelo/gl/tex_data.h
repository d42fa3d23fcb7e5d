#pragma once

#include <cstdint>

namespace kelo::gl {

// One GL texture, shared by shared pointer between the textures that draw it.
// When the last holder lets it go its name goes to the texture pool (pooled
// and recyclable), to the pool's deletion list, or is deleted in the context
// that made it: at once when that context is current, else at its next
// make_current or swap, and not at all when it is gone (the name went with it).
struct tex_data {
    tex_data(std::uint32_t target_p, bool pooled_p) : pooled(pooled_p), target(target_p) {}
    virtual ~tex_data();

    tex_data(const tex_data&) = delete;
    tex_data& operator=(const tex_data&) = delete;

    // Gives the GL name up as above and forgets it, its width and height.
    void release_name();

    bool valid_ = false;      // a GL name has been generated
    bool recyclable = true;   // may enter the texture pool
    bool pooled = false;
    std::uint32_t target = 0;
    std::uint32_t internal_format = 0x1907;  // GL_RGB
    std::uint32_t name = 0;
    std::uint64_t context_id = 0;  // the context the name belongs to; 0: unknown
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
};

}  // namespace kelo::gl
