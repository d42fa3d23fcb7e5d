#pragma once

#include "kelo/gl/gl_vbo.h"
#include "kelo/gl/gl_vertex.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kelo::gl {

// A count of vertices of one layout (gl_vertex.h), kept in client memory or
// in a GL array buffer, filled between map_buffer and unmap_buffer and drawn
// through the fixed-function client arrays. Instantiated for the three
// layouts.
template <class T>
class gl_vertex_array {
public:
    explicit gl_vertex_array(bool use_buffer_object = false) : use_buffer_object_(use_buffer_object) {}
    // The copy has storage of its own: client vertices are copied, a buffer
    // object is made anew (GL_STREAM_DRAW) and left without content.
    gl_vertex_array(const gl_vertex_array& other);
    gl_vertex_array& operator=(const gl_vertex_array& other);
    ~gl_vertex_array() = default;

    // Sets the vertex count. Client memory: new vertices are value-initialised,
    // true. Buffer object: a buffer of count vertices with the usage; false,
    // with count 0, when the array has no buffer afterwards.
    bool init(std::uint32_t count, std::uint32_t usage);
    bool resize(std::uint32_t count, std::uint32_t usage) { return init(count, usage); }

    // The vertices to fill; null for a buffer-object array without a buffer.
    T* map_buffer();
    void unmap_buffer();
    // Draws count vertices from first in the GL primitive mode; nothing when
    // the range leaves the array.
    void draw_arrays(std::uint32_t mode, std::uint32_t first, std::uint32_t count);

    std::uint32_t get_count() const { return count_; }
    bool is_mapped() const { return buffer_mapped_; }
    bool uses_buffer_object() const { return use_buffer_object_; }
    std::uint32_t get_usage() const { return usage_; }
    const std::shared_ptr<gl_vbo>& get_buffer_object() const { return buffer_object_; }

private:
    void copy_from(const gl_vertex_array& other);

    bool buffer_mapped_ = false;
    std::uint32_t count_ = 0;
    bool use_buffer_object_ = false;
    std::uint32_t usage_ = 0;
    std::shared_ptr<gl_vbo> buffer_object_;
    T* data_ = nullptr;
    std::vector<T> client_vertices_;
};

extern template class gl_vertex_array<vertex_c4f_v2f>;
extern template class gl_vertex_array<vertex_t2f_v2f>;
extern template class gl_vertex_array<vertex_v2f>;

}  // namespace kelo::gl
