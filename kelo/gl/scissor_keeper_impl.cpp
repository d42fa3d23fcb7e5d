/*
 * Sets the GL scissor box and test and keeps both values, leaving the test off while inhibited,
 * whatever state was asked for.
 */
#include "kelo/gl/scissor_keeper.h"

#include "kelo/gl/gl.h"

namespace kelo::gl {

void scissor_keeper::set_rect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    rect_ = {x, y, width, height};
    glScissor(x, y, width, height);
}

void scissor_keeper::set_state(bool enabled)
{
    enabled_ = enabled;
    if (enabled && !inhibited_)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

}  // namespace kelo::gl
