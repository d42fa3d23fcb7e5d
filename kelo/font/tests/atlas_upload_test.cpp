/*
 * Checks how atlas pages reach GL textures and how these are released when several contexts are in
 * play. Each test uploads a page of a small hand-made atlas in a window's context, then looks at
 * the texture names or pixels that GL reports. The two tests about contexts depend on fresh
 * contexts giving out the same texture names, and assert this before relying on it.
 */
#include "kelo/font/atlas_upload.h"
#include "kelo/font/glyph_atlas.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/texture.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using kelo::glyph_atlas;
using kelo::test::gl_test_window;

// One opaque white page of 16 x 16 pixels, 1024 bytes, with no glyph source. Its dirty range is
// empty, so the first upload has to send the page without being told of changed rows.
std::unique_ptr<glyph_atlas> small_atlas()
{
    auto atlas = std::make_unique<glyph_atlas>();
    atlas->width = 16;
    atlas->height = 16;
    atlas->distance_field = true;
    atlas->pages.push_back(std::make_unique<kelo::atlas_page>());
    atlas->pages[0]->pixels.assign(16 * 16 * 4, 255);
    return atlas;
}

kelo::atlas_page& first_page(glyph_atlas& atlas)
{
    return *atlas.pages[0];
}

TEST(atlas_upload, an_atlas_outliving_its_context_lets_its_texture_go_without_touching_another)
{
    gl_test_window keeper(16, 16);
    KELO_REQUIRE_GL_WINDOW(keeper);
    auto atlas = small_atlas();
    // The name is kept as a number because its context ends with the block, while the atlas still
    // holds the texture.
    std::uint32_t orphan_name = 0;
    {
        gl_test_window gone(16, 16);
        ASSERT_TRUE(gone.ready());
        ASSERT_TRUE(kelo::upload_atlas_page(*atlas, first_page(*atlas)));
        orphan_name = first_page(*atlas).texture.texture->get_texture_id();
    }
    ASSERT_TRUE(keeper.context().make_current());
    kelo::gl::texture_2d kept(false);
    kept.allocate(4, 4, GL_RGBA8);
    // With different names, a wrong deletion would miss this texture and the test would prove
    // nothing.
    ASSERT_EQ(kept.get_texture_id(), orphan_name) << "fresh contexts number their textures alike";

    kelo::test::log_capture capture;
    atlas.reset();
    ASSERT_TRUE(keeper.context().swap_buffers());
    // Checked after the swap as well as the reset, so a deletion put off until the swap would show
    // too.
    EXPECT_TRUE(glIsTexture(kept.get_texture_id()));
    EXPECT_TRUE(capture.take().empty());
}

TEST(atlas_upload, each_context_gets_its_own_texture_deleted_there)
{
    gl_test_window first(16, 16);
    KELO_REQUIRE_GL_WINDOW(first);
    gl_test_window second(16, 16);
    ASSERT_TRUE(second.ready());
    auto atlas = small_atlas();

    ASSERT_TRUE(first.context().make_current());
    ASSERT_TRUE(kelo::upload_atlas_page(*atlas, first_page(*atlas)));
    const std::uint32_t name = first_page(*atlas).texture.texture->get_texture_id();
    ASSERT_TRUE(second.context().make_current());
    kelo::gl::texture_2d other(false);
    other.allocate(4, 4, GL_RGBA8);
    ASSERT_EQ(other.get_texture_id(), name) << "fresh contexts number their textures alike";

    // Uploading here lets the first context's texture go in the first context.
    ASSERT_TRUE(kelo::upload_atlas_page(*atlas, first_page(*atlas)));
    // In the second context the name belongs to the other texture, which must survive the release
    // of its namesake.
    EXPECT_TRUE(glIsTexture(name));
    // glIsTexture answers for the current context, so the first one must be current to see that
    // its texture is gone.
    ASSERT_TRUE(first.context().make_current());
    EXPECT_FALSE(glIsTexture(name));
}

TEST(atlas_upload, rows_drawn_into_a_page_after_its_upload_reach_its_texture)
{
    gl_test_window window(16, 16);
    KELO_REQUIRE_GL_WINDOW(window);
    auto atlas = small_atlas();
    kelo::atlas_page& page = first_page(*atlas);
    std::fill(page.pixels.begin(), page.pixels.end(), 0);
    ASSERT_TRUE(kelo::upload_atlas_page(*atlas, page));
    const std::uint32_t name = page.texture.texture->get_texture_id();

    // A glyph rendered later: rows 5 and 6 change.
    for (std::size_t i = 5 * 16 * 4; i < 7 * 16 * 4; ++i)
        page.pixels[i] = 200;
    // The range is half open: rows 5 and 6 are bytes 320 to 447 of the page.
    page.mark_dirty(5, 7);
    ASSERT_TRUE(kelo::upload_atlas_page(*atlas, page));
    EXPECT_EQ(page.texture.texture->get_texture_id(), name) << "the same texture, brought up to date";
    EXPECT_EQ(page.dirty_top, page.dirty_bottom);

    // Filled with 1, a value the page never holds, so a read that writes nothing cannot pass.
    std::vector<std::uint8_t> read(16 * 16 * 4, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The four bytes sit on the edges of the change: 256 starts row 4, 320 starts row 5, 447 ends
    // row 6 and 448 starts row 7.
    EXPECT_EQ(read[4 * 16 * 4], 0);
    EXPECT_EQ(read[5 * 16 * 4], 200);
    EXPECT_EQ(read[6 * 16 * 4 + 15 * 4 + 3], 200);
    EXPECT_EQ(read[7 * 16 * 4], 0);
}

}  // namespace
