/*
 * Checks how GL errors are turned into text and reported. The reporting tests raise a real error
 * with an invalid glEnable and look at the result and the log. The time is passed in as an
 * argument, so the one-second limit is tested without waiting.
 */
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/timing/time.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// GLU chooses its text: it comes as outside text, quoted where it is logged.
static_assert(std::is_same_v<decltype(kelo::gl::gl_error_text(0)), kelo::outside_text>);

using kelo::test::gl_test_window;
using kelo::test::log_capture;

TEST(gl_assert, error_codes_read_as_glu_text_and_unknown_ones_as_their_number)
{
    // 0x1234 is 4096 + 512 + 48 + 4 = 4660, printed in decimal.
    EXPECT_EQ(kelo::gl::gl_error_text(0x1234).raw(), "Invalid GL/GLU error number: 4660");
    const std::string known = kelo::gl::gl_error_text(GL_INVALID_ENUM).raw();
    // GLU's wording may vary, so the test asks only for some text other than the fallback.
    EXPECT_FALSE(known.empty());
    EXPECT_EQ(known.find("Invalid GL/GLU error number"), std::string::npos);
}

TEST(gl_assert, a_check_without_an_error_passes_and_reports_nothing)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    log_capture capture;
    EXPECT_TRUE(KELO_GL_ASSERT());
    EXPECT_TRUE(capture.take().empty());
}

TEST(gl_assert, gl_errors_within_one_second_make_one_report_over_all_sites)
{
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);
    log_capture capture;
    const auto now = static_cast<std::int64_t>(kelo::get_system_time_ms());

    glEnable(0xFFFF);  // not a capability: GL_INVALID_ENUM
    // Checking takes the error out of GL, so each further check needs a new glEnable(0xFFFF).
    EXPECT_FALSE(kelo::gl::gl_assert("\"first.cpp\"", 10, now));
    glEnable(0xFFFF);
    // After 999 ms the error still makes the check fail, but it isn't logged, although it comes
    // from another place.
    EXPECT_FALSE(kelo::gl::gl_assert("\"second.cpp\"", 20, now + 999));
    auto messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, kelo::log_level::error);
    EXPECT_EQ(messages[0].message, "KELO_GL_ASSERT\nFile: \"first.cpp\"\nLine: 10\nGL error: " +
                                       kelo::gl::gl_error_text(GL_INVALID_ENUM).quoted() +
                                       "\n\n(Note: This issue may have been triggered several times.)");

    glEnable(0xFFFF);
    // Exactly 1000 ms after the report, the next one is let through.
    EXPECT_FALSE(kelo::gl::gl_assert("\"third.cpp\"", 30, now + 1000));
    messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].message.find("File: \"third.cpp\"\nLine: 30\n"), std::string::npos);
}

}  // namespace
