/*
 * Checks the life of a thread object: starting, running its body, waiting for it, and reporting an
 * exception that escapes the body. A scripted_thread runs whatever function a test gives it, and
 * the fixture catches the message boxes and system-log entries that would otherwise reach the user
 * or the system. Tests call release() before they look at what the body or the error report left
 * behind, because that call returns only when the run is over.
 */
#include "kelo/threading/thread.h"

#include "kelo/system/event_log.h"
#include "kelo/outside_text.h"
#include "kelo/system/message_box.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelo::log_level;

// Turns a plain function into a thread body, and records how often setup() ran and on which thread
// the body ran.
class scripted_thread : public kelo::threading::thread {
public:
    explicit scripted_thread(std::function<void(void*)> body) : thread("worker"), body_(std::move(body)) {}
    // Has to wait here, not in the base class: body_ and the overrides belong to this class and
    // are gone by the time the base destructor runs, while the body might still be using them.
    ~scripted_thread() override { release(); }

    std::atomic<int> setups{0};
    // Not atomic, so read it only after release() has returned.
    std::thread::id ran_on;

protected:
    void setup() override { setups.fetch_add(1); }
    void execute(void* argument) override
    {
        ran_on = std::this_thread::get_id();
        body_(argument);
    }

private:
    std::function<void(void*)> body_;
};

struct shown_box {
    std::string caption;
    std::string text;
};

struct logged_event {
    std::string source;
    std::string message;
    int type;
};

// Boxes and system-log entries are recorded instead of shown or written.
class thread_test : public testing::Test {
protected:
    // Both handlers capture the fixture and write to its vectors, so they must not outlive it;
    // TearDown() replaces them with null.
    void SetUp() override
    {
        kelo::platform::set_message_box_handler(
            [this](const std::string& caption, const std::string& text, kelo::platform::message_box_icon) {
                boxes.push_back({caption, text});
                return false;
            });
        kelo::platform::set_event_log_sink([this](const std::string& source, const std::string& message, int type) {
            events.push_back({source, message, type});
            return true;
        });
    }
    void TearDown() override
    {
        kelo::platform::set_message_box_handler(nullptr);
        kelo::platform::set_event_log_sink(nullptr);
    }

    // Counts error lines alone, so lines of other levels do not disturb the expected number.
    int count_errors(const std::vector<kelo::log_message>& messages)
    {
        int count = 0;
        for (const auto& m : messages)
            count += m.level == log_level::error ? 1 : 0;
        return count;
    }

    std::vector<shown_box> boxes;
    std::vector<logged_event> events;
};

TEST_F(thread_test, release_of_a_thread_never_started_returns_false_at_once)
{
    scripted_thread t([](void*) {});
    EXPECT_FALSE(t.release());
    EXPECT_FALSE(t.is_running());
    EXPECT_EQ(t.get_thread_id(), 0u);
}

// The body writes target without a lock; reading it is sound because release() has already waited
// for the thread. The thread id stays set after the run, while a second release() returns false,
// as nothing is left to wait for.
TEST_F(thread_test, the_body_runs_on_its_own_thread_with_the_argument)
{
    int target = 0;
    scripted_thread t([](void* argument) { *static_cast<int*>(argument) = 42; });
    t.start(&target);
    EXPECT_TRUE(t.is_running());
    EXPECT_TRUE(t.release());
    EXPECT_FALSE(t.is_running());
    EXPECT_EQ(target, 42);
    EXPECT_EQ(t.setups.load(), 1);
    EXPECT_NE(t.ran_on, std::this_thread::get_id());
    EXPECT_NE(t.get_thread_id(), 0u);
    EXPECT_FALSE(t.release());
}

TEST_F(thread_test, a_second_start_waits_for_the_first_run_and_runs_again)
{
    std::atomic<int> runs{0};
    scripted_thread t([&](void*) { runs.fetch_add(1); });
    t.start(nullptr);
    // Must not drop or overlap the first run: both runs are counted, and setup() is called once
    // for each. The wait() afterwards does not use up the release, which still returns true.
    t.start(nullptr);
    t.wait();
    EXPECT_TRUE(t.release());
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(t.setups.load(), 2);
}

TEST_F(thread_test, start_and_end_are_debug_lines_that_are_never_recorded)
{
    kelo::test::log_capture capture;
    scripted_thread t([](void*) {});
    t.start(nullptr);
    t.release();
    EXPECT_TRUE(capture.take().empty());
}

// An exception derived from std::exception puts its what() text into the message. The same text
// goes to the log and to one box, but the system log stays empty, unlike for other exceptions.
TEST_F(thread_test, a_standard_exception_is_logged_and_shown_once_and_ends_the_thread)
{
    kelo::test::log_capture capture;
    scripted_thread t([](void*) { throw std::runtime_error("disk full"); });
    t.start(nullptr);
    EXPECT_TRUE(t.release());

    const std::string expected =
        "QOR Software just generated a disk full exception in thread \"worker\"\nThis thread is now stopped";
    const auto logged = capture.take();
    // An assertion that ends the test, because the next lines index into the list.
    ASSERT_EQ(count_errors(logged), 1);
    EXPECT_EQ(logged[0].message, expected);
    EXPECT_EQ(logged[0].module, "global.thread");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "QOR software");
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_TRUE(events.empty());
}

TEST_F(thread_test, an_exceptions_own_text_is_logged_quoted_whatever_it_holds)
{
    // Its one line break is the message's own.
    kelo::test::expect_one_clean_log_text_for_each(
        [](const std::string& hostile) {
            // The body refers to the caller's string, so the thread has to be released before this
            // lambda returns.
            scripted_thread t([&](void*) { throw std::runtime_error(hostile); });
            t.start(nullptr);
            EXPECT_TRUE(t.release());
        },
        1, kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 100);
}

// An int has no what() to quote, so the message is a fixed one naming only the thread. This is the
// case that adds a system-log entry to the log line and the box.
TEST_F(thread_test, another_exception_is_also_written_to_the_system_log)
{
    kelo::test::log_capture capture;
    scripted_thread t([](void*) { throw 7; });
    t.start(nullptr);
    EXPECT_TRUE(t.release());

    const std::string expected =
        "QOR software just generated an uncatched exception in thread \"worker\"\nThis thread is now stopped";
    EXPECT_EQ(count_errors(capture.take()), 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source, "QOR software");
    EXPECT_EQ(events[0].message, expected);
    EXPECT_EQ(events[0].type, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, expected);
}

// There is no explicit release(): the end of the inner scope destroys the thread while its body is
// most likely still asleep. The flag is declared outside that scope, so it outlives the thread and
// can be read afterwards.
TEST_F(thread_test, the_destructor_waits_for_a_running_body)
{
    std::atomic<bool> finished{false};
    {
        scripted_thread t([&](void*) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished.store(true);
        });
        t.start(nullptr);
    }
    EXPECT_TRUE(finished.load());
}

}  // namespace
