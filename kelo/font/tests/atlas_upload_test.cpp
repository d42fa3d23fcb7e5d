#include "kelo/font/atlas_upload.h"
#include "kelo/font/glyph_atlas.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/texture.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kelo::glyph_atlas;
using kelo::test::gl_test_window;

std::unique_ptr<glyph_atlas> small_atlas()
{
    auto atlas = std::make_unique<glyph_atlas>();
    atlas->width = 16;
    atlas->height = 16;
    atlas->pixels.assign(16 * 16 * 4, 255);
    return atlas;
}

TEST(atlas_upload, an_atlas_outliving_its_context_lets_its_texture_go_without_touching_another)
{
    gl_test_window keeper(16, 16);
    KELO_REQUIRE_GL_WINDOW(keeper);
    auto atlas = small_atlas();
    std::uint32_t orphan_name = 0;
    {
        gl_test_window gone(16, 16);
        ASSERT_TRUE(gone.ready());
        ASSERT_TRUE(kelo::upload_atlas(*atlas));
        orphan_name = atlas->texture.texture->get_texture_id();
    }
    ASSERT_TRUE(keeper.context().make_current());
    kelo::gl::texture_2d kept(false);
    kept.allocate(4, 4, GL_RGBA8);
    ASSERT_EQ(kept.get_texture_id(), orphan_name) << "fresh contexts number their textures alike";

    kelo::test::log_capture capture;
    atlas.reset();
    ASSERT_TRUE(keeper.context().swap_buffers());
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
    ASSERT_TRUE(kelo::upload_atlas(*atlas));
    const std::uint32_t name = atlas->texture.texture->get_texture_id();
    ASSERT_TRUE(second.context().make_current());
    kelo::gl::texture_2d other(false);
    other.allocate(4, 4, GL_RGBA8);
    ASSERT_EQ(other.get_texture_id(), name) << "fresh contexts number their textures alike";

    // Uploading here lets the first context's texture go in the first context.
    ASSERT_TRUE(kelo::upload_atlas(*atlas));
    EXPECT_TRUE(glIsTexture(name));
    ASSERT_TRUE(first.context().make_current());
    EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
