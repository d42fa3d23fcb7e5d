// Menu entries drawn under Xvfb: the key of the entry's action is written
// at its right end, for a toggle entry as for a button entry.
#include "kelo/gl/gl.h"
#include "kelo/gl/tests/support/gl_pixels.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/gl/ui/wixel/menu_button.h"
#include "kelo/gl/ui/wixel/menu_toggle.h"
#include "kelo/gl/ui/wixel/shortcut.h"
#include "kelo/gl/ui/wixel/tests/support/wixel_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelo::wixel {
namespace {

class menu_entry_draw_test : public test::wixel_fixture {
protected:
    static constexpr int width = 200;
    static constexpr int height = 40;

    void SetUp() override
    {
        test::wixel_fixture::SetUp();
        if (!window_.ready())
            return;
        kelo::test::prepare_canvas(width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        shortcut wrap_key;
        wrap_key.key_code = 76;  // L
        wrap_key.ctrl = true;
        wrap_key.target_id = 7;
        ui().add_global_shortcut(wrap_key);
    }

    kelo::test::rgba at(int x, int y) { return kelo::test::read_pixel(x, height - 1 - y); }

    // Pixels of the band [left, right) x [top, top + 16) that differ from
    // the entry's own colour at its left edge: what was written there.
    int written_pixels(int left, int right, int top)
    {
        const kelo::test::rgba ground = at(2, top + 2);
        int count = 0;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < right; ++x) {
                const kelo::test::rgba p = at(x, y);
                if (std::abs(p.r - ground.r) + std::abs(p.g - ground.g) + std::abs(p.b - ground.b) > 30)
                    ++count;
            }
        return count;
    }

    template <class entry>
    void draw(entry& e, int top)
    {
        e.set_size(width, 16);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        e.draw({0, top}, 1.0f);
        glDisable(GL_BLEND);
        glFinish();
    }

    kelo::test::gl_test_window window_{width, height};
};

TEST_F(menu_entry_draw_test, a_toggle_entry_writes_the_key_of_its_action_at_its_right_end)
{
    KELO_REQUIRE_GL_WINDOW(window_);
    menu_toggle with_key("Wrap", 7, false);
    menu_toggle without_key("Wrap", 8, false);
    draw(with_key, 0);
    draw(without_key, 20);
    // The key's text ends 4 pixels from the right edge.
    EXPECT_GT(written_pixels(width - 70, width, 0), 20);
    EXPECT_EQ(written_pixels(width - 70, width, 20), 0);
    // Both write their label at the left.
    EXPECT_GT(written_pixels(4, 40, 0), 20);
    EXPECT_GT(written_pixels(4, 40, 20), 20);
}

}  // namespace
}  // namespace kelo::wixel
