/*
 * Pushes a named GL debug group on construction and pops it on destruction, doing neither when the
 * setting is off.
 */
#include "kelo/gl/scoped_debug_group.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_settings.h"

namespace kelo::gl {

scoped_debug_group::scoped_debug_group(const std::string& message, std::uint32_t id)
    : scoped_debug_group(message.c_str(), id)
{
}

scoped_debug_group::scoped_debug_group(const char* message, std::uint32_t id)
{
    // The entry point is null when the driver lacks debug groups; pushed_ then stays false.
    if (!current_gl_settings().debug_groups || glPushDebugGroup == nullptr || message == nullptr)
        return;
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, id, -1, message);
    pushed_ = true;
}

scoped_debug_group::~scoped_debug_group()
{
    if (pushed_ && glPopDebugGroup != nullptr)
        glPopDebugGroup();
}

}  // namespace kelo::gl
