#pragma once

#include <cstddef>

namespace kelo::gl {

// Interleaved vertex records of 32-bit floats, in the order the fixed-function
// client arrays read them.

// Colour then position. A value-initialised vertex is opaque white at the origin.
struct vertex_c4f_v2f {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// Texture coordinate then position.
struct vertex_t2f_v2f {
    float s = 0.0f;
    float t = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// Position only.
struct vertex_v2f {
    float x = 0.0f;
    float y = 0.0f;
};

static_assert(sizeof(vertex_c4f_v2f) == 24);
static_assert(sizeof(vertex_t2f_v2f) == 16);
static_assert(sizeof(vertex_v2f) == 8);

// Which client arrays a vertex record feeds: components (0: the array is not
// used) and byte offset of each, and the stride.
struct vertex_layout {
    int colour_components = 0;
    std::size_t colour_offset = 0;
    int tex_coord_components = 0;
    std::size_t tex_coord_offset = 0;
    int position_components = 0;
    std::size_t position_offset = 0;
    std::size_t stride = 0;
};

template <class T>
constexpr vertex_layout layout_of();

template <>
constexpr vertex_layout layout_of<vertex_c4f_v2f>()
{
    return {4, offsetof(vertex_c4f_v2f, r), 0, 0, 2, offsetof(vertex_c4f_v2f, x), sizeof(vertex_c4f_v2f)};
}

template <>
constexpr vertex_layout layout_of<vertex_t2f_v2f>()
{
    return {0, 0, 2, offsetof(vertex_t2f_v2f, s), 2, offsetof(vertex_t2f_v2f, x), sizeof(vertex_t2f_v2f)};
}

template <>
constexpr vertex_layout layout_of<vertex_v2f>()
{
    return {0, 0, 0, 0, 2, offsetof(vertex_v2f, x), sizeof(vertex_v2f)};
}

}  // namespace kelo::gl
