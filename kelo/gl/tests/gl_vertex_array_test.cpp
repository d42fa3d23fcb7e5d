/*
 * Checks arrays of typed vertices held in client memory or in an OpenGL buffer object, from
 * filling them to the pixels they draw. An array is given a count, mapped, written through the
 * returned pointer, unmapped and then drawn; calls out of that order are reported in the log.
 * Buffers are shared by reference count, and releasing the last holder only queues the buffer's
 * name until gl_vbo::update() deletes it. The first tests create no window, while the drawing
 * fixture at the end needs one.
 */
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_startup.h"
#include "kelo/gl/gl_vertex_array.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kelo::gl::gl_vbo;
using kelo::gl::gl_vertex_array;
using kelo::gl::vertex_c4f_v2f;
using kelo::gl::vertex_t2f_v2f;
using kelo::gl::vertex_v2f;
using kelo::test::gl_test_window;
using kelo::test::log_capture;
using kelo::test::rgba;

bool contains(const std::vector<std::uint32_t>& names, std::uint32_t name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(gl_vertex_array, new_coloured_vertices_are_opaque_white_at_the_origin)
{
    // Without an argument the array uses client memory, so this test can fill and map it with no
    // GL context.
    gl_vertex_array<vertex_c4f_v2f> array;
    EXPECT_EQ(array.get_count(), 0u);
    EXPECT_FALSE(array.uses_buffer_object());
    ASSERT_TRUE(array.resize(3, GL_STREAM_DRAW));
    const vertex_c4f_v2f* vertices = array.map_buffer();
    ASSERT_NE(vertices, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vertices[i].r, 1.0f);
        EXPECT_EQ(vertices[i].a, 1.0f);
        EXPECT_EQ(vertices[i].x, 0.0f);
        EXPECT_EQ(vertices[i].y, 0.0f);
    }
    array.unmap_buffer();
}

TEST(gl_vertex_array, a_copy_of_a_client_array_has_the_same_vertices_in_storage_of_its_own)
{
    gl_vertex_array<vertex_t2f_v2f> source;
    source.init(2, GL_STREAM_DRAW);
    vertex_t2f_v2f* vertices = source.map_buffer();
    vertices[0] = {0.25f, 0.5f, 10.0f, 20.0f};
    vertices[1] = {1.0f, 0.0f, 30.0f, 40.0f};
    source.unmap_buffer();

    gl_vertex_array<vertex_t2f_v2f> copy(source);
    ASSERT_EQ(copy.get_count(), 2u);
    vertex_t2f_v2f* copied = copy.map_buffer();
    EXPECT_EQ(copied[0].s, 0.25f);
    EXPECT_EQ(copied[1].y, 40.0f);
    // Written to the copy only. The source must still read 10 below, which it would not if both
    // shared one storage.
    copied[0].x = -1.0f;
    copy.unmap_buffer();

    EXPECT_EQ(source.map_buffer()[0].x, 10.0f);
    source.unmap_buffer();

    // Assignment has to bring the count and the vertices along, since this array was never given a
    // size.
    gl_vertex_array<vertex_t2f_v2f> assigned;
    assigned = source;
    EXPECT_EQ(assigned.map_buffer()[1].s, 1.0f);
    assigned.unmap_buffer();
}

TEST(gl_vertex_array, mapping_out_of_turn_and_drawing_while_mapped_are_reported)
{
    gl_vertex_array<vertex_v2f> array;
    array.init(4, GL_STREAM_DRAW);
    // Each step below adds one report, and the exact counts also show that the legal calls in
    // between add none.
    log_capture capture;

    array.unmap_buffer();
    EXPECT_EQ(capture.count_containing("Msg: gl_vertex_array::unmap_buffer : no buffer was mapped"), 1);

    // The first call is in turn and silent; the second is the one reported.
    EXPECT_NE(array.map_buffer(), nullptr);
    EXPECT_NE(array.map_buffer(), nullptr);  // reported, and still the vertices
    EXPECT_EQ(capture.count_containing("Assertion: !buffer_mapped_\nMsg: gl_vertex_array::map_buffer : a buffer is "
                                       "already mapped"),
              1);
    // The test makes no window, so it asks for zero vertices. The complaint about the mapping must
    // come even then.
    array.draw_arrays(GL_TRIANGLE_STRIP, 0, 0);
    EXPECT_EQ(capture.count_containing("Msg: gl_vertex_array::draw_arrays : buffer is still mapped"), 1);
    // One call is enough after two maps: the state is a flag, not a count.
    array.unmap_buffer();
    EXPECT_FALSE(array.is_mapped());
}

TEST(gl_vbo, releasing_the_last_holder_only_queues_the_name)
{
    // No GL buffer stands behind this name. That does not matter here, because a release only
    // records the name.
    const std::uint32_t name = 0x7fff0001u;
    auto holder = std::make_shared<gl_vbo>(name, 64);
    auto second = holder;
    // The two shared pointers hold one object. This leaves one holder, so nothing may be queued
    // yet.
    holder.reset();
    EXPECT_FALSE(contains(gl_vbo::get_pending_deletions(), name));
    second.reset();
    EXPECT_TRUE(contains(gl_vbo::get_pending_deletions(), name));
}

TEST(gl_vbo, without_buffer_object_entry_points_a_buffer_array_is_refused_with_a_report)
{
    // Once GLEW has loaded the entry points they stay loaded for the whole process, so this case
    // can only be seen if no earlier test started it.
    if (kelo::gl::is_glew_started())
        GTEST_SKIP() << "GLEW started earlier in this process";
    log_capture capture;
    gl_vertex_array<vertex_v2f> array(true);
    EXPECT_FALSE(array.init(4, GL_STREAM_DRAW));
    // A refused init must not leave the requested 4 behind, or later code would take the array for
    // a filled one.
    EXPECT_EQ(array.get_count(), 0u);
    EXPECT_EQ(capture.count_containing("OpenGL entry points missing (buffer objects) : gl_vbo::create() skipped."), 1);
}

TEST(gl_vertex_array, a_buffer_array_that_never_had_a_buffer_refuses_count_zero)
{
    // Unlike a client array, a buffer array has nothing to map until a buffer exists. A count of
    // zero creates none, so init answers false and map_buffer gives null.
    gl_vertex_array<vertex_v2f> array(true);
    EXPECT_FALSE(array.init(0, GL_STREAM_DRAW));
    EXPECT_EQ(array.get_count(), 0u);
    EXPECT_EQ(array.map_buffer(), nullptr);
    array.unmap_buffer();
}

class gl_vertex_array_drawing : public testing::Test {
protected:
    static constexpr int size = 32;
    void SetUp() override
    {
        // Preparing the canvas needs a context. Without one SetUp returns quietly and leaves the
        // outcome to KELO_REQUIRE_GL_WINDOW at the head of each test.
        if (!window_.ready())
            return;
        kelo::test::prepare_canvas(size, size);
    }
    gl_test_window window_{size, size};
};

TEST_F(gl_vertex_array_drawing, a_released_buffer_is_deleted_once_at_the_next_update)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    auto buffer = gl_vbo::create(64, GL_STREAM_DRAW);
    ASSERT_TRUE(buffer);
    const GLuint name = buffer->get_name();
    EXPECT_EQ(buffer->get_size(), 64);
    EXPECT_TRUE(glIsBuffer(name));
    buffer.reset();
    EXPECT_TRUE(glIsBuffer(name));  // no GL call on release
    EXPECT_TRUE(contains(gl_vbo::get_pending_deletions(), name));
    // This is where the GL deletion happens, so it has to run while a context is current. The
    // queue must be empty afterwards, or the same name would be deleted again later.
    gl_vbo::update();
    EXPECT_FALSE(glIsBuffer(name));
    EXPECT_TRUE(gl_vbo::get_pending_deletions().empty());
}

TEST_F(gl_vertex_array_drawing, coloured_vertices_draw_with_their_own_colours_from_client_memory_and_buffers)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    for (bool use_buffer : {false, true}) {
        // Wipes the green of the first pass; otherwise the second could pass without drawing
        // anything.
        glClear(GL_COLOR_BUFFER_BIT);
        gl_vertex_array<vertex_c4f_v2f> array(use_buffer);
        ASSERT_TRUE(array.init(4, GL_STREAM_DRAW)) << use_buffer;
        vertex_c4f_v2f* v = array.map_buffer();
        ASSERT_NE(v, nullptr);
        // Each vertex is r, g, b, a, x, y. The four corners in zigzag order make a strip of two
        // triangles that covers the square from 0 to 16, so pixel 8, 8 turns green and 24, 24
        // stays black.
        v[0] = {0, 1, 0, 1, 0, 0};
        v[1] = {0, 1, 0, 1, 0, 16};
        v[2] = {0, 1, 0, 1, 16, 0};
        v[3] = {0, 1, 0, 1, 16, 16};
        array.unmap_buffer();
        array.draw_arrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_TRUE(near_colour(kelo::test::read_pixel(8, 8), rgba{0, 255, 0, 255}))
            << use_buffer << kelo::test::read_pixel(8, 8);
        EXPECT_TRUE(near_colour(kelo::test::read_pixel(24, 24), rgba{0, 0, 0, 255})) << use_buffer;
        // Starts at -1 so that a query that wrote nothing cannot pass for zero. A buffer left
        // bound would make GL read the next client-memory pointer as an offset into that buffer.
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    }
}

TEST_F(gl_vertex_array_drawing, a_range_past_the_end_of_the_array_draws_nothing)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    gl_vertex_array<vertex_v2f> array;
    array.init(4, GL_STREAM_DRAW);
    vertex_v2f* v = array.map_buffer();
    v[0] = {0, 0};
    v[1] = {0, 32};
    v[2] = {32, 0};
    v[3] = {32, 32};
    array.unmap_buffer();
    glColor4f(1, 0, 0, 1);
    // Starting at 2 with 3 vertices would read index 4, one past the last. The draw below uses 0
    // to 3, just within range, and turns the same pixel red, so the black seen first comes from
    // the refusal and not from a faulty setup.
    array.draw_arrays(GL_TRIANGLE_STRIP, 2, 3);
    EXPECT_TRUE(near_colour(kelo::test::read_pixel(16, 16), rgba{0, 0, 0, 255}));
    array.draw_arrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_TRUE(near_colour(kelo::test::read_pixel(16, 16), rgba{255, 0, 0, 255}));
}

}  // namespace
