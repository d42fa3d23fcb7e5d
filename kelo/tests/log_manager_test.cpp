/*
 * Checks how log_manager filters, completes, bounds and numbers messages, and how the log streams
 * feed it. Some tests log through the shared instance() and read the messages back with a
 * log_capture. The others build their own manager with a test clock and an output stream, which
 * lets them set a host name or limits without touching the shared one. Settings changed on the
 * shared instance outlive a test, so the tests that change them put them back.
 */
#include "kelo/log_manager.h"
#include "kelo/string_utils.h"
#include "kelo/system/platform.h"
#include "kelo/log_line.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/test_log_clock.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

namespace {

using kelo::log_level;
using kelo::test::log_capture;

// Logs through the shared instance, whose messages the log_capture in the calling test receives.
// An empty module or server asks the manager to fill in its own.
void log_at(log_level level, const std::string& text, const std::string& module = "",
            const std::string& server = "")
{
    kelo::log_manager::instance()->log(text, level, module, kelo::date_time::now(), server);
}

TEST(log_manager, levels_are_filtered_by_kind_and_mask)
{
    log_capture capture;
    auto* manager = kelo::log_manager::instance();
    // The table assumes that verbose starts switched off. This stops the test if an earlier one
    // has left it on.
    ASSERT_FALSE(manager->is_level_recorded(log_level::verbose));

    struct case_ {
        log_level level;
        bool verbose_bit;
        bool recorded;
    };
    // The verbose bit affects verbose alone: debug stays unrecorded with the bit set, and so do 6
    // and -1, which name no level. The first four levels are recorded without it.
    const case_ cases[] = {
        {log_level::info, false, true},      {log_level::warning, false, true},
        {log_level::error, false, true},     {log_level::android, false, true},
        {log_level::debug, false, false},    {log_level::debug, true, false},
        {log_level::verbose, false, false},  {log_level::verbose, true, true},
        {static_cast<log_level>(6), true, false}, {static_cast<log_level>(-1), true, false},
    };
    for (const auto& c : cases) {
        manager->set_level_recorded(log_level::verbose, c.verbose_bit);
        log_at(c.level, "x");
        EXPECT_EQ(capture.take().size(), c.recorded ? 1u : 0u) << static_cast<int>(c.level) << " " << c.verbose_bit;
    }
    // The mask belongs to the shared instance, so leaving the bit on would change what later tests
    // record.
    manager->set_level_recorded(log_level::verbose, false);
}

TEST(log_manager, module_is_rooted_at_global)
{
    log_capture capture;
    // A module that already starts with "global" is left alone, and "globalx" shows that no dot is
    // needed after it. Others get "global." in front, and an empty one becomes plain "global"
    // without a trailing dot.
    const std::pair<const char*, const char*> cases[] = {
        {"", "global"},
        {"gl.context", "global.gl.context"},
        {"global.thread", "global.thread"},
        {"globalx", "globalx"},
        {"network.socket.udp", "global.network.socket.udp"},
    };
    for (const auto& [given, recorded] : cases) {
        log_at(log_level::info, "x", given);
        const auto messages = capture.take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].module, recorded) << given;
    }
}

TEST(log_manager, server_name_is_given_or_the_lower_case_host_name)
{
    log_capture capture;
    // A name that is handed in keeps its capitals. Only the machine's own name is lowered, with
    // "localhost" taking its place when the system gives none.
    log_at(log_level::info, "a", "", "REMOTE-07");
    log_at(log_level::info, "b");
    const auto messages = capture.take();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].server_name, "REMOTE-07");
    std::string host = kelo::platform::get_host_name();
    if (host.empty())
        host = "localhost";
    EXPECT_EQ(messages[1].server_name, kelo::string_utils::to_lower(host));
}

TEST(log_manager, the_host_name_is_recorded_in_lower_case)
{
    const std::pair<const char*, const char*> cases[] = {
        {"WS-07", "ws-07"},
        {"Build.Example.COM", "build.example.com"},
        {"localhost", "localhost"},
    };
    kelo::test::test_log_clock clock;
    std::ostringstream out;
    for (const auto& [host, recorded] : cases) {
        // The last argument replaces the host name of the machine. It is read at construction, so
        // each case needs a new manager.
        kelo::log_manager manager("log.txt", 1000, clock.get(), out, out, host);
        EXPECT_EQ(manager.get_server_name(), recorded);
        manager.log("local", log_level::info, "", kelo::date_time::now(), "");
        manager.log("given", log_level::info, "", kelo::date_time::now(), "Web-01");
        const auto messages = manager.take_pending();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].server_name, recorded) << host;
        EXPECT_EQ(messages[1].server_name, "Web-01") << "a given name is kept as it is";
    }
}

// Whoever set the machine up named it: every local line shows the name quoted.
TEST(log_manager, a_host_name_of_any_bytes_stays_inside_each_line)
{
    kelo::test::test_log_clock clock;
    std::ostringstream out;
    for (const auto& hostile : kelo::test::hostile_texts()) {
        kelo::log_manager manager("log.txt", 1000, clock.get(), out, out, hostile.text);
        manager.log("local", log_level::info, "", kelo::date_time::now(), "");
        const auto messages = manager.take_pending();
        ASSERT_EQ(messages.size(), 1u);
        const std::string line = kelo::make_log_line(messages[0]);
        // log_text_fault() gives an empty text when it finds nothing wrong. The allowed length is
        // the longest quoted name plus 100, which leaves room for the roughly 50 characters of
        // date, module, level and text around it.
        EXPECT_EQ(kelo::test::log_text_fault(line, 0, kelo::test::quoted_at_most(kelo::quoted_name_limit) + 100), "")
            << hostile.what << ": " << line.substr(0, 300);
    }
}

TEST(log_manager, what_waits_is_bounded_and_what_is_refused_is_counted_and_told_once)
{
    kelo::test::test_log_clock clock;
    std::ostringstream out;
    kelo::log_manager manager("log.txt", 1000, clock.get(), out, out, "ws-07");
    const std::string text(100, 'x');
    // What one message of the text costs while it waits.
    manager.log(text, log_level::info, "", kelo::date_time::now(), "");
    // The cost is measured and not written down as a number, so the byte limits below stay right
    // if the manager counts more than the text. The list is then emptied, so the first case starts
    // from nothing.
    const std::size_t cost = manager.get_pending_bytes();
    manager.take_pending();

    struct case_ {
        const char* what;
        kelo::log_manager::pending_limits limits;
        std::string text;
        std::size_t accepted;
    };
    // A cap of three and a half messages holds three, and the fourth would pass it. In the last
    // case the text alone is four times the cost and the cap three times, so not even the first
    // message gets in, although the list is empty.
    const case_ cases[] = {
        {"messages", {4, 1u << 30}, text, 4},
        {"bytes", {1000, 3 * cost + cost / 2}, text, 3},
        {"a message bigger than the whole cap", {1000, 3 * cost}, std::string(4 * cost, 'y'), 0},
    };
    constexpr int sent = 8;
    std::uint64_t dropped = 0;
    for (const auto& c : cases) {
        manager.set_pending_limits(c.limits);
        for (int i = 0; i < sent; ++i)
            manager.log(c.text, log_level::info, "", kelo::date_time::now(), "");
        EXPECT_LE(manager.get_pending_bytes(), c.limits.max_bytes) << c.what;
        EXPECT_EQ(manager.take_pending().size(), c.accepted) << c.what;
        // The refusals add up over the cases: 4, then 5 more, then all 8, which makes 17.
        dropped += sent - c.accepted;
        EXPECT_EQ(manager.get_dropped_count(), dropped) << c.what;
    }
    EXPECT_EQ(manager.get_remote_dropped_count(), 0u);

    // Full: messages from other hosts are refused too, and counted as theirs.
    manager.set_pending_limits({2, 1u << 30});
    // With room for two, the third local message is refused and brings the local count to 18. The
    // remote one then finds the list full and goes to the separate remote count.
    for (int i = 0; i < 3; ++i)
        manager.log("local", log_level::info, "", kelo::date_time::now(), "");
    kelo::log_message received;
    received.message = "remote";
    manager.log_remote(received, "127.0.0.2");
    EXPECT_EQ(manager.get_dropped_count(), dropped + 1);
    EXPECT_EQ(manager.get_remote_dropped_count(), 1u);

    // The reports get through although the list is full, once each.
    manager.write_cycle();
    manager.write_cycle();
    const std::string printed = out.str();
    for (const std::string& report :
         {"WARNING : " + std::to_string(dropped + 1) + " log messages were dropped: over the pending limit.",
          std::string("WARNING : 1 log messages from other hosts were dropped: over the rate or pending limit.")}) {
        // The stream holds the output of both cycles, so a report repeated by the second would be
        // found by the search that starts just behind the first match.
        const auto at = printed.find(report);
        ASSERT_NE(at, std::string::npos) << printed;
        EXPECT_EQ(printed.find(report, at + 1), std::string::npos) << "reported once";
    }
}

TEST(log_manager, ids_follow_acceptance_and_dropped_messages_take_none)
{
    log_capture capture;
    log_at(log_level::info, "a");
    log_at(log_level::debug, "dropped");
    log_at(log_level::info, "b");
    const auto messages = capture.take();
    ASSERT_EQ(messages.size(), 2u);
    // The debug message between the two takes no number, so the ids are consecutive. A gap would
    // look like a lost message.
    EXPECT_EQ(messages[1].id, messages[0].id + 1);
}

TEST(log_manager, ids_stay_unique_under_threads)
{
    log_capture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            // Each pass builds a temporary stream that hands over its message at the end of the
            // statement, so the threads compete for ids 200 times each.
            for (int i = 0; i < 200; ++i)
                kelo::INFO << "n" << i;
        });
    for (auto& t : threads)
        t.join();
    // A set keeps one copy of equal ids, so 8 threads with 200 messages give 1600 entries only if
    // no id was used twice and no message was lost.
    std::set<std::int64_t> ids;
    for (const auto& m : capture.take())
        ids.insert(m.id);
    EXPECT_EQ(ids.size(), 1600u);
}

TEST(log_manager, logging_alone_starts_no_writer_and_begins_no_file)
{
    log_capture capture;
    kelo::INFO << "a library logs";
    auto* manager = kelo::log_manager::instance();
    // This looks at the shared instance, so it holds only as long as no earlier test in the same
    // program has started the writer or begun a file.
    EXPECT_FALSE(manager->is_writing());
    EXPECT_TRUE(manager->get_log_file_path().empty());
    EXPECT_EQ(capture.take_texts(), std::vector<std::string>{"a library logs"});
}

TEST(log_stream, one_stream_is_one_message_at_its_level_and_module)
{
    log_capture capture;
    // The parts are joined into one text, numbers included, and sent when the temporary stream
    // dies at the end of the statement. Without module() the message falls under plain "global",
    // as the second one does.
    kelo::WARNING.module("gl.texture") << "texture " << 42 << " lost";
    kelo::ERROR << std::string("plain");
    const auto messages = capture.take();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].level, log_level::warning);
    EXPECT_EQ(messages[0].module, "global.gl.texture");
    EXPECT_EQ(messages[0].message, "texture 42 lost");
    EXPECT_EQ(messages[0].server_name, kelo::log_manager::instance()->get_server_name());
    EXPECT_EQ(messages[1].level, log_level::error);
    EXPECT_EQ(messages[1].module, "global");
}

TEST(log_stream, flush_then_destroy_yields_one_message)
{
    log_capture capture;
    {
        // A named stream lives until the closing brace. The first flush sends the text, so the
        // second flush and the destructor find nothing left and must not add an empty message.
        auto stream = kelo::INFO.module("thread");
        stream << "started";
        stream.flush();
        stream.flush();
    }
    EXPECT_EQ(capture.take_texts(), std::vector<std::string>{"started"});
}

TEST(log_stream, debug_is_never_recorded)
{
    log_capture capture;
    // Setting the bit for debug must not help, because that level is refused whatever the mask
    // says. The bit is cleared again afterwards, as the mask is shared.
    kelo::log_manager::instance()->set_level_recorded(log_level::debug, true);
    kelo::DEBUG << "quiet";
    kelo::DEBUG.module("thread") << "quiet";
    kelo::log_manager::instance()->set_level_recorded(log_level::debug, false);
    EXPECT_TRUE(capture.take().empty());
}

TEST(log_level, texts)
{
    EXPECT_STREQ(kelo::log_level_to_string(log_level::info), "INFO");
    EXPECT_STREQ(kelo::log_level_to_string(log_level::warning), "WARNING");
    EXPECT_STREQ(kelo::log_level_to_string(log_level::error), "ERROR");
    EXPECT_STREQ(kelo::log_level_to_string(log_level::debug), "DEBUG");
    EXPECT_STREQ(kelo::log_level_to_string(log_level::android), "ANDROID");
    EXPECT_STREQ(kelo::log_level_to_string(log_level::verbose), "VERBOSE");
    // An unknown value gives an empty text and not a null pointer, and EXPECT_STREQ tells the two
    // apart. Callers can therefore print the result without checking it.
    EXPECT_STREQ(kelo::log_level_to_string(static_cast<log_level>(6)), "");
}

}  // namespace
