/*
 * Checks log_remote(), the way in for messages from other hosts. Such a message passes the level
 * filter, then the rate and pending limits, and waits in the list that take_pending() empties and
 * write_cycle() prints. What the limits refuse is counted, and the count is reported with the next
 * written batch.
 */
#include "kelo/log_line.h"
#include "kelo/log_manager.h"

#include "kelo/tests/support/test_log_clock.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kelo::log_level;
using kelo::log_manager;

// The id 77 and the date in 2001 are the sender's own values. They are chosen to stand out,
// because the manager must replace both.
kelo::log_message received(log_level level, const std::string& text, const std::string& server = "web-01",
                           const std::string& module = "render")
{
    kelo::log_message m;
    m.id = 77;
    m.date = kelo::date_time(2001, 1, 1, 1, 1, 1, 1, 1);
    m.module = module;
    m.level = level;
    m.message = text;
    m.server_name = server;
    return m;
}

// The manager is built with the clock and the stream, so it is declared last: members are
// constructed in order and destroyed in reverse, and both outlive it. One stream serves as output
// and error, and the time moves only when a test sets it.
class remote_intake : public testing::Test {
protected:
    kelo::test::test_log_clock clock_;
    std::ostringstream out_;
    log_manager manager_{"log.txt", 1000, clock_.get(), out_, out_};
};

TEST_F(remote_intake, a_message_is_one_line_at_the_local_time_beside_its_true_source)
{
    // The text holds a complete log line after a line break. Written raw, it would read as a
    // separate entry from ws-07, so carriage returns and line feeds are turned into the visible \r
    // and \n. The same is done to the server name and the module.
    manager_.log_remote(received(log_level::error, "first\r\nsecond\n2026/12/12 - 06:11:34 - ws-07 - [global] - "
                                                   "INFO : forged",
                                 "web\n01", "gl\ncontext"),
                        "127.0.0.2");
    const auto pending = manager_.take_pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(kelo::make_log_line(pending[0]),
              "2026/12/12 - 06:11:34 - web\\n01 (from 127.0.0.2) - [global.gl\\ncontext] - ERROR : "
              "first\\r\\nsecond\\n2026/12/12 - 06:11:34 - ws-07 - [global] - INFO : forged");
    EXPECT_NE(pending[0].id, 77) << "the local id, not the sender's";
}

TEST_F(remote_intake, levels_are_filtered_as_for_local_messages_and_a_nameless_sender_gets_the_local_name)
{
    // Debug, verbose while it is switched off, and the unknown level 6 are dropped by the filter.
    // The fourth message has an empty text, which is no reason to drop it.
    manager_.log_remote(received(log_level::debug, "dropped"), "127.0.0.2");
    manager_.log_remote(received(log_level::verbose, "dropped"), "127.0.0.2");
    manager_.log_remote(received(static_cast<log_level>(6), "dropped"), "127.0.0.2");
    manager_.log_remote(received(log_level::info, "", ""), "127.0.0.3");
    const auto pending = manager_.take_pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].server_name, manager_.get_server_name());
    EXPECT_EQ(pending[0].source, "127.0.0.3");
    EXPECT_EQ(pending[0].module, "global.render");
    // Filtering does not touch the refusal count, so a noisy but unrecorded level cannot cause a
    // report about dropped messages.
    EXPECT_EQ(manager_.get_remote_dropped_count(), 0u) << "filtered messages are not refused ones";
}

TEST_F(remote_intake, the_rate_and_the_pending_caps_bound_it_and_what_they_refuse_is_counted)
{
    struct case_ {
        const char* what;
        log_manager::remote_limits limits;
        int sent;
        std::size_t accepted;
    };
    // 119 bytes a message: module, text and server name.
    const std::string text(100, 'x');
    // The limits are messages per second, message burst, bytes per second, byte burst, pending
    // messages and pending bytes. The 119 bytes are 13 for "global.render", 100 for the text and 6
    // for "web-01". Three make 357 and fit a burst of 360, but a fourth would need 476. Two make
    // 238 and fit 250 pending bytes, but a third does not. The value 1e9 keeps a limit out of
    // play.
    const case_ cases[] = {
        {"message burst", {10.0, 5.0, 1e9, 1e9, 1000, 1u << 30}, 8, 5},
        {"byte burst", {1e9, 1e9, 10.0, 360.0, 1000, 1u << 30}, 8, 3},
        {"pending messages", {1e9, 1e9, 1e9, 1e9, 4, 1u << 30}, 8, 4},
        {"pending bytes", {1e9, 1e9, 1e9, 1e9, 1000, 250}, 8, 2},
    };
    std::uint64_t dropped = 0;
    for (const auto& c : cases) {
        manager_.set_remote_limits(c.limits);
        for (int i = 0; i < c.sent; ++i)
            manager_.log_remote(received(log_level::info, text), "127.0.0.2");
        // take_pending() empties the list, so the next case starts with its pending caps unused.
        EXPECT_EQ(manager_.take_pending().size(), c.accepted) << c.what;
        // The count is never reset between cases, so the expected value is a running total: 3, 8,
        // 12 and 18.
        dropped += static_cast<std::uint64_t>(c.sent) - c.accepted;
        EXPECT_EQ(manager_.get_remote_dropped_count(), dropped) << c.what;
    }
    // Local messages are never refused.
    for (int i = 0; i < 10; ++i)
        manager_.log("local", log_level::info, "", kelo::date_time::now(), "");
    // The limits of the last case are still set while these ten go in.
    EXPECT_EQ(manager_.take_pending().size(), 10u);
}

TEST_F(remote_intake, the_sustained_rate_admits_more_as_the_clock_moves)
{
    // The burst of 2 admits two of the first three messages. After 100 ms at 10 messages per
    // second there is room for exactly one more, so of the next two one passes: 3 accepted and 2
    // refused.
    manager_.set_remote_limits({10.0, 2.0, 1e9, 1e9, 1000, 1u << 30});
    for (int i = 0; i < 3; ++i)
        manager_.log_remote(received(log_level::info, "x"), "127.0.0.2");
    clock_.set_ms(100);
    manager_.log_remote(received(log_level::info, "x"), "127.0.0.2");
    manager_.log_remote(received(log_level::info, "x"), "127.0.0.2");
    EXPECT_EQ(manager_.take_pending().size(), 3u);
    EXPECT_EQ(manager_.get_remote_dropped_count(), 2u);
}

TEST_F(remote_intake, refused_messages_are_reported_once_in_the_next_written_batch)
{
    manager_.set_remote_limits({1e9, 1e9, 1e9, 1e9, 2, 1u << 30});
    for (int i = 0; i < 5; ++i)
        manager_.log_remote(received(log_level::info, "x"), "127.0.0.2");
    // Two of the five fit, which leaves 3 to report. The second cycle is there to show that the
    // report is not printed again once it has been written.
    manager_.write_cycle();
    manager_.write_cycle();
    const std::string printed = out_.str();
    const std::string report = "WARNING : 3 log messages from other hosts were dropped: over the rate or pending limit.";
    const auto at = printed.find(report);
    ASSERT_NE(at, std::string::npos) << printed;
    EXPECT_EQ(printed.find(report, at + 1), std::string::npos) << "reported once";
}

TEST_F(remote_intake, nothing_is_taken_in_after_stop)
{
    // The refusal after stop() is silent: the call simply leaves nothing in the list.
    manager_.stop();
    manager_.log_remote(received(log_level::info, "late"), "127.0.0.2");
    EXPECT_TRUE(manager_.take_pending().empty());
}

}  // namespace
