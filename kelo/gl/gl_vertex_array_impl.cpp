/*
 * Holds vertices either in a buffer object or in client memory, chosen by use_buffer_object_, and
 * draws them through the fixed-function array pointers. init() sizes the storage, map_buffer() and
 * unmap_buffer() bracket writing to it, and draw_arrays() sets the pointers from the vertex type's
 * layout and draws. count_ is the limit that draws are checked against, and buffer_mapped_
 * enforces the order: nothing may be drawn between map and unmap.
 */
#include "kelo/gl/gl_vertex_array.h"

#include "kelo/gl/gl.h"
#include "kelo/kelo_assert.h"

#include <cstdint>

namespace kelo::gl {

namespace {

// An address in client memory, or an offset into the bound buffer when base is null.
const GLvoid* at_offset(const void* base, std::size_t offset)
{
    // The sum is made on integers because arithmetic on a null pointer is undefined; a null base
    // with offset 16 simply gives 16 as the pointer.
    return reinterpret_cast<const GLvoid*>(reinterpret_cast<std::uintptr_t>(base) + offset);
}

// Client array state belongs to the context, so an array left enabled by other drawing code would
// be read by glDrawArrays through its old pointer.
void disable_client_arrays()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

}  // namespace

template <class T>
gl_vertex_array<T>::gl_vertex_array(const gl_vertex_array& other) : use_buffer_object_(other.use_buffer_object_)
{
    copy_from(other);
}

template <class T>
gl_vertex_array<T>& gl_vertex_array<T>::operator=(const gl_vertex_array& other)
{
    if (this == &other)
        return *this;
    buffer_mapped_ = false;
    count_ = 0;
    usage_ = 0;
    // Dropped before copy_from(), as init() creates no buffer for a count of 0 and would otherwise
    // keep the old one.
    buffer_object_.reset();
    data_ = nullptr;
    client_vertices_.clear();
    use_buffer_object_ = other.use_buffer_object_;
    copy_from(other);
    return *this;
}

// Only client vertices are copied. In buffer mode init() makes a new buffer object for the same
// count, and its contents have to be written through map_buffer().
template <class T>
void gl_vertex_array<T>::copy_from(const gl_vertex_array& other)
{
    init(other.count_, GL_STREAM_DRAW);
    if (!use_buffer_object_) {
        client_vertices_ = other.client_vertices_;
        data_ = client_vertices_.empty() ? nullptr : client_vertices_.data();
    }
}

template <class T>
bool gl_vertex_array<T>::init(std::uint32_t count, std::uint32_t usage)
{
    count_ = count;
    if (use_buffer_object_) {
        if (count != 0) {
            // Computed in 64 bits because gl_vbo::create takes a signed 32-bit size. With a
            // 24-byte vertex, 89478485 vertices make 2147483640 bytes and fit; one more exceeds
            // INT32_MAX and gives no buffer.
            const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(T);
            buffer_object_ = bytes <= static_cast<std::uint64_t>(INT32_MAX)
                                 ? gl_vbo::create(static_cast<std::int32_t>(bytes), usage)
                                 : nullptr;
            usage_ = usage;
        }
        if (!buffer_object_) {
            // A count of 0 makes draw_arrays() turn down every range, so a failed init() leaves
            // nothing to draw.
            count_ = 0;
            return false;
        }
        return true;
    }
    // Resizing may move the storage, so a pointer from an earlier map_buffer() must not be used
    // after this.
    client_vertices_.resize(count);
    data_ = client_vertices_.empty() ? nullptr : client_vertices_.data();
    return true;
}

template <class T>
T* gl_vertex_array<T>::map_buffer()
{
    KELO_ASSERT(!buffer_mapped_, "gl_vertex_array::map_buffer : a buffer is already mapped");
    // Set even when the result is null, so unmap_buffer() has to follow in that case too before
    // the next map or draw.
    buffer_mapped_ = true;
    if (!use_buffer_object_)
        return data_;
    if (!buffer_object_)
        return nullptr;
    return static_cast<T*>(buffer_object_->map(GL_READ_WRITE));
}

template <class T>
void gl_vertex_array<T>::unmap_buffer()
{
    KELO_ASSERT(buffer_mapped_, "gl_vertex_array::unmap_buffer : no buffer was mapped");
    buffer_mapped_ = false;
    if (use_buffer_object_ && buffer_object_)
        buffer_object_->unmap();
}

template <class T>
void gl_vertex_array<T>::draw_arrays(std::uint32_t mode, std::uint32_t first, std::uint32_t count)
{
    KELO_ASSERT(!buffer_mapped_, "gl_vertex_array::draw_arrays : buffer is still mapped");
    // Widened so that the sum cannot wrap: first 4294967295 with count 2 would be 1 in 32 bits and
    // pass the check.
    if (count == 0 || static_cast<std::uint64_t>(first) + count > count_)
        return;

    disable_client_arrays();
    // Client pointers are offsets while an array buffer is bound: bind ours,
    // or none for client memory.
    const bool can_bind = glBindBuffer != nullptr;
    const void* base = nullptr;
    if (use_buffer_object_) {
        if (!buffer_object_ || !can_bind)
            return;
        buffer_object_->bind();
    } else {
        if (can_bind)
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        base = data_;
    }

    // A component count of 0 means the vertex type lacks that attribute, and its array stays
    // disabled. The gl...Pointer calls record the buffer bound at that moment, so the binding
    // above has to come first.
    constexpr vertex_layout layout = layout_of<T>();
    const auto stride = static_cast<GLsizei>(layout.stride);
    if (layout.colour_components > 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(layout.colour_components, GL_FLOAT, stride, at_offset(base, layout.colour_offset));
    }
    if (layout.tex_coord_components > 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(layout.tex_coord_components, GL_FLOAT, stride, at_offset(base, layout.tex_coord_offset));
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(layout.position_components, GL_FLOAT, stride, at_offset(base, layout.position_offset));

    glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));

    glDisableClientState(GL_VERTEX_ARRAY);
    if (layout.tex_coord_components > 0)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (layout.colour_components > 0)
        glDisableClientState(GL_COLOR_ARRAY);
    // Left bound, the buffer would turn client pointers set by later code into offsets.
    if (use_buffer_object_)
        buffer_object_->unbind();
}

// The member definitions are visible only here, so each vertex type in use needs its own
// instantiation or it fails to link.
template class gl_vertex_array<vertex_c4f_v2f>;
template class gl_vertex_array<vertex_t2f_v2f>;
template class gl_vertex_array<vertex_v2f>;

}  // namespace kelo::gl
