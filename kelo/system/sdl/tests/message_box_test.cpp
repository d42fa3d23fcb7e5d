#include "kelo/system/message_box.h"
#include "kelo/system/sdl/sdl_video.h"
#include "kelo/system/sdl/tests/support/zenity_stand_in.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sets an environment variable for the test's duration ("" counts as unset).
class scoped_environment {
public:
    scoped_environment(const char* name, const char* value) : name_(name)
    {
        const char* old = SDL_getenv(name);
        previous_ = old ? old : "";
        SDL_setenv(name, value, 1);
    }
    ~scoped_environment() { SDL_setenv(name_.c_str(), previous_.c_str(), 1); }

private:
    std::string name_;
    std::string previous_;
};

// The forks this process has made since the first call: SDL tries its
// boxes in child processes.
int forks_made()
{
    static std::atomic<int> forks{0};
    static const bool counting = pthread_atfork([] { ++forks; }, nullptr, nullptr) == 0;
    return counting ? forks.load() : -1;
}

TEST(message_box, switched_off_boxes_are_logged_and_answered_at_once)
{
    scoped_environment off("KELO_NO_MESSAGE_BOX", "1");
    kelo::test::log_capture capture;
    EXPECT_FALSE(kelo::platform::show_message_box("Caption", "What happened"));
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Caption"), std::string::npos);
    EXPECT_NE(texts[0].find("What happened"), std::string::npos);
}

// A box shows what it is given as it came (a path in Windows-1252 too); the
// log takes the box's texts quoted.
TEST(message_box, a_box_logged_instead_keeps_its_texts_on_one_line_of_valid_utf8)
{
    scoped_environment off("KELO_NO_MESSAGE_BOX", "1");
    kelo::test::expect_one_clean_log_text_for_each(
        [](const std::string& hostile) {
            EXPECT_FALSE(kelo::platform::show_message_box(hostile, "cannot start:\n" + hostile));
        },
        0,
        kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + kelo::test::quoted_at_most(kelo::quoted_name_limit) +
            100);
}

TEST(message_box, without_a_display_boxes_are_logged_and_answered_at_once)
{
    scoped_environment no_x("DISPLAY", "");
    scoped_environment no_wayland("WAYLAND_DISPLAY", "");
    kelo::test::log_capture capture;
    EXPECT_FALSE(kelo::platform::show_message_box("Caption", "No display here"));
    EXPECT_EQ(capture.count_containing("No display here"), 1);
}

using kelo::test::zenity_stand_in;

// Video an earlier test left running would be the display the box is shown
// on: a real one, waiting for a click.
const char* video_left_running = "an earlier test left SDL's video running";

// SDL's video fell back on a driver that draws nowhere, so no display
// answered it: the box is logged at once, with no process started to try
// one (a fork while another thread allocates hangs a sanitized program).
TEST(message_box, after_video_found_no_display_boxes_are_logged_and_answered_at_once)
{
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << video_left_running;
    scoped_environment no_one_there("DISPLAY", ":65431");
    scoped_environment offscreen("SDL_VIDEODRIVER", "offscreen");
    zenity_stand_in zenity(zenity_stand_in::answer::shows);
    kelo::sdl::video_reference video;
    ASSERT_TRUE(video.is_usable()) << SDL_GetError();
    ASSERT_EQ(kelo::sdl::current_video_driver(), "offscreen");
    kelo::test::log_capture capture;
    const int forks_before = forks_made();
    EXPECT_FALSE(kelo::platform::show_message_box("Caption", "Nowhere to show"));
    EXPECT_EQ(forks_made(), forks_before);
    EXPECT_EQ(capture.count_containing("Nowhere to show"), 1);
    EXPECT_EQ(zenity.starts(), "");
}

// Where no display answers (one named that nothing serves, or a video
// driver that cannot start), SDL's own box fails and SDL runs zenity, whose
// failure it takes for a button pressed. So no box is tried at all, and the
// box is logged, whatever zenity would have answered.
TEST(message_box, where_no_display_answers_no_box_is_tried_and_the_box_is_logged)
{
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << video_left_running;
    ASSERT_TRUE(kelo::platform::detail::has_one_thread()) << "only a process of one thread tries a box itself";
    scoped_environment boxes_on("KELO_NO_MESSAGE_BOX", "0");
    scoped_environment no_one_there("DISPLAY", ":65431");
    scoped_environment no_wayland("WAYLAND_DISPLAY", "");
    for (const auto how : {zenity_stand_in::answer::fails_without_a_display, zenity_stand_in::answer::shows})
        for (const char* driver : {"x11", "no such driver\n\"forged\""}) {
            const std::string what = std::string(zenity_stand_in::name(how)) + ", driver " + driver;
            zenity_stand_in zenity(how);
            scoped_environment named("SDL_VIDEODRIVER", driver);
            kelo::test::log_capture capture;
            EXPECT_FALSE(kelo::platform::show_message_box("Caption", "Nobody sees this")) << what;
            EXPECT_EQ(zenity.starts(), "") << what;
            EXPECT_EQ(capture.take_texts(), std::vector<std::string>{"Message box not shown (Caption): Nobody sees this"})
                << what;
            EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << what;
        }
}

// This test program does not serve its boxes from processes of its own:
// while it runs another thread, a box is logged, and no process is forked
// to show it (the fork could hang on a lock the other thread held).
TEST(message_box, a_program_of_several_threads_that_serves_no_boxes_logs_them_without_forking)
{
    scoped_environment boxes_on("KELO_NO_MESSAGE_BOX", "0");
    scoped_environment no_one_there("DISPLAY", ":65432");
    kelo::test::log_capture capture;
    const int forks_before = forks_made();
    bool shown = true;
    std::thread([&shown] { shown = kelo::platform::show_message_box("Caption", "From a second thread"); }).join();
    EXPECT_FALSE(shown);
    EXPECT_EQ(forks_made(), forks_before);
    EXPECT_EQ(capture.count_containing("From a second thread"), 1);
}

TEST(message_box, a_handler_takes_the_boxes_and_gives_the_answer)
{
    std::string seen;
    kelo::platform::set_message_box_handler(
        [&](const std::string& caption, const std::string& text, kelo::platform::message_box_icon) {
            seen = caption + "|" + text;
            return true;
        });
    EXPECT_TRUE(kelo::platform::show_message_box("QOR software", "text"));
    kelo::platform::set_message_box_handler(nullptr);
    EXPECT_EQ(seen, "QOR software|text");
}

}  // namespace
