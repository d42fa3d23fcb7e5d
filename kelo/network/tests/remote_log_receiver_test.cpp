/*
 * Sends real datagrams over loopback to a log manager and checks what its intake makes of them,
 * both in the log file and in the queue of pending messages. The fixture gives each test its own
 * folder, clock, manager and port; wire_text() builds the datagram and a loopback_sender delivers
 * it from a chosen 127.x address. Since arrival is asynchronous, the tests poll with wait_until(),
 * and the polling step itself runs write_cycle() or take_pending() to move messages on. Limits are
 * set before the receiver starts, and time moves only when a test sets the clock.
 */
#include "kelo/network/remote_log_receiver.h"

#include "kelo/log_manager.h"
#include "kelo/network/tests/support/loopback.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/test_log_clock.h"
#include "kelo/tests/support/text_file.h"
#include "kelo/tests/support/wait_until.h"
#include "kelo/xml_tag_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <thread>

namespace kelo::network::test {
namespace {

using kelo::log_level;
using kelo::log_manager;
using kelo::test::wait_until;

// The datagram another host sends for one message.
std::string wire_text(log_level level, const std::string& module, const std::string& text,
                      const std::string& server_name)
{
    // The time sent is fixed in 2001, while the first test expects a 2026 date in the file: the
    // sender's own time must not become the date of the line.
    std::ostringstream out;
    kelo::xml_tag_writer writer(out);
    writer.write_tag("id", 5)
        .write_tag("time", kelo::date_time(2001, 2, 3, 6, 4, 5, 6, 7))
        .write_tag("module", module)
        .write_tag("level", level)
        .write_tag("message", text)
        .write_tag("server_name", server_name);
    return out.str();
}

// Member order matters: the manager is built from clock_ and out_, so both are declared before it
// and are destroyed after it.
class remote_log : public testing::Test {
protected:
    void SetUp() override
    {
        // The log directory is static state shared by all managers of the process, so the old one
        // is kept here and put back in TearDown().
        previous_folder_ = log_manager::get_log_directory();
        log_manager::set_log_directory(folder_.path());
    }
    void TearDown() override
    {
        // The manager stops while the temporary folder is still its log directory. The flood test
        // has already called stop() by then, so a second call must do no harm.
        manager_.stop();
        log_manager::set_log_directory(previous_folder_);
    }

    kelo::test::temp_folder folder_;
    kelo::test::test_log_clock clock_;
    std::ostringstream out_;
    log_manager manager_{"log.txt", 1000, clock_.get(), out_, out_};
    const std::uint16_t port_ = free_port();
    std::string previous_folder_;
};

TEST_F(remote_log, a_message_with_line_breaks_is_one_line_of_the_file_with_its_true_source)
{
    ASSERT_TRUE(manager_.begin_log_file());
    ASSERT_TRUE(start_remote_logging(manager_, port_));
    loopback_sender("127.0.0.2")
        .send(wire_text(log_level::warning, "render",
                        "line one\nline two\n2026/12/12 - 06:11:34 - ws-07 - [global] - INFO : forged", "web-01"),
              port_, "127.0.0.1");

    std::vector<std::string> lines;
    ASSERT_TRUE(wait_until([&] {
        // A write cycle runs on each try, so a message that arrived since the last one gets into
        // the file before it is read.
        manager_.write_cycle();
        lines = kelo::test::read_lines(manager_.get_log_file_path());
        return lines.size() >= 2;
    }));
    // The wait ends at two or more lines; this demands exactly two, the opening notice and the
    // message. Had the two line breaks been written raw, there would be four.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "2026/12/12 - 06:11:34 - web-01 (from 127.0.0.2) - [global.render] - WARNING : "
                        "line one\\nline two\\n2026/12/12 - 06:11:34 - ws-07 - [global] - INFO : forged");
}

TEST_F(remote_log, hostile_texts_from_another_host_are_each_one_bounded_line_of_valid_utf8_in_the_file)
{
    log_manager::remote_limits roomy;
    // Each text travels three times in its datagram. The raised byte burst keeps that limit from
    // refusing some, as the wait below needs a line for every text.
    roomy.byte_burst = 1e7;
    manager_.set_remote_limits(roomy);
    ASSERT_TRUE(manager_.begin_log_file());
    ASSERT_TRUE(start_remote_logging(manager_, port_));
    const auto& hostile = kelo::test::hostile_texts();
    loopback_sender sender("127.0.0.2");
    // The text, the module and the server name each come from the sender.
    for (const auto& text : hostile)
        sender.send(wire_text(log_level::warning, text.text, text.text, text.text), port_, "127.0.0.1");

    std::string file;
    ASSERT_TRUE(wait_until([&] {
        manager_.write_cycle();
        file = kelo::test::read_text_file(manager_.get_log_file_path());
        // Counts source marks rather than lines, because a text that broke its line would raise
        // the line count and end the wait too early.
        std::size_t taken = 0;
        for (std::size_t at = file.find("(from 127.0.0.2)"); at != std::string::npos;
             at = file.find("(from 127.0.0.2)", at + 1))
            ++taken;
        return taken >= hostile.size();
    }));
    // The date, the levels and the quoted texts: the message's and three names.
    constexpr std::size_t line_bound = 4 * (log_manager::max_remote_text + 3 * kelo::quoted_name_limit) + 200;
    const auto lines = kelo::test::split_lines(file);
    // One opening notice plus one line for each text; a text that got a raw line break through
    // would make more.
    ASSERT_EQ(lines.size(), 1 + hostile.size()) << file.substr(0, 2000);
    // After the log's own notice that the file begins.
    kelo::test::expect_clean_log_texts(std::span(lines).subspan(1), "a line from 127.0.0.2", 0, line_bound);
    // The leading " : " and the closing dots and newline pin the cut: exactly max_remote_text
    // characters are kept, then "..." ends the line.
    EXPECT_NE(file.find(" : " + std::string(log_manager::max_remote_text, 'x') + "...\n"), std::string::npos);
}

TEST_F(remote_log, a_flood_of_datagrams_leaves_the_intake_bounded_and_local_logging_unhindered)
{
    // The clock stands still, so no rate refills during the flood.
    log_manager::remote_limits limits;
    // The burst of 200 is above the 100 that may be pending, so the rate lets enough through to
    // fill the queue and the pending limit is what decides the outcome.
    limits.messages_per_second = 100.0;
    limits.message_burst = 200.0;
    limits.max_pending_messages = 100;
    manager_.set_remote_limits(limits);

    // Built by hand, not with start_remote_logging(), so that the counter can be connected before
    // the first datagram and before the manager takes ownership.
    auto receiver = std::make_unique<remote_log_receiver>(manager_, port_);
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<bool> marker_seen{false};
    auto counter = receiver->get_mesh().datagram_received.connect(
        [&](const std::uint8_t* data, std::int64_t size, const datagram_source&) {
            // Counted before the marker is looked for, so once marker_seen is true the count
            // already includes the marker's datagram.
            delivered.fetch_add(1);
            if (std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)).find("marker") !=
                std::string::npos)
                marker_seen.store(true);
        });
    receiver->start();
    ASSERT_TRUE(manager_.attach_receiver(std::move(receiver)));

    std::thread local_logger([this] {
        for (int i = 0; i < 1000; ++i)
            manager_.log("local " + std::to_string(i), log_level::info, "", kelo::date_time::now(), "");
    });
    loopback_sender flooder("127.0.0.2");
    const std::string datagram = wire_text(log_level::error, "flood", std::string(200, 'f'), "attacker");
    for (int i = 0; i < 100000; ++i)
        flooder.send(datagram, port_, "127.0.0.1");
    local_logger.join();

    // Sent after the flood on the same path: once it is in, the flood has
    // been taken in or lost on the way.
    const std::string marker = wire_text(log_level::info, "", "marker", "attacker");
    // A marker can be lost like any other datagram, so a new one is sent on every try.
    ASSERT_TRUE(wait_until([&] {
        flooder.send(marker, port_, "127.0.0.1");
        return marker_seen.load();
    }));
    // Read before the stop: datagrams handled after this point can only add to the taken and
    // refused totals, which keeps the last comparison valid.
    const std::uint64_t seen = delivered.load();
    manager_.stop();
    counter.reset();

    std::size_t remote = 0, local = 0;
    // An empty source is what tells a local message from a remote one.
    for (const auto& message : manager_.take_pending())
        ++(message.source.empty() ? local : remote);
    // All 1000 local messages are still there although only 100 may be pending by the limit, so
    // that limit must count remote messages alone.
    EXPECT_EQ(local, 1000u);
    EXPECT_LE(remote, limits.max_pending_messages);
    ASSERT_GT(seen, limits.max_pending_messages) << "the flood must reach the intake";
    EXPECT_EQ(remote, limits.max_pending_messages);
    // Every datagram that reached the intake before the marker was taken or counted as refused.
    // (The receiver may have been amid one more when the count was read.)
    EXPECT_GE(remote + manager_.get_remote_dropped_count(), seen - 1)
        << seen << " seen, " << manager_.get_remote_dropped_count() << " refused";
}

TEST_F(remote_log, a_spent_rate_takes_messages_again_once_time_has_passed)
{
    log_manager::remote_limits limits;
    limits.message_burst = 2.0;
    limits.messages_per_second = 1.0;
    manager_.set_remote_limits(limits);
    ASSERT_TRUE(start_remote_logging(manager_, port_));
    loopback_sender sender("127.0.0.3");
    // Sends again on each try, so "first" may use one or both of the two tokens. Messages with
    // other texts are taken from the queue and ignored.
    const auto received = [&](const std::string& text) {
        return wait_until([&] {
            sender.send(wire_text(log_level::info, "", text, "web-02"), port_, "127.0.0.1");
            for (const auto& message : manager_.take_pending())
                if (message.message == text)
                    return true;
            return false;
        });
    };
    ASSERT_TRUE(received("first"));
    // Spent: the bucket stays empty while the clock stands still.
    EXPECT_TRUE(wait_until([&] {
        // If one token is left, the first "spent" is accepted and the next refused; if none is
        // left, the first is already refused. Either way the dropped count rises.
        sender.send(wire_text(log_level::info, "", "spent", "web-02"), port_, "127.0.0.1");
        return manager_.get_remote_dropped_count() > 0;
    }));
    // Time passes before every try: "spent" datagrams still on their way may
    // take the tokens one pause gives back, but not those of every pause.
    std::uint64_t now_ms = 0;
    EXPECT_TRUE(wait_until([&] {
        // Ten seconds at one message per second would give ten tokens, more than the burst of two,
        // so every try starts from a refilled bucket.
        now_ms += 10000;
        clock_.set_ms(now_ms);
        sender.send(wire_text(log_level::info, "", "after the pause", "web-02"), port_, "127.0.0.1");
        for (const auto& message : manager_.take_pending())
            if (message.message == "after the pause")
                return true;
        return false;
    }));
}

}  // namespace
}  // namespace kelo::network::test
