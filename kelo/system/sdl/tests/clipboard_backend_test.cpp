#include "kelo/clipboard_manager.h"
#include "kelo/system/clipboard_backend.h"
#include "kelo/system/sdl/sdl_video.h"
#include "kelo/system/sdl/tests/support/video_state.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The manager's system clipboard for a test's steps. A backend that was
// opened holds SDL's video; the unopened one put back holds nothing, so
// the test leaves video as it found it: a later test may need it stopped.
class system_clipboard_in_use {
public:
    system_clipboard_in_use() { put_back(); }
    ~system_clipboard_in_use() { put_back(); }
    system_clipboard_in_use(const system_clipboard_in_use&) = delete;
    system_clipboard_in_use& operator=(const system_clipboard_in_use&) = delete;

private:
    static void put_back() { kelo::clipboard_manager::instance()->set_backend(kelo::make_system_clipboard_backend()); }
};

void round_trip_through_the_system_clipboard()
{
    auto* manager = kelo::clipboard_manager::instance();
    // Windows-1252 text: the desktop holds it as UTF-8.
    manager->set_data(kelo::clipboard_data::from_text("caf\xE9 \x80 abc"));

    char* held = SDL_GetClipboardText();
    ASSERT_NE(held, nullptr);
    EXPECT_STREQ(held, "caf\xC3\xA9 \xE2\x82\xAC abc") << kelo::test::video_state();
    SDL_free(held);

    ASSERT_EQ(SDL_SetClipboardText("from elsewhere"), 0);
    EXPECT_EQ(manager->get_data().get_text(), "from elsewhere");

    manager->set_data(kelo::clipboard_data::from_text(""));
    EXPECT_FALSE(SDL_HasClipboardText());
}

// The real clipboard of the display the tests run on (Xvfb in CI).
TEST(sdl_clipboard, text_makes_a_round_trip_through_the_system_clipboard)
{
    const bool video_ran_before = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    {
        kelo::sdl::video_reference video;
        if (!video.is_usable())
            GTEST_SKIP() << "no display";
        system_clipboard_in_use in_use;
        round_trip_through_the_system_clipboard();
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, video_ran_before) << "the test leaves SDL's video as it found it";
}

}  // namespace
