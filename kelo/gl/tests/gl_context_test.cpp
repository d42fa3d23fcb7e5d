/*
 * Checks the retry loop for making a context current, and how contexts behave when none exists or
 * is current. The loop takes two callables, one for the attempt and one for the reason of a
 * failure, so the tests stand in lambdas for the platform and need no window. What happened is
 * then read from the captured log.
 */
#include "kelo/gl/gl_context.h"
#include "kelo/gl/sdl/gl_context_sdl.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kelo::gl::gl_context;
using kelo::test::log_capture;

TEST(gl_context, make_current_retries_up_to_ten_times_and_reports_each_failure)
{
    struct case_ {
        int failures_before_success;  // 10: never succeeds
        bool result;
        int failure_warnings;
        int success_warnings;
        int final_errors;
    };
    // A first-try success logs nothing, while a late one logs each failure and then the success.
    // With 9 failures the tenth attempt still succeeds; with 10 there is no eleventh, and one
    // final error follows.
    const case_ cases[] = {
        {0, true, 0, 0, 0},
        {1, true, 1, 1, 0},
        {9, true, 9, 1, 0},
        {10, false, 10, 0, 1},
    };
    for (const auto& c : cases) {
        log_capture capture;
        int attempts = 0;
        const bool result = kelo::gl::make_current_with_retries(
            [&] { return ++attempts > c.failures_before_success; }, [] { return kelo::outside_text("busy"); });
        EXPECT_EQ(result, c.result) << c.failures_before_success;
        // No failures take 1 attempt, 9 take 10, and 10 also stop at 10.
        EXPECT_EQ(attempts, std::min(c.failures_before_success + 1, 10));
        const auto messages = capture.take();
        int failures = 0;
        int successes = 0;
        int errors = 0;
        for (const auto& m : messages) {
            // rfind with position 0 matches only at the start of the text. The final error is not
            // counted here, since it has a full stop where this prefix goes on with the attempt.
            if (m.message.rfind("make_current : wglMakeCurrent() failed (attempt ", 0) == 0) {
                ++failures;
                EXPECT_EQ(m.level, kelo::log_level::warning);
                EXPECT_EQ(m.module, "global.gl.context");
            }
            if (m.message.rfind("make_current : wglMakeCurrent() succeeded (attempt ", 0) == 0)
                ++successes;
            if (m.message == "make_current : wglMakeCurrent() failed.")
                ++errors;
        }
        EXPECT_EQ(failures, c.failure_warnings) << c.failures_before_success;
        EXPECT_EQ(successes, c.success_warnings) << c.failures_before_success;
        EXPECT_EQ(errors, c.final_errors) << c.failures_before_success;
    }
}

TEST(gl_context, the_failure_warnings_count_the_attempts_and_carry_the_reason)
{
    log_capture capture;
    int attempts = 0;
    // Fails on attempts 1 and 2 and succeeds on 3, so three lines are logged in that order.
    kelo::gl::make_current_with_retries([&] { return ++attempts == 3; }, [] { return kelo::outside_text("busy"); });
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "make_current : wglMakeCurrent() failed (attempt 1/10) : busy");
    EXPECT_EQ(texts[1], "make_current : wglMakeCurrent() failed (attempt 2/10) : busy");
    EXPECT_EQ(texts[2], "make_current : wglMakeCurrent() succeeded (attempt 3/10)");
}

TEST(gl_context, the_platforms_word_on_a_failure_is_logged_quoted_whatever_it_holds)
{
    for (const auto& hostile : kelo::test::hostile_texts()) {
        log_capture capture;
        int attempts = 0;
        // One failure is enough to bring the reason into the log; the success on the second
        // attempt ends the loop.
        kelo::gl::make_current_with_retries([&] { return ++attempts == 2; },
                                            [&] { return kelo::outside_text(hostile.text); });
        // The failure with the platform's word, then the late success.
        const auto texts = capture.take_texts();
        EXPECT_EQ(texts.size(), 2u) << hostile.what;
        kelo::test::expect_clean_log_texts(texts, hostile.what, 0,
                                           kelo::test::quoted_at_most(kelo::quoted_name_limit) + 100);
    }
}

TEST(gl_context, a_command_sent_to_a_context_that_does_not_exist_is_dropped_with_an_error)
{
    kelo::gl::gl_context_sdl context;
    log_capture capture;
    // The context was never created, so the assertion is logged first and the message about the
    // dropped command second.
    context.post_command([] {});
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\nAssertion: render_context_\n"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Command sent to an invalid gl_context.");
}

TEST(gl_context, no_context_is_current_on_a_thread_that_never_made_one_current)
{
    EXPECT_EQ(gl_context::get_current_context(), nullptr);
    EXPECT_FALSE(gl_context::is_current_context_main());
    // Starts as a non-null marker that is never dereferenced, so a null afterwards proves the
    // thread wrote it.
    gl_context* seen = reinterpret_cast<gl_context*>(1);
    // A new thread has made no context current; join ends it before seen is read.
    std::thread([&] { seen = gl_context::get_current_context(); }).join();
    EXPECT_EQ(seen, nullptr);
}

}  // namespace
