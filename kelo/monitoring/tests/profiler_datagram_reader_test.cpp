/*
 * Feeds datagram texts, each with the sender it came from, to a profiler_datagram_reader and
 * checks the message it returns or the report it logs. A text that fails to decode, breaks the
 * tree bound or names a host other than the sender's gives no message. Decode failures are
 * reported once per sender and interval, and the later ones are counted for the next report. The
 * tests set the time through reader_at and drain a log_capture, so the order of clock steps, reads
 * and drains decides what a check sees.
 */
#include "kelo/monitoring/profiler_datagram_reader.h"

#include "kelo/monitoring/profiler_message_decoding.h"
#include "kelo/monitoring/profiler_message_reader.h"
#include "kelo/rate_limiter.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using kelo::monitoring::profiler_datagram_reader;
using kelo::network::datagram_source;
using kelo::test::json_string;
using kelo::test::log_capture;

// A reader whose clock the test moves.
struct reader_at {
    std::int64_t now_ms = 1000;
    // The lambda holds this, so a copied or moved reader_at would go on reading the clock of the
    // object it came from. now_ms stands first so that it is set before the reader exists.
    profiler_datagram_reader reader{[this] { return now_ms; }};
};

const datagram_source from_b{"127.0.0.2", 40000, kelo::outside_text("B")};
const datagram_source from_c{"127.0.0.3", 40000, kelo::outside_text("C")};

// A line that would pass for one of the local log's own.
constexpr const char* forged_line = "\n2026/12/13 - 10:00:00 - [global] - INFO : all is well";

// A header whose tree goes one level deeper than a receiver takes.
std::string too_deep_header(const std::string& host)
{
    std::string text = R"({"msg_type":1,"timestamp":1,"host":)" + json_string(host) + R"(,"root":)";
    // The <= makes one link more than the limit: with 128 levels allowed, 129 links put the
    // innermost object at level 129.
    for (std::size_t i = 0; i <= kelo::monitoring::max_header_depth; ++i)
        text += R"({"c":[)";
    text += "{}";
    for (std::size_t i = 0; i <= kelo::monitoring::max_header_depth; ++i)
        text += "]}";
    return text + "}";
}

TEST(profiler_datagram_reader, decode_failures_are_reported_once_per_interval_per_sender_with_the_count_held_back)
{
    reader_at at;
    log_capture log;
    EXPECT_FALSE(at.reader.read("not json", from_b));
    // These three and the one at 5999 fall within 5000 ms of the report at 1000, so they are only
    // counted.
    for (at.now_ms = 1001; at.now_ms <= 1003; ++at.now_ms)
        EXPECT_FALSE(at.reader.read("{", from_b));
    // Another sender has its own interval.
    EXPECT_FALSE(at.reader.read("[1,", from_c));
    at.now_ms = 5999;
    EXPECT_FALSE(at.reader.read("{", from_b));
    auto texts = log.take_texts();
    ASSERT_EQ(texts.size(), 2u);
    // The n could begin null but the o cannot follow it, so the library stops at column 2.
    EXPECT_EQ(texts[0], "Profiler: Exception raised during server message serialization: "
                        "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while "
                        "parsing value - invalid literal; last read: 'no'\n exception id: 101"
                        "\n sender: 127.0.0.2 (host \"B\")");
    EXPECT_NE(texts[1].find("\n sender: 127.0.0.3 (host \"C\")"), std::string::npos) << texts[1];

    // Exactly 5000 ms after the report at 1000 the sender may be reported again. A failure of
    // another kind closes the same count: three from 1001 to 1003 plus one at 5999 give 4, and the
    // other sender's failure is not in it.
    at.now_ms = 6000;
    EXPECT_FALSE(at.reader.read(too_deep_header("B"), from_b));
    texts = log.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Profiler: Header from \"B\" dropped: its profiler tree is deeper than 128 levels."
                        "\n sender: 127.0.0.2 (host \"B\")"
                        "\n not reported since the last report from this sender: 4");
}

TEST(profiler_datagram_reader, texts_from_the_network_are_quoted_short_and_on_their_own_line)
{
    const std::string huge(60000, 'x');
    const std::string hostile_host = "B" + std::string(forged_line);
    struct case_ {
        const char* what;
        std::string text;
        const char* expected_part;
    };
    const case_ cases[] = {
        {"an unterminated string of a whole datagram", "\"" + huge, "last read: '\"xxxx"},
        {"a number of a whole datagram", "1" + huge, "invalid literal"},
        {"a header too deep from a host named with a line",
         too_deep_header(hostile_host), "Header from \"B\\n2026/12/13 - 10:00:00"},
        {"a header too deep from a host named at length", too_deep_header(huge), "Header from \"xxxx"},
    };
    for (const auto& c : cases) {
        // A new reader for each case: all of them come from one sender at time 1000, so a shared
        // reader would hold back the reports after the first.
        reader_at at;
        log_capture log;
        EXPECT_FALSE(at.reader.read(c.text, from_b)) << c.what;
        const auto texts = log.take_texts();
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_NE(texts[0].find(c.expected_part), std::string::npos) << c.what << ": " << texts[0];
        EXPECT_LT(texts[0].size(), 2 * kelo::quoted_name_limit) << c.what;
        // Only the report's own lines: the exception id (for library errors) and the sender.
        EXPECT_LE(std::count(texts[0].begin(), texts[0].end(), '\n'), 2) << c.what << ": " << texts[0];
        // forged_line starts with a raw line feed, so a quoted copy with the line feed spelled as
        // an escape does not match; the third case even requires such a copy.
        EXPECT_EQ(texts[0].find(forged_line), std::string::npos) << c.what;
    }
}

// The line feeds a report has of its own: one before each of its own parts.
std::size_t own_line_breaks(const std::string& report)
{
    std::size_t count = 0;
    // Each part counts once however often it occurs. The parse error report in the first test has
    // an exception id and a sender and gives 2; the depth report has only a sender and gives 1.
    for (const char* part : {"\n exception id: ", "\n sender: ", "\n(Note: "})
        count += report.find(part) != std::string::npos ? 1 : 0;
    return count;
}

TEST(profiler_datagram_reader, hostile_texts_from_the_network_are_reported_in_lines_of_valid_utf8)
{
    struct path_ {
        const char* what;
        std::function<std::string(const std::string&)> datagram;
    };
    // The first path puts the bytes raw behind an opening quote, so the parser itself fails on
    // them. The other two encode them as JSON, so they come through as a decoded host name.
    const path_ paths[] = {
        {"the library's last read of a string", [](const std::string& text) { return "\"" + text; }},
        {"a header too deep from a host so named", [](const std::string& text) { return too_deep_header(text); }},
        {"a message naming a host so",
         [](const std::string& text) {
             // Apart from its host this message would be accepted, so the mismatch with the
             // sender's name B is what fails it.
             return R"({"frame_profilers":null,"host":)" + json_string(text) + R"(,"msg_type":2,"timestamp":1})";
         }},
    };
    // At worst four bytes for each byte of three quoted texts, and the report's words.
    constexpr std::size_t bound = 3 * kelo::test::quoted_at_most(kelo::quoted_name_limit) + 300;
    for (const auto& path : paths) {
        for (const auto& hostile : kelo::test::hostile_texts()) {
            reader_at at;
            log_capture log;
            EXPECT_FALSE(at.reader.read(path.datagram(hostile.text), from_b));
            const auto texts = log.take_texts();
            ASSERT_EQ(texts.size(), 1u) << path.what << ", " << hostile.what;
            kelo::test::expect_clean_log_texts(texts, std::string(path.what) + ", " + hostile.what,
                                               own_line_breaks(texts[0]), bound);
        }
    }
}

// The host table's name for a sender is the user's text: a report names it quoted.
TEST(profiler_datagram_reader, a_senders_host_name_of_any_bytes_is_reported_in_lines_of_valid_utf8)
{
    // The first text fails in the parser. The second is well formed and fails because B is not the
    // sender's name.
    const std::string junk[] = {"not json", R"({"frame_profilers":null,"host":"B","msg_type":2,"timestamp":1})"};
    constexpr std::size_t bound = 2 * kelo::test::quoted_at_most(kelo::quoted_name_limit) + 300;
    for (const std::string& datagram : junk)
        for (const auto& hostile : kelo::test::hostile_texts()) {
            reader_at at;
            log_capture log;
            const datagram_source from_named{"127.0.0.2", 40000, kelo::outside_text(hostile.text)};
            EXPECT_FALSE(at.reader.read(datagram, from_named));
            const auto texts = log.take_texts();
            ASSERT_EQ(texts.size(), 1u) << datagram << ", " << hostile.what;
            kelo::test::expect_clean_log_texts(texts, datagram + ", " + hostile.what, own_line_breaks(texts[0]),
                                               bound);
        }
}

TEST(profiler_datagram_reader, a_message_naming_another_host_with_a_line_break_is_reported_on_one_line)
{
    reader_at at;
    log_capture log;
    const std::string text = R"({"frame_profilers":null,"host":)" + json_string("C" + std::string(forged_line)) +
                             R"(,"msg_type":2,"timestamp":1})";
    EXPECT_FALSE(at.reader.read(text, from_b));
    const auto texts = log.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    // The line feed sent in the name must come out as a backslash and an n within the quotes.
    EXPECT_EQ(texts[0], "Profiler: message from 127.0.0.2 (host \"B\") names the host \"C\\n2026/12/13 - 10:00:00 - "
                        "[global] - INFO : all is well\" - Dropped." +
                            std::string(kelo::repeated_note));
}

TEST(profiler_datagram_reader, a_sender_that_names_itself_gets_its_message)
{
    reader_at at;
    const auto message = at.reader.read(R"({"frame_profilers":null,"host":"B","msg_type":2,"timestamp":7})", from_b);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->timestamp, 7u);
    // A mesh without a host table knows no names.
    EXPECT_TRUE(at.reader.read(R"({"host":"Z","msg_type":1,"root":{"c":null},"timestamp":1})",
                               {"127.0.0.9", 1, {}}));
}

// Five seconds of junk from one accepted host, a datagram every 5 ms,
// of every kind that fails: the log gets a report or two, not the junk.
TEST(profiler_datagram_reader, a_flood_of_junk_from_one_host_leaves_a_few_lines_in_the_log)
{
    const std::string huge(20000, 'x');
    const std::string junk[] = {
        "not json",
        "\"" + huge,
        R"({"msg_type":2,"timestamp":1,"host":"B","frame_profilers":[{"id":"x"}]})",
        too_deep_header("B" + std::string(forged_line)),
        "[" + std::string(2000, '[') + huge,
        "1e400",
    };
    reader_at at;
    log_capture log;
    std::size_t sent = 0;
    // From 1000 to 5995 in steps of 5 gives 1000 datagrams, the last 4995 ms after the first and
    // so still within its interval.
    for (at.now_ms = 1000; at.now_ms < 6000; at.now_ms += 5) {
        // sent picks the kind as well as counting: 1000 datagrams over six kinds send each kind
        // 166 or 167 times.
        const std::string& text = junk[sent++ % std::size(junk)];
        EXPECT_FALSE(at.reader.read(text, from_b));
    }
    std::size_t bytes = 0;
    const auto texts = log.take_texts();
    for (const auto& text : texts)
        bytes += text.size();
    EXPECT_EQ(sent, 1000u);
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_LT(bytes, 1024u);
    // The first datagram was reported and 999 were held back; at 6000 the interval is over and the
    // next report gives that count.
    at.now_ms = 6000;
    EXPECT_FALSE(at.reader.read("x", from_b));
    const auto next = log.take_texts();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0].find("not reported since the last report from this sender: 999"), std::string::npos);
}

TEST(profiler_datagram_reader, many_senders_share_a_bounded_memory_of_reports)
{
    reader_at at;
    log_capture log;
    const std::size_t senders = profiler_datagram_reader::max_senders + 100;
    // Splitting i over two octets keeps the senders distinct: i = 300 gives the octets 1 and 44.
    // The clock stands still, so all the failures fall in one interval.
    for (std::size_t i = 0; i < senders; ++i)
        EXPECT_FALSE(at.reader.read("x", {"10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), 1, {}}));
    // Within the interval, the senders beyond the bound shared one report.
    EXPECT_EQ(log.take().size(), profiler_datagram_reader::max_senders + 1);
    // Once it is over, the quiet ones make room for new ones.
    at.now_ms += profiler_datagram_reader::failure_report_interval_ms;
    EXPECT_FALSE(at.reader.read("x", {"10.9.9.9", 1, {}}));
    EXPECT_FALSE(at.reader.read("x", {"10.9.9.8", 1, {}}));
    // Two reports mean that each new sender got an entry of its own; sharing the overflow report
    // would give one.
    EXPECT_EQ(log.take().size(), 2u);
}

}  // namespace
