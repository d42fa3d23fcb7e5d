/*
 * Pins down what a failed check writes to the log, and when. A plain check reports at once, while
 * a tallied one is held as long as an assert_tally lives on the thread and comes out, with its
 * count, when the outermost tally ends. The reports are read back through a log_capture, and
 * reading also empties it, so an empty result halfway through a test means nothing has been logged
 * since the last read. The last two tests cover rate_limiter, which takes the time as an argument,
 * so they need no real clock.
 */
#include "kelo/kelo_assert.h"
#include "kelo/log_manager.h"
#include "kelo/rate_limiter.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kelo::test::log_capture;

TEST(kelo_assert, passing_check_returns_true_and_logs_nothing)
{
    log_capture capture;
    const int value = 3;
    EXPECT_TRUE(KELO_ASSERT(value == 3));
    EXPECT_TRUE(capture.take().empty());
}

TEST(kelo_assert, failing_check_logs_the_exact_report_and_returns_false)
{
    log_capture capture;
    // Calling the function directly fixes the file and line in the report. The file argument
    // brings its own quotation marks, because the report prints that text exactly as it is given.
    EXPECT_FALSE(kelo::kelo_assert(false, "thread_handle_ != 0", "\"src/a.cpp\"", 41, nullptr));
    const auto messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, kelo::log_level::error);
    EXPECT_EQ(messages[0].module, "global");
    EXPECT_EQ(messages[0].message,
              "KELO_ASSERT\nFile: \"src/a.cpp\"\nLine: 41\nAssertion: thread_handle_ != 0\n");
}

TEST(kelo_assert, message_and_empty_message_add_the_msg_label)
{
    log_capture capture;
    // An empty message is not the same as none: "" still writes the label "Msg: ", while the
    // nullptr in the test above leaves the whole Msg line out.
    kelo::kelo_assert(false, "x", "\"f\"", 7, "No action should be pushed.");
    kelo::kelo_assert(false, "x", "\"f\"", 7, "");
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "KELO_ASSERT\nFile: \"f\"\nLine: 7\nAssertion: x\nMsg: No action should be pushed.\n");
    EXPECT_EQ(texts[1], "KELO_ASSERT\nFile: \"f\"\nLine: 7\nAssertion: x\nMsg: \n");
}

TEST(kelo_assert, macro_reports_the_condition_as_written_and_the_quoted_file)
{
    log_capture capture;
    const int id = 5;
    // The macro has to stay on the very next line. A line put between the two, even a comment,
    // would leave the expected number one too small.
    const int line = __LINE__ + 1;
    EXPECT_FALSE(KELO_ASSERT(id > 20 && id < 71, "out of range"));
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    // The condition must appear as typed in the source, with id and not its value 5. The quotation
    // marks around __FILE__ come from the macro.
    const std::string expected = std::string("KELO_ASSERT\nFile: \"") + __FILE__ + "\"\nLine: " +
                                 std::to_string(line) + "\nAssertion: id > 20 && id < 71\nMsg: out of range\n";
    EXPECT_EQ(texts[0], expected);
}

TEST(kelo_assert, a_tally_reports_each_failed_tallied_check_once_with_its_count_when_it_ends)
{
    log_capture capture;
    {
        // The inner braces end the tally in the middle of the test, so its reports can be read
        // while the capture is still alive.
        kelo::assert_tally tally;
        for (int i = 0; i < 10000; ++i)
            EXPECT_FALSE(kelo::kelo_assert_tallied(false, "x < 3", "\"f\"", 7, "out of range"));
        // This check has no message, yet its report gets a Msg line, because that line carries the
        // count: "Msg: (2 times)". The check on "z" fails once, so its report has neither count
        // nor label.
        kelo::kelo_assert_tallied(false, "y", "\"f\"", 9, nullptr);
        kelo::kelo_assert_tallied(false, "y", "\"f\"", 9, nullptr);
        kelo::kelo_assert_tallied(false, "z", "\"f\"", 11, nullptr);
        // A passing check adds nothing to the tally. The expression, file and line match the loop
        // above, and the count must still be 10000.
        EXPECT_TRUE(kelo::kelo_assert_tallied(true, "x < 3", "\"f\"", 7, "out of range"));
        EXPECT_TRUE(capture.take().empty()) << "nothing before the tally ends";
    }
    // The comparison covers the order as well: the reports stand in the order in which the checks
    // first failed.
    EXPECT_EQ(capture.take_texts(),
              (std::vector<std::string>{
                  "KELO_ASSERT\nFile: \"f\"\nLine: 7\nAssertion: x < 3\nMsg: out of range (10000 times)\n",
                  "KELO_ASSERT\nFile: \"f\"\nLine: 9\nAssertion: y\nMsg: (2 times)\n",
                  "KELO_ASSERT\nFile: \"f\"\nLine: 11\nAssertion: z\n"}));
    kelo::kelo_assert_tallied(false, "x < 3", "\"f\"", 7, "out of range");
    EXPECT_EQ(capture.take().size(), 1u) << "without a tally a failed check is reported at once";
}

TEST(kelo_assert, a_tally_inside_another_hands_its_checks_to_the_outer_one)
{
    log_capture capture;
    {
        kelo::assert_tally outer;
        // An inner tally ends with each round but hands its two failures on without logging them.
        // The outer one adds them up, 3 rounds of 2, and reports 6.
        for (int block = 0; block < 3; ++block) {
            kelo::assert_tally inner;
            kelo::kelo_assert_tallied(false, "x", "\"f\"", 7, "m");
            kelo::kelo_assert_tallied(false, "x", "\"f\"", 7, "m");
        }
        EXPECT_TRUE(capture.take().empty());
    }
    EXPECT_EQ(capture.take_texts(),
              std::vector<std::string>{"KELO_ASSERT\nFile: \"f\"\nLine: 7\nAssertion: x\nMsg: m (6 times)\n"});
}

TEST(kelo_assert, a_check_that_is_not_tallied_is_logged_at_once_while_a_tally_lives)
{
    log_capture capture;
    // Both tallies are declared after the capture, so they are destroyed before it, and the report
    // they still hold is logged while the capture exists.
    kelo::assert_tally outer;
    kelo::assert_tally inner;
    kelo::kelo_assert_tallied(false, "x", "\"f\"", 7, nullptr);
    // As in the macro test above, the check must directly follow this line.
    const int line = __LINE__ + 1;
    EXPECT_FALSE(KELO_ASSERT(1 + 1 == 3, "may explain a crash"));
    const std::vector<std::string> texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 1u) << "the tallied check waits";
    EXPECT_EQ(texts[0], std::string("KELO_ASSERT\nFile: \"") + __FILE__ + "\"\nLine: " + std::to_string(line) +
                            "\nAssertion: 1 + 1 == 3\nMsg: may explain a crash\n");
}

TEST(kelo_assert, an_exception_through_tallies_leaves_their_reports_and_the_program_running)
{
    log_capture capture;
    try {
        kelo::assert_tally outer;
        kelo::assert_tally inner;
        kelo::kelo_assert_tallied(false, "x", "\"f\"", 7, nullptr);
        // Unwinding destroys inner and then outer, so the report is written while an exception is
        // in flight. An exception leaving a destructor at that point would end the program through
        // std::terminate.
        throw std::runtime_error("a reader gave up");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(capture.take_texts(), std::vector<std::string>{"KELO_ASSERT\nFile: \"f\"\nLine: 7\nAssertion: x\n"});
    kelo::kelo_assert_tallied(false, "x", "\"f\"", 7, nullptr);
    EXPECT_EQ(capture.take().size(), 1u) << "no tally is left on the thread";
}

TEST(rate_limiter, a_site_reports_once_per_interval_with_the_repeat_note)
{
    log_capture capture;
    // With an interval of 1000, the report at 50000 passes as the first, 50999 is only 999 later
    // and is refused, and 51000 is exactly 1000 later and passes. The end of the interval
    // therefore counts as outside it.
    kelo::rate_limiter site(1000);
    EXPECT_TRUE(kelo::log_rate_limited(site, kelo::log_level::warning, "socket trouble", 50000));
    EXPECT_FALSE(kelo::log_rate_limited(site, kelo::log_level::warning, "socket trouble", 50999));
    EXPECT_TRUE(kelo::log_rate_limited(site, kelo::log_level::warning, "socket trouble", 51000));
    const auto messages = capture.take();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        // The note about repeats is part of both messages, including the first, which nothing was
        // held back before.
        EXPECT_EQ(m.message, "socket trouble\n(Note: This issue may have been triggered several times.)");
        EXPECT_EQ(m.level, kelo::log_level::warning);
        EXPECT_EQ(m.module, "global");
    }
}

TEST(rate_limiter, the_first_report_always_passes_and_sites_keep_their_own_time)
{
    kelo::rate_limiter first(10000);
    kelo::rate_limiter second(10000);
    // A first report at time 0 must pass, so 0 cannot be told apart from "never reported" by its
    // value alone. If the two limiters shared their time, second would be refused at 5.
    EXPECT_TRUE(first.allow(0));
    EXPECT_TRUE(second.allow(5));
    EXPECT_FALSE(first.allow(9999));
    EXPECT_TRUE(first.allow(10000));
}

}  // namespace
