/*
 * Tests the helper that runs some work, stops it at its first file-status call, runs a second
 * function meanwhile and then lets the work go on. The cases cover how often that function runs,
 * the answer when no status is asked, errors thrown from either side and a wait that fails. The
 * optional third function stands in for the result of waiting: it returns an error number, or 0 to
 * let the wait proceed.
 */
#include "kelo/tests/support/file_status_pause.h"

#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using kelo::test::run_with_pause_at_first_file_status;
using kelo::test::status_pause;

// The setup makes a four-byte file and tries the pause once. Where the system cannot offer it,
// GTEST_SKIP in SetUp keeps the test body from running, so these tests are then skipped and not
// failed.
class file_status_pause_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kelo::test::write_text_file(file_, "four");
        // A first run tells whether the system offers the pause at all.
        const auto size = [&] { static_cast<void>(std::filesystem::file_size(file_)); };
        if (run_with_pause_at_first_file_status(size, [] {}) == status_pause::not_offered)
            GTEST_SKIP() << "the system offers no pause at a file's status";
    }

    kelo::test::temp_folder folder_;
    // Must stay below folder_, since members are initialised in the order of declaration and this
    // one uses the folder.
    const std::string file_ = folder_ / "file";
};

TEST_F(file_status_pause_test, between_runs_once_before_the_first_status_call_goes_on)
{
    int between_runs = 0;
    std::uintmax_t first = 0;
    std::uintmax_t second = 0;
    const status_pause pause = run_with_pause_at_first_file_status(
        [&] {
            first = std::filesystem::file_size(file_);
            second = std::filesystem::file_size(file_);
        },
        [&] {
            ++between_runs;
            // The size grows with the number of runs: 10 bytes after one, 20 after two. A second
            // run would therefore show up in the sizes as well as in the counter.
            kelo::test::write_text_file(file_, std::string(static_cast<std::size_t>(between_runs) * 10, 'x'));
        });
    EXPECT_EQ(pause, status_pause::paused);
    EXPECT_EQ(between_runs, 1);
    // The file had 4 bytes before the work began, so 10 proves that the function ran before the
    // call was answered.
    EXPECT_EQ(first, 10u) << "the first call saw what between left";
    EXPECT_EQ(second, 10u);
}

TEST_F(file_status_pause_test, work_that_asks_no_status_says_between_never_ran)
{
    bool worked = false;
    bool between_ran = false;
    const status_pause pause =
        run_with_pause_at_first_file_status([&] { worked = true; }, [&] { between_ran = true; });
    // The work still runs to its end; the return value is what tells a caller that its second
    // function was not used.
    EXPECT_EQ(pause, status_pause::never_asked);
    EXPECT_TRUE(worked);
    EXPECT_FALSE(between_ran);
}

TEST_F(file_status_pause_test, a_throw_from_between_reaches_the_caller_once_the_work_has_ended)
{
    bool work_ended = false;
    EXPECT_THROW(run_with_pause_at_first_file_status(
                     [&] {
                         static_cast<void>(std::filesystem::file_size(file_));
                         work_ended = true;
                     },
                     [] { throw std::runtime_error("between failed"); }),
                 std::runtime_error);
    // The error is held back until the paused call has been answered and the work is done. Without
    // that, the work could still be using the test's local variables after they are gone.
    EXPECT_TRUE(work_ended) << "the paused call went on";
}

TEST_F(file_status_pause_test, a_throw_from_the_work_reaches_the_caller)
{
    EXPECT_THROW(run_with_pause_at_first_file_status(
                     [&] {
                         static_cast<void>(std::filesystem::file_size(file_));
                         // Thrown after the status call has returned, so the pause is already over
                         // when the work fails.
                         throw std::logic_error("work failed");
                     },
                     [] {}),
                 std::logic_error);
}

TEST_F(file_status_pause_test, a_wait_that_a_signal_interrupts_is_tried_again)
{
    int waits = 0;
    int between_runs = 0;
    std::uintmax_t size = 0;
    const status_pause pause = run_with_pause_at_first_file_status(
        [&] { size = std::filesystem::file_size(file_); },
        [&] {
            ++between_runs;
            kelo::test::write_text_file(file_, std::string(10, 'x'));
        },
        [&waits] { return ++waits <= 3 ? EINTR : 0; });
    EXPECT_EQ(pause, status_pause::paused);
    EXPECT_EQ(between_runs, 1);
    EXPECT_EQ(size, 10u);
}

TEST_F(file_status_pause_test, a_wait_that_keeps_failing_ends_the_pause_with_its_error_instead_of_spinning)
{
    // The test's own patience: past it the waits go through, so a pause that
    // tried again for ever would end as if nothing had failed.
    constexpr int patience = 1000000;
    struct case_ {
        const char* what;
        int error;
        bool tried_again;
    };
    // EINTR may be retried but must end in an error before a million waits; the other two must
    // give up at the first wait.
    const case_ cases[] = {
        {"interrupted again and again", EINTR, true},
        {"out of memory", ENOMEM, false},
        {"a bad descriptor", EBADF, false},
    };
    for (const auto& c : cases) {
        int waits = 0;
        bool between_ran = false;
        // Stays 0 if nothing is thrown, which then fails the comparison with the expected error.
        int thrown = 0;
        try {
            run_with_pause_at_first_file_status([&] { static_cast<void>(std::filesystem::file_size(file_)); },
                                                [&] { between_ran = true; },
                                                [&] { return ++waits <= patience ? c.error : 0; });
        } catch (const std::system_error& e) {
            thrown = e.code().value();
        }
        EXPECT_EQ(thrown, c.error) << c.what;
        EXPECT_LT(waits, patience) << c.what << ": it gave up on its own";
        // One wait means the error was passed on at once, more than one that it was retried.
        EXPECT_EQ(waits > 1, c.tried_again) << c.what;
        EXPECT_FALSE(between_ran) << c.what << ": no call is answered once the waiting failed";
    }
}

}  // namespace
