/*
 * Checks how make_log_line() lays out one message: date, time, server, module, level and text. It
 * formats the fields as they stand; rooting the module and filling in a server name happen
 * earlier, in log_manager.
 */
#include "kelo/log_line.h"

#include <gtest/gtest.h>

namespace {

using kelo::log_level;

// The module is already rooted at "global" here, as it is in a recorded message. The time reads
// 09:05:00, and the 250 milliseconds at the end do not show in the line.
kelo::log_message message(log_level level, const std::string& text, const std::string& server,
                          const std::string& source = "")
{
    kelo::log_message m;
    m.date = kelo::date_time(2026, 3, 7, 6, 9, 5, 0, 250);
    m.module = "global.gl.context";
    m.level = level;
    m.message = text;
    m.server_name = server;
    m.source = source;
    return m;
}

TEST(log_line, each_level_shows_its_text_between_the_module_and_the_message)
{
    struct case_ {
        log_level level;
        const char* line;
    };
    // A value that is no known level gives an empty level text. The separators stay, which leaves
    // two spaces before the colon.
    const case_ cases[] = {
        {log_level::info, "2026/03/07 - 09:05:00 - ws-07 - [global.gl.context] - INFO : lost"},
        {log_level::warning, "2026/03/07 - 09:05:00 - ws-07 - [global.gl.context] - WARNING : lost"},
        {log_level::error, "2026/03/07 - 09:05:00 - ws-07 - [global.gl.context] - ERROR : lost"},
        {log_level::android, "2026/03/07 - 09:05:00 - ws-07 - [global.gl.context] - ANDROID : lost"},
        {log_level::verbose, "2026/03/07 - 09:05:00 - ws-07 - [global.gl.context] - VERBOSE : lost"},
        {static_cast<log_level>(9), "2026/03/07 - 09:05:00 - ws-07 - [global.gl.context] -  : lost"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::make_log_line(message(c.level, "lost", "ws-07")), c.line);
}

TEST(log_line, the_server_part_is_left_out_when_empty_and_a_remote_source_stands_beside_it)
{
    // With an empty server name its separator goes too, so no empty field is left between time and
    // module.
    EXPECT_EQ(kelo::make_log_line(message(log_level::info, "x", "")),
              "2026/03/07 - 09:05:00 - [global.gl.context] - INFO : x");
    EXPECT_EQ(kelo::make_log_line(message(log_level::error, "x", "web-01", "127.0.0.2")),
              "2026/03/07 - 09:05:00 - web-01 (from 127.0.0.2) - [global.gl.context] - ERROR : x");
}

TEST(log_line, a_local_multi_line_text_continues_over_several_lines)
{
    // The line break is written as it is. Escaping is done by log_remote() for texts from other
    // hosts, not by this function.
    EXPECT_EQ(kelo::make_log_line(message(log_level::error, "KELO_ASSERT\nFile: a.cpp", "ws-07")),
              "2026/03/07 - 09:05:00 - ws-07 - [global.gl.context] - ERROR : KELO_ASSERT\nFile: a.cpp");
}

}  // namespace
