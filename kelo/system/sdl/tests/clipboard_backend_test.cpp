#include "kelo/clipboard_manager.h"
#include "kelo/system/clipboard_backend.h"
#include "kelo/system/sdl/sdl_video.h"
#include "kelo/system/sdl/tests/support/video_state.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The real clipboard of the display the tests run on (Xvfb in CI).
TEST(sdl_clipboard, text_makes_a_round_trip_through_the_system_clipboard)
{
    kelo::sdl::video_reference video;
    if (!video.is_usable())
        GTEST_SKIP() << "no display";

    auto* manager = kelo::clipboard_manager::instance();
    manager->set_backend(kelo::make_system_clipboard_backend());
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

}  // namespace
