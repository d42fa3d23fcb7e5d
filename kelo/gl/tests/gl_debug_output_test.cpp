/*
 * Checks how OpenGL driver messages become log lines. The plain tests call the text helper and the
 * callback directly and need no window. The windowed tests write the shared GL settings, create a
 * window under them, insert messages through the driver and count the lines in a log_capture. That
 * order matters: settings first, then the window, then the capture.
 */
#include "kelo/config_singleton.h"
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_debug_output.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

namespace {

using kelo::test::gl_test_window;
using kelo::test::log_capture;

// Returns the singleton's own block by reference, so an assignment through it changes the settings
// for the whole process. That is why the windowed tests need the fixture below.
kelo::gl_settings_block& settings()
{
    return kelo::config_singleton::instance()->gl_settings();
}

// Leaves the GL settings as it found them.
class gl_debug_output_gl : public testing::Test {
protected:
    // A copy of the whole block, taken before the test body changes anything. GoogleTest also runs
    // TearDown after a failed assertion or a skip in the body, so the settings come back then too.
    void SetUp() override { saved_ = settings(); }
    void TearDown() override { settings() = saved_; }

private:
    kelo::gl_settings_block saved_;
};

// A driver message of the application's own, as the driver would send one.
void insert_message(GLenum type, GLenum severity, const char* text)
{
    // A length of -1 tells GL that the text ends at its null character.
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, type, 1, severity, -1, text);
}

TEST(gl_debug_output, a_message_is_logged_with_its_length_or_up_to_its_end)
{
    // A length of 5 cuts the eleven characters to "hello", -1 reads up to the null and 0 gives an
    // empty text. A null pointer gives an empty text even when the length claims 3 characters.
    EXPECT_EQ(kelo::gl::debug_message_text(5, "hello world").raw(), "hello");
    EXPECT_EQ(kelo::gl::debug_message_text(-1, "hello world").raw(), "hello world");
    EXPECT_EQ(kelo::gl::debug_message_text(0, "x").raw(), "");
    EXPECT_EQ(kelo::gl::debug_message_text(3, nullptr).raw(), "");
}

TEST(gl_debug_output, a_driver_message_of_any_bytes_is_logged_quoted_on_its_line)
{
    // The size is passed along with the text, so a null byte inside it does not shorten what the
    // callback is told. The 4 extra characters in the limit are the "GL> " prefix.
    kelo::test::expect_one_clean_log_text_for_each(
        [](const std::string& hostile) {
            kelo::gl::debug_message_callback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 0, GL_DEBUG_SEVERITY_HIGH,
                                             static_cast<GLsizei>(hostile.size()), hostile.c_str(), nullptr);
        },
        0, kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 4);
}

TEST(gl_debug_output, errors_are_logged_and_notes_of_performance_or_low_severity_are_verbose)
{
    struct case_ {
        GLenum type;
        GLenum severity;
        bool recorded_as_error;
    };
    // Type and severity can each demote a message: the performance note stays out of the record
    // despite its high severity, and the error stays out because its severity is low.
    const case_ cases[] = {
        {GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, true},
        {GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, GL_DEBUG_SEVERITY_MEDIUM, true},
        {GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_SEVERITY_HIGH, false},
        {GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_LOW, false},
        {GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_NOTIFICATION, false},
    };
    for (const auto& c : cases) {
        log_capture capture;
        kelo::gl::debug_message_callback(GL_DEBUG_SOURCE_API, c.type, 0, c.severity, -1, "note", nullptr);
        const auto messages = capture.take();
        // VERBOSE messages are not recorded in this program.
        ASSERT_EQ(messages.size(), c.recorded_as_error ? 1u : 0u) << c.type << " " << c.severity;
        if (c.recorded_as_error) {
            EXPECT_EQ(messages[0].level, kelo::log_level::error);
            EXPECT_EQ(messages[0].message, "GL> note");
        }
    }
}

TEST_F(gl_debug_output_gl, with_debug_output_on_and_verbose_off_no_driver_message_is_logged)
{
    // Set before the window is made, because a context's version and debug flag are fixed when it
    // is created.
    settings().debug_output = true;
    settings().verbose = false;
    settings().minor_version = 5;  // a version the software renderer offers with the debug flag
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);

    // Starts only once the window exists, so lines logged while it was being created are not
    // counted.
    log_capture capture;
    insert_message(GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, "must stay silent");
    EXPECT_EQ(capture.count_containing("GL> "), 0);
}

TEST_F(gl_debug_output_gl, with_verbose_on_the_masks_choose_what_reaches_the_log)
{
    settings().debug_output = true;
    settings().verbose = true;
    settings().minor_version = 5;
    gl_test_window test_window;
    KELO_REQUIRE_GL_WINDOW(test_window);

    struct case_ {
        GLenum type;
        GLenum severity;
        bool logged;
    };
    // Defaults: every source; every type but push and pop group; high and medium.
    const case_ cases[] = {
        {GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, true},
        {GL_DEBUG_TYPE_PORTABILITY, GL_DEBUG_SEVERITY_MEDIUM, true},
        {GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_LOW, false},
        {GL_DEBUG_TYPE_PUSH_GROUP, GL_DEBUG_SEVERITY_HIGH, false},
    };
    // The last two rows each pass one mask and fail the other: an error of low severity, and a
    // push group of high severity. Neither is logged, so a message has to pass both.
    for (const auto& c : cases) {
        log_capture capture;
        insert_message(c.type, c.severity, "probe");
        EXPECT_EQ(capture.count_containing("GL> probe"), c.logged ? 1 : 0) << c.type << " " << c.severity;
    }
}

}  // namespace
