/*
 * Gives tests a framebuffer of their own to draw on, with helpers to draw a quad, make a texture
 * and read the bytes back. The constructor leaves the framebuffer bound and the matrices at
 * identity, and draw_target_quad and the read methods work on whatever is bound, so targets should
 * not be interleaved.
 */
#include "kelo/gl/tests/support/pixel_target.h"

#include "kelo/gl/gl.h"

namespace kelo::test {

pixel_target::pixel_target(int width, int height) : width_(width), height_(height)
{
    // Without framebuffer objects ready() stays false and both names stay 0, which the destructor
    // takes as nothing to delete.
    if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object)
        return;
    glGenRenderbuffers(1, &renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
    ready_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Blending or a depth test could change or drop a fragment before it reaches the buffer.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    clear(0, 0, 0, 0);
}

pixel_target::~pixel_target()
{
    if (framebuffer_ == 0)
        return;
    // Goes back to the window's own framebuffer before the names are deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &renderbuffer_);
}

void pixel_target::clear(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::array<std::uint8_t, 4> pixel_target::read(int x, int y) const
{
    std::array<std::uint8_t, 4> pixel{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

std::vector<std::uint8_t> pixel_target::read_all() const
{
    // Widened before multiplying, so the byte count is not worked out in int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void draw_target_quad(const std::array<float, 4>& color, float s0, float t0, float s1, float t1)
{
    glColor4f(color[0], color[1], color[2], color[3]);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    // With identity matrices, -1 to 1 spans the whole viewport whatever its size.
    glVertex2f(-1, -1);
    glTexCoord2f(s1, t0);
    glVertex2f(1, -1);
    glTexCoord2f(s1, t1);
    glVertex2f(1, 1);
    glTexCoord2f(s0, t1);
    glVertex2f(-1, 1);
    glEnd();
}

std::uint32_t make_test_texture(bool rectangle, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    const GLenum target = rectangle ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, name);
    // Rows in the vector are packed without padding, which the default alignment of 4 would assume
    // for row lengths that are not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's default minifying filter wants mipmaps, and with just level 0 uploaded a 2D texture
    // would be incomplete.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rectangle textures do not allow repeating, so clamping suits both targets.
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

void delete_test_texture(std::uint32_t name)
{
    glDeleteTextures(1, &name);
}

}  // namespace kelo::test
