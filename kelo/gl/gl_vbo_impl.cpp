/*
 * Creates, maps and disposes of GL array buffers, splitting disposal in two: the destructor only
 * queues the name, and update() later deletes it. The queue is the one piece of state the buffers
 * share on the program's side; the GL_ARRAY_BUFFER binding is the other thing they all change.
 * Calls that reach GL first ask require_feature, so without the entry points they report and do
 * nothing.
 */
#include "kelo/gl/gl_vbo.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_features.h"
#include "kelo/log_stream.h"

#include <mutex>

namespace kelo::gl {

namespace {

// Buffers may be released wherever their last holder goes; the list is
// guarded so that such a release never races the frame's update().
struct deletion_list {
    std::mutex mutex;
    std::vector<std::uint32_t> names;
};

deletion_list& pending()
{
    static deletion_list list;
    return list;
}

void clear_gl_errors()
{
    // Bounded: without a context some drivers answer an error forever.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

gl_vbo::~gl_vbo()
{
    // Name 0 means no buffer in GL, so there is nothing to queue.
    if (name_ == 0)
        return;
    deletion_list& list = pending();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.names.push_back(name_);
}

std::shared_ptr<gl_vbo> gl_vbo::create(std::int32_t size, std::uint32_t usage, const void* data)
{
    if (!require_feature(gl_feature::buffer_objects, "gl_vbo::create()"))
        return nullptr;
    // Leftover errors from earlier GL calls would otherwise be read by the checks below and make a
    // good buffer look refused.
    clear_gl_errors();
    bool failed = false;
    GLuint name = 0;
    glGenBuffers(1, &name);
    failed |= glGetError() != GL_NO_ERROR;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    failed |= glGetError() != GL_NO_ERROR;
    glBufferData(GL_ARRAY_BUFFER, size, data, usage);
    failed |= glGetError() != GL_NO_ERROR;
    // Leaves no array buffer bound; a binding the caller had before is not restored.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    failed |= glGetError() != GL_NO_ERROR;
    if (failed || name == 0) {
        ERROR.module("gl") << "gl_vbo::create() failed.";
        // No gl_vbo owns the name yet, so no destructor would queue it; it is deleted directly.
        if (name != 0)
            glDeleteBuffers(1, &name);
        return nullptr;
    }
    return std::make_shared<gl_vbo>(name, size);
}

void gl_vbo::bind() const
{
    if (require_feature(gl_feature::buffer_objects, "gl_vbo::bind()"))
        glBindBuffer(GL_ARRAY_BUFFER, name_);
}

void gl_vbo::unbind() const
{
    if (require_feature(gl_feature::buffer_objects, "gl_vbo::unbind()"))
        glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void* gl_vbo::map(std::uint32_t access)
{
    if (!require_feature(gl_feature::buffer_objects, "gl_vbo::map()"))
        return nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    if (static_cast<std::uint32_t>(bound) != name_)
        glBindBuffer(GL_ARRAY_BUFFER, name_);
    // The buffer stays bound after mapping, and unmap() relies on that: it acts on whatever is
    // bound, not on name_. Binding another array buffer in between would unmap the wrong one.
    return glMapBuffer(GL_ARRAY_BUFFER, access);
}

void gl_vbo::unmap()
{
    if (!require_feature(gl_feature::buffer_objects, "gl_vbo::unmap()"))
        return;
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void gl_vbo::update()
{
    std::vector<std::uint32_t> names;
    {
        deletion_list& list = pending();
        std::lock_guard<std::mutex> lock(list.mutex);
        // Swapping empties the shared list in one step, so the lock isn't held during the GL calls
        // and names released meanwhile wait for the next update().
        names.swap(list.names);
    }
    // The empty test comes first, so a frame with nothing to delete never reports a missing
    // feature.
    if (names.empty() || !require_feature(gl_feature::buffer_objects, "gl_vbo::update()"))
        return;
    for (std::uint32_t name : names) {
        const GLuint gl_name = name;
        glDeleteBuffers(1, &gl_name);
    }
}

std::vector<std::uint32_t> gl_vbo::get_pending_deletions()
{
    deletion_list& list = pending();
    std::lock_guard<std::mutex> lock(list.mutex);
    return list.names;
}

}  // namespace kelo::gl
