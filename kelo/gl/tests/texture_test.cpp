/*
 * Drives the GL texture classes in small windows and judges them three ways: by their own
 * accessors, by asking GL directly, and by reading back drawn pixels. Tests on the fixture share
 * one window's context and start and end with an emptied pool, because the pool is process-wide
 * and a name kept by one test could be handed to the next. The tests at the end open several
 * windows instead and switch contexts by hand, since a GL name has a meaning only in the context
 * that made it. Uploaded pictures are mostly the same four coloured texels, so a wrong corner
 * shows as a wrong colour.
 */
#include "kelo/config_singleton.h"
#include "kelo/gl/engine.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/texture.h"
#include "kelo/gl/texture_corners.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kelo::gl::tex_manager;
using kelo::gl::texture;
using kelo::gl::texture_2d;
using kelo::gl::texture_rect;
using kelo::gl::texture_tiled;
using kelo::test::gl_test_window;
using kelo::test::log_capture;
using kelo::test::read_pixel;
using kelo::test::rgba;

// Texel (s, t) of the 2 x 2 test picture, row t = 0 first in memory.
const rgba texels[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 255, 255}}};
// The same four texels as above, as flat bytes for uploading. Tests upload from this array and
// compare with the other, so the two have to change together.
const std::uint8_t pixels_2x2[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// The window is a member, so it is made before SetUp and outlives TearDown: its context still
// exists when the pool's names are deleted.
class texture_test : public testing::Test {
protected:
    // The tests draw up to 32 and sample at 30 as plain literals, so another size here has to be
    // carried into them.
    static constexpr int size = 32;
    void SetUp() override
    {
        // Without a window there is no context to prepare, and each test body deals with that
        // itself through KELO_REQUIRE_GL_WINDOW.
        if (!window_.ready())
            return;
        kelo::test::prepare_canvas(size, size);
        // Names released by earlier tests must not be reused here.
        tex_manager::instance()->clear();
        // Queued names reach glDeleteTextures in update(), so it follows clear() and needs this
        // window's context.
        tex_manager::instance()->update();
    }
    void TearDown() override
    {
        // The pool is a singleton that can be gone already, hence the null test beside the window
        // test.
        if (window_.ready() && tex_manager::instance() != nullptr) {
            tex_manager::instance()->clear();
            tex_manager::instance()->update();
        }
    }
    gl_test_window window_{size, size};
};

TEST_F(texture_test, allocating_the_same_shape_twice_keeps_the_gl_texture)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    texture_2d tex;
    EXPECT_FALSE(tex.is_valid());
    tex.allocate(16, 8, GL_RGBA8);
    ASSERT_TRUE(tex.is_valid());
    EXPECT_TRUE(tex.is_data_valid());
    const std::uint32_t name = tex.get_texture_id();
    EXPECT_NE(name, 0u);
    EXPECT_EQ(tex.width(), 16);
    EXPECT_EQ(tex.height(), 8);

    // Holding this share keeps the old tex_data alive, so an equal pointer below cannot be a new
    // object at a reused address.
    const auto data = tex.get_data();
    tex.allocate(16, 8, GL_RGBA8);
    EXPECT_EQ(tex.get_data(), data);
    EXPECT_EQ(tex.get_texture_id(), name);

    tex.allocate(32, 8, GL_RGBA8);  // same GL name, new storage
    EXPECT_EQ(tex.get_texture_id(), name);
    EXPECT_EQ(tex.width(), 32);
}

TEST_F(texture_test, a_bad_size_is_reported_and_leaves_the_texture_as_it_was)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    texture_2d tex;
    log_capture capture;
    // The width of 0 is refused before the first bind, which is why no GL name exists afterwards
    // and both flags stay false.
    tex.allocate(0, 8, nullptr, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE);
    EXPECT_EQ(capture.count_containing("Assertion: width_p > 0 && height_p > 0"), 1);
    EXPECT_FALSE(tex.is_valid());
    EXPECT_FALSE(tex.is_data_valid());
}

TEST_F(texture_test, a_released_pooled_texture_gives_its_name_to_the_next_of_the_same_shape)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Pooled allocations take from the pool only while this toggle is on; with it off, the reuse
    // expected below would not happen.
    ASSERT_TRUE(kelo::config_singleton::instance()->get_toggle(kelo::toggle_tex_cache_recycler));
    std::uint32_t name = 0;
    {
        // This is the only holder, so the closing brace runs release_name(), which stores the name
        // with its target, format and size instead of deleting it.
        texture_2d first(true);
        first.allocate(256, 256, GL_RGBA8);
        name = first.get_texture_id();
    }
    EXPECT_EQ(tex_manager::instance()->get_kept_count(), 1u);
    EXPECT_TRUE(glIsTexture(name));

    // The target is part of the stored shape: with equal size and format a rectangle texture still
    // gets a fresh name, and the kept one stays for the next 2D texture.
    texture_rect other_target(true);
    other_target.allocate(256, 256, GL_RGBA8);
    EXPECT_NE(other_target.get_texture_id(), name);

    texture_2d second(true);
    second.allocate(256, 256, GL_RGBA8);
    EXPECT_EQ(second.get_texture_id(), name);
    // Reuse takes the entry out of the pool, so no two textures can be given the same name.
    EXPECT_EQ(tex_manager::instance()->get_kept_count(), 0u);
}

TEST_F(texture_test, a_texture_that_is_not_pooled_is_deleted_when_its_last_holder_goes)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    std::uint32_t name = 0;
    {
        texture_2d tex;
        tex.allocate(4, 4, GL_RGBA8);
        name = tex.get_texture_id();
        // The copy shares the tex_data, making two holders; delete_data() below drops one of them
        // and gives tex an empty one.
        texture_2d copy(tex);
        tex.delete_data();
        EXPECT_FALSE(tex.is_valid());
        EXPECT_TRUE(glIsTexture(name));  // the copy still holds it
    }
    EXPECT_FALSE(glIsTexture(name));
    // An unpooled name goes straight to deletion in its own context, here the current one, and so
    // never counts as kept.
    EXPECT_EQ(tex_manager::instance()->get_kept_count(), 0u);
}

TEST_F(texture_test, a_clone_shares_the_gl_texture_and_letting_it_go_keeps_the_name_alive)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    texture_rect tex;
    tex.allocate(8, 8, GL_RGBA8);
    tex.set_vertical_flip(true);
    // The clone has its own flip flag, copied from tex, while the GL texture behind it is shared.
    auto clone = tex.clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->get_type(), texture::type_rect);
    EXPECT_TRUE(clone->get_vertical_flip());
    EXPECT_EQ(clone->get_texture_id(), tex.get_texture_id());
    clone.reset();
    EXPECT_TRUE(glIsTexture(tex.get_texture_id()));

    // Nothing is allocated here: cloning needs no GL name. A tiled texture answers to two kinds
    // because it is also a 2D texture, whereas a rectangle texture answers to its own number only.
    texture_tiled tiled;
    auto tiled_clone = tiled.clone();
    EXPECT_TRUE(tiled_clone->is_type(texture::type_tiled));
    EXPECT_TRUE(tiled_clone->is_type(texture::type_2d));
    EXPECT_FALSE(tex.is_type(texture::type_2d));
}

TEST_F(texture_test, kinds_answer_their_coordinates_and_tiles)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    EXPECT_TRUE(texture_rect().is_unnormalized());
    EXPECT_FALSE(texture_2d().is_unnormalized());
    EXPECT_FALSE(texture_tiled().is_unnormalized());

    texture_tiled tiled;
    tiled.allocate(300, 30, GL_RGBA8);
    EXPECT_EQ(tiled.get_tile_width(), 300);  // one tile at construction
    // The count divides both sides: 300 / 3 = 100 wide and 30 / 3 = 10 high.
    tiled.set_tile_count(3);
    EXPECT_EQ(tiled.get_tile_width(), 100);
    EXPECT_EQ(tiled.get_tile_height(), 10);
    // A count of 0 means no tiles and gives the whole size, so it must not reach the division.
    tiled.set_tile_count(0);
    EXPECT_EQ(tiled.get_tile_width(), 300);
}

TEST_F(texture_test, mipmaps_are_made_for_2d_textures_only)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Never bound, so it has no GL name to make mipmaps for, though its kind supports them.
    texture_2d unnamed;
    EXPECT_FALSE(unnamed.generate_mipmaps());

    texture_2d tex;
    tex.allocate(8, 8, GL_RGBA8);
    EXPECT_TRUE(tex.generate_mipmaps());

    texture_rect rect;
    rect.allocate(8, 8, GL_RGBA8);
    log_capture capture;
    EXPECT_FALSE(rect.generate_mipmaps());
    EXPECT_EQ(capture.count_containing("Msg: Texture type does not support mipmapping."), 1);
}

TEST_F(texture_test, mipmaps_made_from_the_pixels_complete_the_texture_down_to_one_texel)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    texture_tiled tex(false);
    tex.allocate(2, 2, pixels_2x2, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    // 4 x 4 RGBA pixels would be 64 bytes and the array holds 16, so the size has to be refused
    // before anything is read.
    EXPECT_FALSE(tex.upload_mipmaps(pixels_2x2, 4, 4)) << "pixels of another size";
    ASSERT_TRUE(tex.upload_mipmaps(pixels_2x2, 2, 2));
    // The level queries below act on the bound texture, not on a name passed to them.
    glBindTexture(GL_TEXTURE_2D, tex.get_texture_id());
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    std::uint8_t level_1[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level_1);
    // (255 + 0 + 0 + 255) / 4, (0 + 255 + 0 + 255) / 4, (0 + 0 + 255 + 255) / 4, rounded.
    EXPECT_EQ(level_1[0], 128);
    EXPECT_EQ(level_1[1], 128);
    EXPECT_EQ(level_1[2], 128);
    // Alpha is 255 in all four texels and stays exact, while each colour sums to 510, and 510 / 4
    // = 127.5 goes up to 128.
    EXPECT_EQ(level_1[3], 255);

    // Drawn to a single pixel with the mipmap filter, it shows the mean.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Two texels fall on one pixel in each direction, so the filter picks level log2(2) = 1, the
    // single mean texel.
    tex.draw(0, 0, 1, 1);
    glFinish();
    EXPECT_TRUE(kelo::test::near_colour(read_pixel(0, 0), {128, 128, 128, 255}, 2)) << read_pixel(0, 0);

    // The size matches this time, so the refusal can only come from the kind.
    texture_rect rect;
    rect.allocate(2, 2, GL_RGBA8);
    log_capture capture;
    EXPECT_FALSE(rect.upload_mipmaps(pixels_2x2, 2, 2));
}

// Skins look as they did when the driver made their mipmaps: the chain made
// here is the one Mesa's software renderer generates, texel for texel, for
// even and odd sides alike.
TEST_F(texture_test, mipmaps_made_from_the_pixels_are_the_ones_the_software_renderer_generates)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The levels are compared byte for byte with no tolerance, which holds only for the renderer
    // whose filter is reproduced.
    if (renderer.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "another renderer filters its own way: " << renderer;
    // A fixed seed gives the same pixels on every run, so a mismatch can be repeated.
    std::uint32_t state = 12345;
    const auto next_byte = [&state] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the byte is taken from
        // bits 16 to 23. The unsigned product simply wraps.
        return static_cast<std::uint8_t>(state >> 16);
    };
    // The sizes reach odd sides at different depths: 64 halves evenly down to 1, 80 becomes 5
    // after four halvings, 56 becomes 7 after three, and 7 x 3 is odd from the start. Unequal
    // sides also test levels where one side is already 1.
    for (const auto& [width, height] : {std::pair{64, 64}, std::pair{256, 80}, std::pair{56, 56}, std::pair{100, 44},
                                        std::pair{7, 3}}) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
        for (auto& byte : pixels)
            byte = next_byte();
        texture_tiled generated(false);
        generated.allocate(width, height, pixels.data(), GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
        // Both textures start from the same level 0; they differ only in who makes the smaller
        // levels.
        ASSERT_TRUE(generated.generate_mipmaps());
        texture_tiled made(false);
        made.allocate(width, height, pixels.data(), GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
        ASSERT_TRUE(made.upload_mipmaps(pixels.data(), width, height));

        // Asks for the level's size first so that the buffer fits it. A level that was never made
        // has size 0 and gives an empty vector, which differs from any real level.
        const auto level_of = [](const texture& t, int level) {
            GLint w = 0;
            GLint h = 0;
            glBindTexture(GL_TEXTURE_2D, t.get_texture_id());
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h * 4));
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            return out;
        };
        // w and h hold the size of the level before and are halved on entry, so the 1 x 1 level is
        // still compared before the loop ends. For 7 x 3 that is level 1 at 3 x 1 and level 2 at 1
        // x 1.
        for (int level = 1, w = width, h = height; w > 1 || h > 1; ++level) {
            // The lower bound keeps the shorter side at 1 while the longer one goes on halving.
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            EXPECT_EQ(level_of(made, level), level_of(generated, level)) << width << "x" << height << " level " << level;
        }
    }
}

// Draws the 2 x 2 picture over the window and checks the texel each corner shows.
void expect_corners(texture& tex, bool rectangle, bool flag, bool argument)
{
    // Clearing first keeps the picture of an earlier call from passing for this one.
    glClear(GL_COLOR_BUFFER_BIT);
    tex.set_vertical_flip(flag);
    tex.draw(0, 0, 32, 32, false, false, argument);
    const auto corners = kelo::gl::get_corner_coords(rectangle, flag, argument);
    // Each texel covers 16 pixels of the 32, so 1 lies in the first and 30 in the second. The
    // pairs run up y before x and have to follow the corner order of get_corner_coords.
    const int xs[4] = {1, 1, 30, 30};
    const int ys[4] = {1, 30, 1, 30};
    for (int i = 0; i < 4; ++i) {
        // The coordinates serve as indices here, so they must be 0 or 1 for both kinds. A corner
        // with s = 1 and t = 0 expects texels[0][1], green.
        const rgba expected = texels[static_cast<int>(corners[i].t)][static_cast<int>(corners[i].s)];
        const rgba actual = read_pixel(xs[i], ys[i]);
        EXPECT_TRUE(near_colour(actual, expected))
            << "rectangle " << rectangle << " flag " << flag << " argument " << argument << " corner " << i << ": "
            << actual << " instead of " << expected;
    }
}

TEST_F(texture_test, the_flip_flag_and_argument_map_the_corners_as_their_tables_say)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    texture_2d flat;
    flat.allocate(2, 2, pixels_2x2, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE);
    texture_rect rect;
    rect.allocate(2, 2, pixels_2x2, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE);
    // Four combinations for each of the two kinds, since the flag and the argument act together in
    // choosing the coordinates.
    for (bool flag : {false, true}) {
        for (bool argument : {false, true}) {
            expect_corners(flat, false, flag, argument);
            expect_corners(rect, true, flag, argument);
        }
    }
    // A target left enabled would also texture the plain shapes drawn afterwards.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE));
}

TEST_F(texture_test, a_copy_through_a_framebuffer_holds_the_source_pixels)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    texture_2d source;
    source.allocate(2, 2, pixels_2x2, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE);
    GLint viewport_before[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport_before);

    // The source is 2D in both rounds, so the second one also crosses from 0..1 coordinates to a
    // texel-addressed target.
    for (bool rectangle : {false, true}) {
        std::unique_ptr<texture> target;
        if (rectangle)
            target = std::make_unique<texture_rect>();
        else
            target = std::make_unique<texture_2d>();
        // The target was never allocated; the copy has to give it the source's size.
        target->copy_from(source);
        EXPECT_EQ(target->width(), 2);
        // Starts at -1 so that a query that writes nothing is not taken for 0, the window's own
        // framebuffer.
        GLint framebuffer = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
        GLint viewport_after[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport_after);
        // Index 2 is the width. Drawing into a 2 x 2 target needs a small viewport, and one left
        // behind would shrink later drawing.
        EXPECT_EQ(viewport_after[2], viewport_before[2]);
        expect_corners(*target, rectangle, false, false);
    }
}

TEST_F(texture_test, read_pixels_fills_a_texture_from_the_frame_buffer)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    kelo::gl::engine::instance()->set_color(0, 0, 1, 1);
    kelo::gl::engine::instance()->draw_rect(0, 0, 16, 32);
    // Back to white, because textures are drawn in the current colour and blue would tint the
    // check below.
    kelo::gl::engine::instance()->set_color(1, 1, 1, 1);

    texture_2d tex;
    // Columns 8 to 23 are read: the first eight lie in the blue half and the other eight in the
    // cleared one.
    tex.read_pixels(8, 0, 16, 16, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    ASSERT_TRUE(tex.is_valid());
    EXPECT_EQ(tex.width(), 16);
    glClear(GL_COLOR_BUFFER_BIT);
    tex.draw(0, 0, 32, 32);
    // Sixteen texels over 32 pixels give two pixels each, so x = 4 shows texel 2, blue, and x = 28
    // shows texel 14, cleared.
    EXPECT_TRUE(near_colour(read_pixel(4, 16), rgba{0, 0, 255, 255})) << read_pixel(4, 16);
    EXPECT_TRUE(near_colour(read_pixel(28, 16), rgba{0, 0, 0, 255})) << read_pixel(28, 16);
}

TEST_F(texture_test, a_frame_buffer_read_back_fills_a_picture_of_the_right_size)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    kelo::gl::engine::instance()->set_color(1, 0, 0, 1);
    kelo::gl::engine::instance()->draw_rect(0, 0, 4, 2);

    kelo::picture_rgb image;
    // Deliberately the wrong size, so the read has to remake the picture as 8 x 4.
    image.create(1, 1);
    kelo::gl::read_pixels(0, 0, 8, 4, image, GL_RGB);
    ASSERT_EQ(image.get_width(), 8u);
    ASSERT_EQ(image.get_height(), 4u);
    // The rectangle covers columns 0 to 3 of rows 0 and 1, so the first pixel is red.
    const std::uint8_t* row0 = image.get_pixels();
    EXPECT_EQ(row0[0], 255);
    EXPECT_EQ(row0[1], 0);
    // Three bytes a pixel, so column 5 starts at byte 15.
    EXPECT_EQ(row0[3 * 5], 0);  // (5, 0) is outside the rectangle
    EXPECT_EQ(image.get_pixels()[image.get_row_bytes() * 3], 0);  // (0, 3) too

    // Never created, so the read also has to give an empty picture its storage.
    kelo::picture_rgba with_alpha;
    kelo::gl::read_pixels(0, 0, 2, 2, with_alpha, GL_RGBA);
    ASSERT_EQ(with_alpha.get_width(), 2u);
    EXPECT_EQ(with_alpha.get_pixels()[0], 255);
    EXPECT_EQ(with_alpha.get_pixels()[3], 255);
}

TEST_F(texture_test, a_read_back_that_cannot_fill_the_picture_is_refused)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    kelo::picture_rgba image;
    image.create(2, 2);
    // Kept to show later that the refused reads did not replace the picture's storage.
    const std::uint8_t* pixels = image.get_pixels();
    log_capture capture;
    kelo::gl::read_pixels(0, 0, 0, 4, image, GL_RGBA);
    EXPECT_EQ(capture.count_containing("Assertion: width_ > 0 && height_ > 0"), 1);
    // Three bytes a pixel into a picture of four would garble every row.
    kelo::gl::read_pixels(0, 0, 2, 2, image, GL_RGB);
    EXPECT_EQ(capture.count_containing("read_pixels : the format does not give the picture's bytes per pixel."), 1);
    EXPECT_EQ(image.get_pixels(), pixels);
    EXPECT_EQ(image.get_width(), 2u);
}

TEST_F(texture_test, a_textured_quad_draws_the_bound_texture_over_the_rectangle)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    texture_2d tex;
    tex.allocate(2, 2, pixels_2x2, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE);
    // draw_textured_quad draws whatever is bound, so enabling and binding come first and the
    // caller also has to disable.
    tex.enable();
    tex.bind();
    kelo::gl::draw_textured_quad(0, 0, 32, 32, GL_TRIANGLE_FAN, false, false);
    tex.disable();
    EXPECT_TRUE(near_colour(read_pixel(1, 1), texels[0][0]));
    // texels is indexed row first: pixel (30, 1) has s = 1 and t = 0.
    EXPECT_TRUE(near_colour(read_pixel(30, 1), texels[0][1]));
    EXPECT_TRUE(near_colour(read_pixel(1, 30), texels[1][0]));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST(texture_contexts, a_texture_released_while_another_context_is_current_is_deleted_in_its_own)
{
    gl_test_window first(16, 16);
    KELO_REQUIRE_GL_WINDOW(first);
    gl_test_window second(16, 16);
    ASSERT_TRUE(second.ready());

    // Made current explicitly, so the test does not depend on which context is current after two
    // windows were opened.
    ASSERT_TRUE(first.context().make_current());
    // Unpooled, so its release goes to deletion by context; the pointer lets the test choose the
    // moment.
    auto made_in_first = std::make_unique<texture_2d>(false);
    made_in_first->allocate(4, 4, GL_RGBA8);
    const std::uint32_t name = made_in_first->get_texture_id();

    ASSERT_TRUE(second.context().make_current());
    texture_2d made_in_second(false);
    made_in_second.allocate(4, 4, GL_RGBA8);
    // With different names, a deletion in the wrong context would go unnoticed, so equal ones are
    // a precondition.
    ASSERT_EQ(made_in_second.get_texture_id(), name) << "fresh contexts number their textures alike";

    // The recorded context is not current, so the deletion has to wait instead of running here.
    made_in_first.reset();
    EXPECT_TRUE(glIsTexture(name)) << "the texture of that name in this context stays";
    ASSERT_TRUE(first.context().make_current());
    EXPECT_FALSE(glIsTexture(name)) << "deleted in its own context once that is current";
}

TEST(texture_contexts, a_pooled_texture_is_reused_only_in_the_context_that_made_it)
{
    gl_test_window first(16, 16);
    KELO_REQUIRE_GL_WINDOW(first);
    gl_test_window second(16, 16);
    ASSERT_TRUE(second.ready());
    ASSERT_TRUE(kelo::config_singleton::instance()->get_toggle(kelo::toggle_tex_cache_recycler));
    tex_manager* pool = tex_manager::instance();
    pool->clear();

    ASSERT_TRUE(first.context().make_current());
    // Run after the switch, so that names queued for the first context are deleted directly.
    pool->update();
    std::uint32_t name = 0;
    {
        texture_2d released(true);
        released.allocate(64, 64, GL_RGBA8);
        name = released.get_texture_id();
    }
    EXPECT_EQ(pool->get_kept_count(), 1u);

    ASSERT_TRUE(second.context().make_current());
    // Same target, format and size as the kept entry, so only the context tells them apart.
    texture_2d elsewhere(true);
    elsewhere.allocate(64, 64, GL_RGBA8);
    EXPECT_EQ(pool->get_kept_count(), 1u) << "a name of the first context means nothing here";

    ASSERT_TRUE(first.context().make_current());
    // Back in the first context the entry matches in full, and the name leaves the pool.
    texture_2d here(true);
    here.allocate(64, 64, GL_RGBA8);
    EXPECT_EQ(pool->get_kept_count(), 0u);
    EXPECT_EQ(here.get_texture_id(), name);
    pool->clear();
    pool->update();
}

TEST(texture_contexts, a_texture_outliving_its_context_is_released_without_touching_another)
{
    gl_test_window keeper(16, 16);
    KELO_REQUIRE_GL_WINDOW(keeper);
    // Declared outside the inner block so that it outlives the window whose context made its
    // texture.
    std::unique_ptr<texture_2d> orphan;
    {
        gl_test_window gone(16, 16);
        ASSERT_TRUE(gone.ready());
        orphan = std::make_unique<texture_2d>(false);
        orphan->allocate(4, 4, GL_RGBA8);
    }
    ASSERT_TRUE(keeper.context().make_current());
    texture_2d kept(false);
    kept.allocate(4, 4, GL_RGBA8);
    // The orphan's name now also denotes a live texture of the keeper, so a stray deletion would
    // hit it.
    ASSERT_EQ(kept.get_texture_id(), orphan->get_texture_id()) << "fresh contexts number their textures alike";

    log_capture capture;
    orphan.reset();
    EXPECT_TRUE(glIsTexture(kept.get_texture_id()));
    // Waiting deletions run at a swap and queued ones in update(), so both are passed before
    // looking again.
    ASSERT_TRUE(keeper.context().swap_buffers());
    tex_manager::instance()->update();
    EXPECT_TRUE(glIsTexture(kept.get_texture_id()));
    EXPECT_TRUE(capture.take().empty());
}

}  // namespace
