#include "kelo/system/message_box.h"
#include "kelo/tests/support/log_capture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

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

TEST(message_box, without_a_display_boxes_are_logged_and_answered_at_once)
{
    scoped_environment no_x("DISPLAY", "");
    scoped_environment no_wayland("WAYLAND_DISPLAY", "");
    kelo::test::log_capture capture;
    EXPECT_FALSE(kelo::platform::show_message_box("Caption", "No display here"));
    EXPECT_EQ(capture.count_containing("No display here"), 1);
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
