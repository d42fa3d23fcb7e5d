/*
 * Checks how read_log_message turns the tagged text of one message back into a log_message. One
 * test writes a message with xml_tag_writer and reads it back, so writer and reader must agree on
 * tags and escapes. The others feed in handmade text, where elements are missing, unknown,
 * malformed or nested too deep, and expect the default for whatever could not be read.
 */
#include "kelo/log_message_reader.h"

#include "kelo/xml_tag_reader.h"
#include "kelo/xml_tag_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kelo::log_level;

// The text another host sends for one message.
std::string wire_text(const kelo::log_message& m)
{
    std::ostringstream out;
    kelo::xml_tag_writer writer(out);
    writer.write_tag("id", m.id)
        .write_tag("time", m.date)
        .write_tag("module", m.module)
        .write_tag("level", m.level)
        .write_tag("message", m.message)
        .write_tag("server_name", m.server_name);
    return out.str();
}

TEST(log_message_reader, the_six_elements_read_back_with_escaped_texts_restored)
{
    kelo::log_message sent;
    // Too large for 32 bits, so an id cut to that width on the way would not compare equal.
    sent.id = 9000000000;
    sent.date = kelo::date_time(2026, 12, 12, 6, 6, 11, 34, 500);
    // Holds the characters that mark up the text itself. Unless they are escaped, they would be
    // taken for the start of a tag.
    sent.module = "global.render<&>";
    sent.level = log_level::warning;
    sent.message = "two\nlines with < and &";
    sent.server_name = "web-01";

    const kelo::log_message read = kelo::read_log_message(wire_text(sent));
    EXPECT_EQ(read.id, sent.id);
    EXPECT_EQ(read.date.get_date_string(), "2026/12/12");
    EXPECT_EQ(read.date.get_time_string(), "06:11:34");
    EXPECT_EQ(read.date.millisecond, 500);
    EXPECT_EQ(read.module, sent.module);
    EXPECT_EQ(read.level, sent.level);
    EXPECT_EQ(read.message, sent.message);
    EXPECT_EQ(read.server_name, sent.server_name);
}

TEST(log_message_reader, order_unknown_elements_and_missing_ones_keep_the_defaults)
{
    struct case_ {
        const char* what;
        std::string text;
        std::int64_t id;
        log_level level;
        const char* message;
        const char* server;
    };
    // The defaults are id -1, level info and empty texts. A number must fill its element: "1x" is
    // refused whole and not read as 1, while the blanks in " 42 " are ignored. A message inside an
    // unknown element belongs to that element and is not taken.
    const case_ cases[] = {
        {"nothing", "", -1, log_level::info, "", ""},
        {"free text", "hello there", -1, log_level::info, "", ""},
        {"any order", "<server_name>\nb\n</server_name>\n<message>\nm\n</message>\n<level>\n2\n</level>\n", -1,
         log_level::error, "m", "b"},
        {"unknown elements skipped with their content",
         "<extra>\n<message>\nnot this\n</message>\n</extra>\n<message>\nthis\n</message>\n", -1, log_level::info,
         "this", ""},
        {"a bad number spoils only its element",
         "<id>\nabc\n</id>\n<level>\n1x\n</level>\n<time>\nnot a date\n</time>\n<message>\nkept\n</message>\n", -1,
         log_level::info, "kept", ""},
        {"blanks around numbers", "<id>\n 42 \n</id>\n<level>\n 4\n</level>\n", 42, log_level::android, "", ""},
    };
    for (const auto& c : cases) {
        const kelo::log_message read = kelo::read_log_message(c.text);
        EXPECT_EQ(read.id, c.id) << c.what;
        EXPECT_EQ(read.level, c.level) << c.what;
        EXPECT_EQ(read.message, c.message) << c.what;
        EXPECT_EQ(read.server_name, c.server) << c.what;
        // The default date. It holds in every case because the only time element among them has no
        // readable date.
        EXPECT_EQ(read.date.get_date_string(), "1/01/01") << c.what;
    }
}

// The message ahead of the nesting is kept, and the one beneath 100000 open elements never
// replaces it. None of those elements is closed, so the reader must also cope with text that ends
// in the middle.
TEST(log_message_reader, nesting_a_sender_chooses_stops_at_the_reader_depth_limit)
{
    std::string text = "<message>\nbefore\n</message>\n";
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    text += "<message>\ninside\n</message>\n";
    const kelo::log_message read = kelo::read_log_message(text);
    EXPECT_EQ(read.message, "before");
}

}  // namespace
