/*
 * Checks that glyphs rendered in advance give the same result as glyphs rendered when needed. The
 * first test drives the prerenderer with a fake source whose pixels and call count are known, the
 * second runs the real rasterizer on an installed font and compares whole atlas pages. Both call
 * wait() before looking at results, so what they see does not depend on timing.
 */
#include "kelo/font/font_lookup.h"
#include "kelo/font/font_rasterizer.h"
#include "kelo/font/glyph_prerenderer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using kelo::glyph_bitmap;
using kelo::glyph_prerenderer;

// Renders each character as one pixel of its own value; 'x' has none.
class counting_source final : public kelo::glyph_source {
public:
    bool measure(char32_t, kelo::glyph&) override { return true; }
    bool render(char32_t code_point, glyph_bitmap& out) override
    {
        // Counted before the refusal below, so a character without pixels counts as a rendering
        // too.
        ++rendered;
        if (code_point == U'x')
            return false;
        out.width = 1;
        out.rows = 1;
        out.grey = {static_cast<std::uint8_t>(code_point)};
        return true;
    }
    // Atomic, so that render may run on a thread other than the one reading the count.
    std::atomic<int> rendered{0};
};

TEST(glyph_prerenderer, characters_rendered_ahead_are_handed_over_once)
{
    auto source = std::make_unique<counting_source>();
    // Ownership moves into the prerenderer on the next line, so this pointer is read while ahead
    // is alive.
    counting_source* counter = source.get();
    glyph_prerenderer ahead(std::move(source), {U'a', U'x', U'b'});
    ahead.wait();
    EXPECT_EQ(counter->rendered, 3);
    glyph_bitmap bitmap;
    ASSERT_TRUE(ahead.take(U'b', bitmap));
    EXPECT_EQ(bitmap.grey, std::vector<std::uint8_t>{'b'});
    EXPECT_FALSE(ahead.take(U'b', bitmap)) << "handed over already";
    EXPECT_FALSE(ahead.take(U'x', bitmap)) << "nothing to hand over";
    EXPECT_FALSE(ahead.take(U'c', bitmap)) << "never asked for";
}

// Text drawn from glyphs rendered ahead looks as text drawn from glyphs
// rendered when it was laid out.
TEST(glyph_prerenderer, an_atlas_filled_ahead_equals_one_filled_on_demand)
{
    const std::string path = kelo::font_lookup::find_installed_file("DejaVuSans.ttf");
    ASSERT_FALSE(path.empty());
    kelo::font_rasterizer rasterizer;
    const auto ahead = rasterizer.rasterize(path, 32, true);
    const auto on_demand = rasterizer.rasterize(path, 32, true);
    ASSERT_NE(ahead, nullptr);
    ASSERT_NE(on_demand, nullptr);
    ASSERT_NE(ahead->prerenderer, nullptr);
    ahead->prerenderer->wait();
    // Without its prerenderer this atlas has to render each glyph itself in prepare_all.
    on_demand->prerenderer.reset();

    ahead->prepare_all();
    on_demand->prepare_all();
    // One page each means that comparing pages[0] covers the whole atlas.
    ASSERT_EQ(ahead->pages.size(), 1u);
    ASSERT_EQ(on_demand->pages.size(), 1u);
    EXPECT_TRUE(ahead->pages[0]->pixels == on_demand->pages[0]->pixels);
    glyph_bitmap left_over;
    EXPECT_FALSE(ahead->prerenderer->take(U'A', left_over)) << "the atlas took what was rendered ahead";

    // Plain glyphs render quickly: nothing is rendered ahead for them.
    EXPECT_EQ(rasterizer.rasterize(path, 16, false)->prerenderer, nullptr);
}

}  // namespace
