/*
 * Loads the generated skin images into real GL textures and checks their sizes, fallbacks,
 * lifetime and pixels. SetUp writes the images to a temporary folder, a test may then change that
 * folder, and init_textures turns it into textures. Lifetime is watched through weak pointers to
 * the texture data, which expire when the last owner lets go. Loading directly and loading after a
 * preload must give the same result. GL calls need the window, so the tests ask for it first.
 */
#include "kelo/gl/ui/wixel/skin.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/tex_manager.h"
#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace kelo::wixel {
namespace {

using kelo::gl::tex_manager;
using kelo::gl::texture;
using kelo::gl::texture_tiled;
using kelo::test::gl_test_window;
using kelo::test::log_capture;
using pixel_rgba = kelo::test::rgba;
using kelo::test::temp_folder;

// The generated skin loaded into GL textures.
class skin_texture_test : public testing::Test {
protected:
    static constexpr int size = 64;

    void SetUp() override
    {
        // Returning here does not end the test; the check at the top of each test deals with the
        // missing window.
        if (!window_.ready())
            return;
        kelo::test::prepare_canvas(size, size);
        std::string error;
        // A fatal failure in SetUp keeps the test body from running on an incomplete folder.
        ASSERT_TRUE(write_skin(folder_.path(), error)) << error;
    }
    void TearDown() override
    {
        // The skin lets go of its textures first, then the manager is cleared and updated while
        // the window still exists. The manager is a shared instance and would otherwise carry its
        // state into the next test.
        skin_.clear();
        if (window_.ready()) {
            tex_manager::instance()->clear();
            tex_manager::instance()->update();
        }
    }

    // Gives null both when there is no texture and when it is of another class.
    const texture_tiled* tiled(int type, int state)
    {
        return dynamic_cast<const texture_tiled*>(skin_.get_texture(type, state));
    }

    // Declared first and so destroyed last: the skin and its textures go while the window is still
    // there.
    gl_test_window window_{size, size};
    temp_folder folder_;
    skin_names names_;
    skin skin_{names_};
    log_capture log_;
};

TEST_F(skin_texture_test, every_row_gets_a_texture_shown_at_its_tile_size)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    skin_.init_textures(folder_.path());
    // One texture per row is counted, even where several rows name the same file.
    EXPECT_EQ(skin_.get_texture_count(), skin_table.size());
    EXPECT_TRUE(log_.take_texts().empty());

    struct case_ {
        int type;
        int state;
        int tile_width;
        int tile_height;
    };
    // Type 105 is the colour grid, shown whole at 64 by 64; the button's tile is 32 by 16.
    const case_ cases[] = {
        {1, 1, 32, 16}, {1, 2, 32, 16}, {7, 3, 64, 20}, {6, 1, 16, 10}, {105, 1, 64, 64},
        {107, 1, 14, 14}, {198, 1, 8, 8}, {117, 3, 16, 16}, {41, 2, 16, 16}, {229, 1, 16, 16},
    };
    for (const case_& c : cases) {
        const texture_tiled* texture = tiled(c.type, c.state);
        ASSERT_NE(texture, nullptr) << c.type << "/" << c.state;
        EXPECT_TRUE(texture->is_valid());
        EXPECT_EQ(texture->get_tile_width(), c.tile_width) << c.type << "/" << c.state;
        EXPECT_EQ(texture->get_tile_height(), c.tile_height) << c.type << "/" << c.state;
    }
}

TEST_F(skin_texture_test, hover_and_selected_fall_back_to_the_free_image)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // Without its hover image the button shows its free image when hovered.
    ASSERT_EQ(std::remove((folder_ / "button_hover.png").c_str()), 0);
    skin_.init_textures(folder_.path());

    const texture* free_button = skin_.get_texture(1, skin_state_free);
    ASSERT_NE(free_button, nullptr);
    // The same object is returned, not a copy. The button has a hover row whose image is gone,
    // while type 6 hover and type 3 selected have no row at all; both cases end at the free image.
    EXPECT_EQ(skin_.get_texture(1, skin_state_hover), free_button);
    EXPECT_NE(skin_.get_texture(1, skin_state_selected), free_button);
    EXPECT_EQ(skin_.get_texture(6, skin_state_hover), skin_.get_texture(6, skin_state_free));
    EXPECT_EQ(skin_.get_texture(3, skin_state_selected), skin_.get_texture(3, skin_state_free));
    EXPECT_NE(skin_.get_texture(6, skin_state_selected), skin_.get_texture(6, skin_state_free));
    // A fallback that finds an image is no failure, so nothing is logged.
    EXPECT_TRUE(log_.take_texts().empty());
}

TEST_F(skin_texture_test, registering_a_key_again_frees_the_texture_it_replaces)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    auto make = [] {
        auto t = std::make_unique<texture_tiled>(false);
        t->allocate(4, 4, GL_RGBA);
        return t;
    };
    auto first = make();
    // A weak pointer, because a shared one would keep the data alive and hide whether the skin
    // frees it.
    const std::weak_ptr<kelo::gl::tex_data> first_data = first->get_data();
    skin_.set_texture(std::move(first), 500, 1);
    ASSERT_FALSE(first_data.expired());
    EXPECT_EQ(log_.take_texts().size(), 0u);

    auto second = make();
    // Taken before the move, after which second is empty.
    const texture* second_pointer = second.get();
    skin_.set_texture(std::move(second), 500, 1);
    EXPECT_TRUE(first_data.expired());
    EXPECT_EQ(log_.count_containing("skin::set_texture : texture already exists"), 1);
    // Type 500 is not in the table, but a texture set by hand makes it available.
    EXPECT_EQ(skin_.get_texture(500, 1), second_pointer);
    EXPECT_EQ(skin_.get_texture_count(), 1u);

    // A texture without GL data is not kept.
    skin_.set_texture(std::make_unique<texture_tiled>(false), 501, 1);
    // A null texture is accepted and dropped in the same way, so the count stays at 1.
    skin_.set_texture(nullptr, 502, 1);
    EXPECT_EQ(skin_.get_texture_count(), 1u);
}

TEST_F(skin_texture_test, a_reload_frees_the_textures_of_the_last_load)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    skin_.init_textures(folder_.path());
    const std::weak_ptr<kelo::gl::tex_data> button = skin_.get_texture(1, 1)->get_data();
    skin_.init_textures(folder_.path());
    // The second load releases the old textures before it registers new ones, which is also why no
    // "already exists" message appears.
    EXPECT_TRUE(button.expired());
    EXPECT_EQ(skin_.get_texture_count(), skin_table.size());
    EXPECT_EQ(log_.count_containing("texture already exists"), 0);
}

// The images read ahead on another thread become the textures that reading
// them at load gives, pixel for pixel, mipmaps included.
TEST_F(skin_texture_test, images_decoded_ahead_make_the_same_textures)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load reads it.
    std::ofstream(folder_ / "widget_close_free.png") << "not a picture";  // reported once either way
    skin_.init_textures(folder_.path());
    const auto read_at_load = log_.take_texts();
    // Separate names, so that reports taken by the first skin cannot silence this one and the two
    // logs can be compared.
    skin_names names;
    skin ahead(names);
    ahead.preload(folder_.path());
    ahead.init_textures(folder_.path());
    EXPECT_EQ(log_.take_texts(), read_at_load);
    ASSERT_EQ(ahead.get_texture_count(), skin_.get_texture_count());
    // One short of the table: the spoilt image gives no texture.
    EXPECT_EQ(ahead.get_texture_count(), skin_table.size() - 1);

    // The buffer has the size of level 0, four bytes per texel. Level 2 fills a sixteenth of it,
    // and the rest stays zero on both sides, so the comparison still holds.
    const auto texels = [](const texture* t, int level) {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(t->width() * t->height() * 4), 0);
        glBindTexture(GL_TEXTURE_2D, t->get_texture_id());
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    };
    for (const skin_row& row : skin_table) {
        const texture* loaded = skin_.get_texture(row.type, row.state);
        const texture* decoded = ahead.get_texture(row.type, row.state);
        // Both must be missing or both present; the spoilt image passes here and is then left out
        // of the pixel comparison.
        ASSERT_EQ(loaded == nullptr, decoded == nullptr) << row.file;
        if (loaded == nullptr)
            continue;
        EXPECT_EQ(texels(loaded, 0), texels(decoded, 0)) << row.file;
        EXPECT_EQ(texels(loaded, 2), texels(decoded, 2)) << row.file;
    }
    // TearDown clears skin_ alone, so this local skin gives up its textures here.
    ahead.clear();
}

// The preloaded folder is empty. If its result were used, the count would be 0; instead the images
// are read from the folder given to init_textures.
TEST_F(skin_texture_test, a_preload_of_another_folder_is_not_used)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    temp_folder empty;
    skin_.preload(empty.path());
    skin_.init_textures(folder_.path());
    EXPECT_EQ(skin_.get_texture_count(), skin_table.size());
}

TEST_F(skin_texture_test, a_drawn_skin_texture_shows_the_tint_of_its_state)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    skin_.init_textures(folder_.path());
    // Type 25: play_free.png (free) and play_selected.png (selected), icons
    // whose triangle points right from the left third; type 1 hover:
    // button_hover.png, opaque. Drawn blended over black, as the UI does.
    struct case_ {
        int type;
        int state;
        int x;
        int y;
        bool shape;
    };
    // With a size of 64, (16, 32) lies inside the triangle, while (4, 32) and (32, 8) lie beside
    // it, where the black canvas must show through.
    const case_ cases[] = {
        {25, skin_state_free, size / 4, size / 2, true},      {25, skin_state_free, size / 16, size / 2, false},
        {25, skin_state_selected, size / 4, size / 2, true},  {25, skin_state_selected, size / 2, size / 8, false},
        {1, skin_state_hover, size / 8, size / 2 - 4, true},
    };
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const case_& c : cases) {
        texture* t = skin_.get_texture(c.type, c.state);
        ASSERT_NE(t, nullptr);
        // A clean canvas per case, or the drawing before it would shine through the transparent
        // parts.
        kelo::test::prepare_canvas(size, size);
        t->draw(0, 0, static_cast<float>(size), static_cast<float>(size));
        const skin_colour tint = get_skin_state_tint(c.state);
        const pixel_rgba expected = c.shape ? pixel_rgba{tint.r, tint.g, tint.b, 255} : pixel_rgba{0, 0, 0, 255};
        const pixel_rgba actual = kelo::test::read_pixel(c.x, c.y);
        // A tolerance of 6 per comparison leaves room for filtering and rounding.
        EXPECT_TRUE(kelo::test::near_colour(actual, expected, 6))
            << c.type << "/" << c.state << " at " << c.x << ", " << c.y << ": " << actual;
    }
    // Blending is GL state that would otherwise stay on after this test.
    glDisable(GL_BLEND);
}

}  // namespace
}  // namespace kelo::wixel
