/*
 * Checks that framebuffers bind, attach, draw and clean up correctly, mostly by asking GL what is
 * bound or attached. The first tests cover the saved bindings and viewports that unbind and
 * pop_viewport put back, then come attachments, plain and multisampled. The last two work with two
 * contexts, where one framebuffer object holds a separate GL name for each context it was used in.
 * Which context is current decides which name is used and which objects can be deleted at once.
 */
#include "kelo/gl/engine.h"
#include "kelo/gl/framebuffer.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/query.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/texture.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kelo::gl::context_data_kind;
using kelo::gl::framebuffer;
using kelo::gl::texture_2d;
using kelo::gl::texture_rect;
using kelo::test::gl_test_window;
using kelo::test::log_capture;
using kelo::test::read_pixel;
using kelo::test::rgba;

// Starts at -1 because 0 is a real answer, the window's own framebuffer; a failed query can't pass
// for it.
GLint binding(GLenum which)
{
    GLint name = -1;
    glGetIntegerv(which, &name);
    return name;
}

TEST(framebuffer, unbind_restores_the_bindings_bind_replaced_even_another_framebuffer)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    framebuffer outer;
    framebuffer inner;
    outer.bind();
    const GLint outer_name = static_cast<GLint>(outer.get_draw_name());
    EXPECT_NE(outer_name, 0);
    // Without multisampling one GL framebuffer serves for both reading and drawing.
    EXPECT_EQ(outer.get_read_name(), outer.get_draw_name());
    EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), outer_name);

    inner.bind();
    EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(inner.get_draw_name()));
    // This must bring back outer and not 0, so inner has to remember what was bound before it.
    inner.unbind();
    EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), outer_name);
    EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), outer_name);
    outer.unbind();
    EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), 0);
}

TEST(framebuffer, a_second_bind_is_reported_and_keeps_the_first_binding)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    framebuffer target;
    target.bind();
    log_capture capture;
    // If this call saved the bindings again, it would save target's own name, and the unbind below
    // would leave target bound instead of returning to 0.
    target.bind();
    EXPECT_EQ(capture.count_containing("Assertion: !is_bound_"), 1);
    EXPECT_TRUE(target.is_bound());
    target.unbind();
    EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), 0);  // the first bind's saved binding
    target.unbind();
    // The leading "Assertion: " keeps the two texts apart, since the earlier report has an
    // exclamation mark after it.
    EXPECT_EQ(capture.count_containing("Assertion: is_bound_"), 1);
}

TEST(framebuffer, a_pushed_viewport_is_undone_by_its_pop_and_a_pop_too_many_is_reported)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    // Four different numbers, so that a swapped or missing value shows up in the checks below.
    glViewport(1, 2, 30, 40);
    framebuffer target;
    target.push_viewport(0, 0, 64, 64);
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[2], 64);
    target.pop_viewport();
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 40);

    log_capture capture;
    // Nothing is left to pop, so the call is reported and the viewport stays at 30 by 40.
    target.pop_viewport();
    EXPECT_EQ(capture.count_containing("framebuffer::pop_viewport : no viewport was pushed."), 1);
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[2], 30);
}

TEST(framebuffer, a_rectangle_drawn_into_an_attached_texture_reads_back_in_its_colour)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    texture_rect colour_target;
    colour_target.allocate(16, 16, GL_RGBA8);
    framebuffer target;
    target.bind();
    target.attach_texture(colour_target, 0, 0);
    EXPECT_EQ(target.get_last_attached().get_texture_id(), colour_target.get_texture_id());
    EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The viewport has to match the 16 by 16 texture, as the window's own size would scale the
    // drawing wrongly.
    target.push_viewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto& gl_engine = *kelo::gl::engine::instance();
    gl_engine.push_ortho(0, 16, 0, 16, -1, 1);
    gl_engine.set_color(0.0f, 0.75f, 1.0f, 1.0f);
    // Covers 4 to 12 both ways, so (8, 8) is inside and (2, 2) still shows the clear colour. The
    // green of 0.75 * 255 = 191.25 reads back as 191.
    gl_engine.draw_rect(4, 4, 8, 8);
    gl_engine.pop_ortho();
    EXPECT_TRUE(near_colour(read_pixel(8, 8), rgba{0, 191, 255, 255})) << read_pixel(8, 8);
    EXPECT_TRUE(near_colour(read_pixel(2, 2), rgba{0, 0, 0, 255})) << read_pixel(2, 2);
    target.pop_viewport();
    target.unbind();

    // The texture keeps the drawing after the framebuffer is unbound.
    kelo::test::prepare_canvas(64, 64);
    // Stretches 16 texels over 64 pixels, four pixels each, so pixel 32 shows texel 8, inside the
    // rectangle.
    colour_target.draw(0, 0, 64, 64);
    EXPECT_TRUE(near_colour(read_pixel(32, 32), rgba{0, 191, 255, 255})) << read_pixel(32, 32);
}

TEST(framebuffer, attaching_an_invalid_texture_or_while_unbound_is_reported)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    framebuffer target;
    texture_2d valid;
    valid.allocate(4, 4, GL_RGBA8);
    log_capture capture;
    // Each of the three calls breaks one part of the condition: here the framebuffer isn't bound,
    // next the texture is invalid, and last the index is one past the highest,
    // max_color_attachments - 1.
    target.attach_texture(valid, 0, 0);
    target.bind();
    target.attach_texture(texture_2d(), 0, 0);
    target.attach_texture(valid, framebuffer::max_color_attachments, 0);
    EXPECT_EQ(capture.count_containing("Assertion: is_bound_ && tex.is_valid() && attachment < max_color_attachments"),
              3);
    EXPECT_FALSE(target.get_last_attached().is_valid());
    target.unbind();
}

TEST(framebuffer, a_multisampled_attachment_of_another_size_gets_new_renderbuffer_storage)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    if (max_samples < 2)
        GTEST_SKIP() << "no multisampling";
    // Asks for two samples. Drawing then goes to a multisampled framebuffer and reading to another
    // one, so the two names differ.
    framebuffer target(2);
    target.bind();
    EXPECT_NE(target.get_read_name(), target.get_draw_name());

    // Finds the renderbuffer by the name attached to the draw framebuffer. It has to be bound
    // before its width can be asked for, and it stays bound afterwards.
    const auto renderbuffer_width = [] {
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
        GLint width = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        return width;
    };
    texture_rect small;
    small.allocate(8, 8, GL_RGBA8);
    target.attach_texture(small, 0, 0);
    EXPECT_EQ(renderbuffer_width(), 8);
    texture_rect large;
    large.allocate(24, 8, GL_RGBA8);
    // The same attachment point now needs 24 by 8; storage kept from the first texture would still
    // report 8.
    target.attach_texture(large, 0, 0);
    EXPECT_EQ(renderbuffer_width(), 24);
    EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    target.unbind();
}

TEST(framebuffer, a_framebuffer_used_in_two_contexts_is_deleted_in_the_other_one_at_its_next_swap)
{
    gl_test_window first;
    KELO_REQUIRE_GL_WINDOW(first);
    gl_test_window second;
    ASSERT_TRUE(second.ready());
    auto target = std::make_unique<framebuffer>();
    // The window opened last has its context current, so the first GL name is made there.
    target->bind();  // in second
    target->unbind();
    // get_draw_name answers for the current context, so the name must be read before switching to
    // first.
    const std::uint32_t second_name = target->get_draw_name();
    ASSERT_TRUE(first.context().make_current());
    target->bind();
    target->unbind();
    const std::uint32_t first_name = target->get_draw_name();
    EXPECT_TRUE(target->has_context(&first.context()));
    EXPECT_TRUE(target->has_context(&second.context()));

    // The first context is current, so its GL object goes at once. The one in second can't be
    // deleted from here and waits in that context's list, which is why its count is still 1.
    target.reset();
    EXPECT_FALSE(glIsFramebuffer(first_name));
    EXPECT_EQ(second.context().get_context_data_count(context_data_kind::framebuffer), 1u);
    ASSERT_TRUE(second.context().make_current());
    // The swap, with second current, is what empties the list.
    EXPECT_TRUE(second.context().swap_buffers());
    EXPECT_EQ(second.context().get_context_data_count(context_data_kind::framebuffer), 0u);
    EXPECT_FALSE(glIsFramebuffer(second_name));
}

// Here the context goes before its users: the framebuffer and the query outlive it and must drop
// their entries for it.
TEST(framebuffer, destroying_a_context_deletes_the_objects_it_held_and_the_owners_forget_it)
{
    gl_test_window first;
    KELO_REQUIRE_GL_WINDOW(first);
    framebuffer target;
    kelo::gl::query timer;
    kelo::gl::gl_context* doomed = nullptr;
    {
        gl_test_window second;
        ASSERT_TRUE(second.ready());
        doomed = &second.context();
        target.bind();
        target.unbind();
        timer.query_counter(GL_TIMESTAMP);
        EXPECT_TRUE(target.has_context(doomed));
        EXPECT_TRUE(timer.has_context(doomed));
        log_capture capture;
        // Destroys the window but not the gl_test_window around it, so the context object can
        // still be asked for its counts below.
        second.window().destroy();
        EXPECT_EQ(capture.count_containing("KELO_ASSERT"), 0);
        EXPECT_EQ(doomed->get_context_data_count(context_data_kind::framebuffer), 0u);
        EXPECT_EQ(doomed->get_context_data_count(context_data_kind::query), 0u);
    }
    EXPECT_FALSE(target.has_context(doomed));
    EXPECT_FALSE(timer.has_context(doomed));
    EXPECT_EQ(target.get_context_count(), 0u);
    // The destroyed context was the current one, so first must be made current before more GL
    // calls.
    ASSERT_TRUE(first.context().make_current());
    target.bind();  // the first context gets objects of its own
    EXPECT_NE(target.get_draw_name(), 0u);
    target.unbind();
}

}  // namespace
