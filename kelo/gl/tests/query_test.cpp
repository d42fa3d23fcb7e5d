/*
 * Checks GL timer queries from creation to deletion, with one GL query per context behind each
 * object. The first part runs without a context on a fake clock and looks at how often errors are
 * reported. The others open real windows and follow the count of query data held by a context:
 * deletion is immediate in the current context, and otherwise waits until the owning context is
 * made current or swaps.
 */
#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/query.h"
#include "kelo/gl/sdl/gl_context_sdl.h"
#include "kelo/gl/tests/support/gl_test_window.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kelo::gl::context_data_kind;
using kelo::gl::gl_context;
using kelo::gl::query;
using kelo::test::gl_test_window;
using kelo::test::log_capture;

// A global, because the clock is passed as a plain function and cannot carry state.
std::int64_t fake_now = 0;
std::int64_t fake_clock()
{
    return fake_now;
}

class query_clock : public testing::Test {
protected:
    // The time goes back to 0 before the clock is installed, so no test starts with the time
    // another one left.
    void SetUp() override
    {
        fake_now = 0;
        query::set_clock(fake_clock);
    }
    // The clock is shared by all queries, so it must not stay frozen for the tests that follow.
    void TearDown() override { query::set_clock(nullptr); }
};

constexpr const char* no_context_report = "Attempted to retrieve a query context data with no valid OpenGL context.";

TEST_F(query_clock, without_a_context_a_result_is_untouched_and_reported_at_most_once_a_second)
{
    query timer;
    std::uint64_t result = 1234;
    struct step {
        std::int64_t now;
        int reports;
    };
    // The first operation starts the quiet first second.
    const step steps[] = {{0, 0}, {999, 0}, {1001, 1}, {1500, 0}, {2001, 0}, {2002, 1}};
    // Reports need more than 1000 between them. After the one at 1001, the call at 2001 is exactly
    // 1000 later and stays quiet; 2002 is 1001 later and reports. Each step has its own capture,
    // so counts do not add up.
    for (const step& s : steps) {
        fake_now = s.now;
        log_capture capture;
        timer.get_result(GL_QUERY_RESULT, &result);
        EXPECT_EQ(capture.count_containing(no_context_report), s.reports) << s.now;
    }
    EXPECT_EQ(result, 1234u);

    // 2998 after the last report, so query_counter reports again. is_query follows at the same
    // time and stays quiet, which shows that the methods share one limit.
    fake_now = 5000;
    log_capture capture;
    timer.query_counter(GL_TIMESTAMP);
    EXPECT_FALSE(timer.is_query());  // within a second of the last report
    EXPECT_EQ(capture.count_containing(no_context_report), 1);
    // The failed calls left no entry behind.
    EXPECT_EQ(timer.get_context_count(), 0u);
}

TEST(query, the_first_counter_makes_the_gl_query_and_later_ones_reuse_it)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    query timer;
    // Constructing the object makes no GL query; the name stays 0 until a counter is written.
    EXPECT_EQ(timer.get_name(), 0u);
    timer.query_counter(GL_TIMESTAMP);
    const std::uint32_t name = timer.get_name();
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(timer.is_query());
    timer.query_counter(GL_TIMESTAMP);
    EXPECT_EQ(timer.get_name(), name);
    EXPECT_TRUE(timer.has_context(&window.context()));
}

TEST(query, timestamps_written_later_read_later)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    query first;
    query second;
    first.query_counter(GL_TIMESTAMP);
    // Work between the two timestamps, and glFinish waits until it is done, so the second is taken
    // clearly later.
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    std::this_thread::yield();
    second.query_counter(GL_TIMESTAMP);
    std::uint64_t t1 = 0;
    std::uint64_t t2 = 0;
    // Asking for GL_QUERY_RESULT waits for the value, so no polling is needed.
    first.get_result(GL_QUERY_RESULT, &t1);
    second.get_result(GL_QUERY_RESULT, &t2);
    EXPECT_GT(t1, 0u);
    EXPECT_LT(t1, t2);

    std::uint64_t again = 0;
    // Reusing the object replaces its first value: the new one is no earlier than t2, although t1
    // was.
    first.query_counter(GL_TIMESTAMP);
    first.get_result(GL_QUERY_RESULT, &again);
    EXPECT_LE(t2, again);
}

TEST(query, destroying_a_query_deletes_its_gl_query_in_the_current_context_at_once)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    std::uint32_t name = 0;
    {
        // The inner scope runs the destructor while the window and its context are still alive and
        // current.
        query timer;
        timer.query_counter(GL_TIMESTAMP);
        name = timer.get_name();
        EXPECT_EQ(window.context().get_context_data_count(context_data_kind::query), 1u);
    }
    EXPECT_EQ(window.context().get_context_data_count(context_data_kind::query), 0u);
    EXPECT_FALSE(glIsQuery(name));
}

TEST(query, a_query_used_in_two_contexts_is_deleted_in_the_other_one_at_its_next_make_current)
{
    gl_test_window first;
    KELO_REQUIRE_GL_WINDOW(first);
    gl_test_window second;
    ASSERT_TRUE(second.ready());
    // Held by a raw pointer so that the test decides which context is current when it is deleted.
    auto* timer = new query();
    timer->query_counter(GL_TIMESTAMP);  // second is current
    // Read before the switch, since get_name answers for the current context.
    const std::uint32_t second_name = timer->get_name();
    ASSERT_TRUE(first.context().make_current());
    timer->query_counter(GL_TIMESTAMP);
    EXPECT_EQ(timer->get_context_count(), 2u);

    delete timer;
    EXPECT_EQ(first.context().get_context_data_count(context_data_kind::query), 0u);
    EXPECT_EQ(second.context().get_context_data_count(context_data_kind::query), 1u);  // waits for its thread

    ASSERT_TRUE(second.context().make_current());
    EXPECT_EQ(second.context().get_context_data_count(context_data_kind::query), 0u);
    // glIsQuery answers for the current context, so this has to follow the switch to second.
    EXPECT_FALSE(glIsQuery(second_name));
}

TEST(query, a_query_destroyed_on_another_thread_is_deleted_on_the_gl_thread_at_the_next_swap)
{
    gl_test_window window;
    KELO_REQUIRE_GL_WINDOW(window);
    auto timer = std::make_unique<query>();
    timer->query_counter(GL_TIMESTAMP);
    const std::uint32_t name = timer->get_name();
    // No context is current on this thread, so the destructor can only leave the deletion to the
    // window's context. The join makes sure it has done so before the counts are read.
    std::thread releaser([&] { timer.reset(); });
    releaser.join();
    EXPECT_EQ(window.context().get_context_data_count(context_data_kind::query), 1u);
    EXPECT_TRUE(glIsQuery(name));
    ASSERT_TRUE(window.context().swap_buffers());
    EXPECT_EQ(window.context().get_context_data_count(context_data_kind::query), 0u);
    EXPECT_FALSE(glIsQuery(name));
}

TEST(query, a_release_for_a_query_the_context_does_not_hold_is_reported)
{
    // Never initialised, so it holds no data and any name is unknown to it. The release answers
    // false and logs two lines, the assertion and its message.
    kelo::gl::gl_context_sdl context;
    log_capture capture;
    EXPECT_FALSE(context.release_context_data(context_data_kind::query, 999999));
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("Assertion: iter != context_data_query_.end()"), std::string::npos);
    EXPECT_NE(texts[1].find("Msg: Trying to destroy context data for a non-existing query."), std::string::npos);
    EXPECT_FALSE(context.release_context_data(context_data_kind::framebuffer, 999999));
    EXPECT_EQ(capture.count_containing("Msg: Trying to destroy context data for a non-existing framebuffer."), 1);
}

}  // namespace
