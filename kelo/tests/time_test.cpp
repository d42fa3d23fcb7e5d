/*
 * Checks time values kept in microseconds: their split into hours, minutes, seconds and frames,
 * their conversion from and to frame counts, and their tagged text form in streams. Frame rates
 * are given in thousandths, so 25000 means 25 frames a second, and a time without a rate of its
 * own counts 30. The block tests also fix what a reader leaves behind on bad input, both in the
 * value and in the stream. The last two tests cover the stopwatch and the clocks.
 */
#include "kelo/tests/support/grouping_locale.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/timing/time.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

namespace {

using kelo::test::log_capture;

TEST(time, time_code_fields_and_texts)
{
    const kelo::time t(1, 2, 3, 15);
    // 1 h, 2 min and 3 s are 3723 s, and 15 frames at 30 a second add 0.5 s.
    EXPECT_DOUBLE_EQ(t.get_microseconds(), 3723500000.0);
    EXPECT_EQ(t.to_string(), "01:02:03:15");
    EXPECT_EQ(t.get_hours(), 1);
    EXPECT_EQ(t.get_minutes(), 2);
    EXPECT_EQ(t.get_seconds(), 3);
    EXPECT_EQ(t.get_frames(), 15);

    // The sign is written once in front and the fields are those of the absolute value: 1.5 s is
    // one second and 15 frames.
    EXPECT_EQ(kelo::time(-1500000.0).to_string(), "-00:00:01:15");
    EXPECT_EQ(kelo::time(3.0 * 3600e6 + 5 * 60e6).get_minutes(), 5);
    EXPECT_EQ(kelo::time(61e6).get_seconds(), 1);
    EXPECT_EQ(kelo::time(100.0 * 3600e6).to_string(), "100:00:00:00");
    EXPECT_EQ(kelo::time(1e6).to_string(25000), "00:00:01:00");
    // The 0.6 s past the full second are 15 frames at 25 a second; at 30 they would be 18.
    EXPECT_EQ(kelo::time(1.6e6).to_string(25000), "00:00:01:15");
}

// Rates are divided by 1000 and rounded to the nearest whole number, so 23976 gives 24. Zero and
// negative rates fall back to 30.
TEST(time, frame_rates_round_to_whole_fps)
{
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {29970, 30}, {25000, 25}, {0, 30}, {-5, 30}, {59940, 60}, {23976, 24}};
    for (const auto& [rate, fps] : cases)
        EXPECT_EQ(kelo::time::fps_of(rate), fps) << rate;
}

TEST(time, total_frames_round_trip)
{
    kelo::time t;
    // The return value is the frames per second used, not the frame count: 90 frames at 30 make 3
    // s. After set_rate(25000), 50 frames make 2 s.
    EXPECT_EQ(t.set_total_frames(90), 30);
    EXPECT_DOUBLE_EQ(t.get_microseconds(), 3000000.0);
    EXPECT_EQ(t.get_total_frames(), 90);

    t.set_rate(25000);
    EXPECT_EQ(t.set_total_frames(50), 25);
    EXPECT_DOUBLE_EQ(t.get_microseconds(), 2000000.0);

    kelo::time sum(1e6);
    sum += kelo::time(2e6);
    sum -= kelo::time(0.5e6);
    EXPECT_DOUBLE_EQ(sum.get_microseconds(), 2.5e6);
}

TEST(time, tag_block_writes_32_digits_and_reads_back)
{
    std::ostringstream out;
    // A low precision on purpose: the block must still show all digits, and the stream must have
    // its own precision back afterwards. The fraction .125 is exact in binary, so the expected
    // text has no rounding tail.
    out.precision(3);
    out << kelo::time(3723500000.125);
    EXPECT_EQ(out.str(), "<time>\n<usec> 3723500000.125 </usec>\n</time>\n");
    EXPECT_EQ(out.precision(), 3);

    std::istringstream in(out.str());
    kelo::time back;
    in >> back;
    EXPECT_DOUBLE_EQ(back.get_microseconds(), 3723500000.125);
}

// Unknown tokens inside the block are passed over, and 60 frames at 30 a second give 2 s. Reading
// stops right behind the closing tag, so the next word is still there for the caller.
TEST(time, tag_block_reads_frames_and_skips_other_tokens)
{
    std::istringstream in("<time>\n<other> 1\n<time_frame> 60 </time_frame>\n</time>\nafter");
    kelo::time t;
    in >> t;
    EXPECT_DOUBLE_EQ(t.get_microseconds(), 2000000.0);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "after");
}

// A block with another tag is not consumed, so the caller can go on to read it as something else.
TEST(time, another_tag_leaves_stream_and_value_unchanged)
{
    std::istringstream in("<label>\nx\n</label>\n");
    kelo::time t(42.0);
    in >> t;
    EXPECT_DOUBLE_EQ(t.get_microseconds(), 42.0);
    std::string first;
    in >> first;
    EXPECT_EQ(first, "<label>");
}

// A missing closing tag is reported once as a failed assertion, but the number read before it is
// kept: 5 in the first block, 7 in the second.
TEST(time, malformed_blocks_report_their_contracts)
{
    log_capture capture;
    std::istringstream missing_close("<time>\n<usec> 5 <oops>\n</time>\n");
    kelo::time t;
    missing_close >> t;
    EXPECT_DOUBLE_EQ(t.get_microseconds(), 5.0);
    EXPECT_EQ(capture.count_containing("Assertion: token == \"</usec>\""), 1);

    std::istringstream truncated("<time>\n<usec> 7 </usec>\n");
    truncated >> t;
    EXPECT_DOUBLE_EQ(t.get_microseconds(), 7.0);
    EXPECT_EQ(capture.count_containing("Assertion: token == \"</time>\""), 1);
}

// The good field after the bad one must not be used: in either block the value stays 42, not the
// 2000000 or 5 that follows. The stream stays failed, so the caller can tell, and the missing end
// is reported once.
TEST(time, a_number_that_cannot_be_read_stops_the_block_and_leaves_the_stream_failed)
{
    const char* blocks[] = {
        "<time>\n<usec> abc </usec>\n<time_frame> 60 </time_frame>\n</time>\n",
        "<time>\n<time_frame> x </time_frame>\n<usec> 5 </usec>\n</time>\n",
    };
    for (const char* text : blocks) {
        log_capture capture;
        std::istringstream in(text);
        kelo::time t(42.0);
        in >> t;
        EXPECT_DOUBLE_EQ(t.get_microseconds(), 42.0) << text;
        EXPECT_TRUE(in.fail()) << text;
        EXPECT_EQ(capture.count_containing("Assertion: token == \"</time>\""), 1) << text;
    }
}

TEST(time, the_block_is_written_and_read_in_the_c_locale_whatever_the_streams_locale)
{
    std::ostringstream out;
    out.imbue(kelo::test::grouping_locale());
    out << kelo::time(3723500000.125);
    EXPECT_EQ(out.str(), "<time>\n<usec> 3723500000.125 </usec>\n</time>\n");
    // The stream's own locale is back in place after the write.
    EXPECT_TRUE(out.getloc() != std::locale::classic());

    std::istringstream in(out.str());
    in.imbue(kelo::test::grouping_locale());
    kelo::time back;
    in >> back;
    EXPECT_DOUBLE_EQ(back.get_microseconds(), 3723500000.125);
    EXPECT_FALSE(in.fail());
}

TEST(stopwatch, measures_to_stop_or_to_a_later_reading)
{
    kelo::stopwatch watch;
    EXPECT_DOUBLE_EQ(watch.get_elapsed_ms(), 0.0);
    watch.start();
    watch.stop();
    const double elapsed = watch.get_elapsed_ms();
    EXPECT_GE(elapsed, 0.0);
    // The counter runs in nanoseconds, so 2500000 counts are 2.5 ms.
    const std::int64_t later = watch.get_stop() + 2500000;  // 2.5 ms of counter after stop
    EXPECT_DOUBLE_EQ(watch.get_elapsed_ms(later), elapsed + 2.5);
}

// The order of the readings carries the test: the system time is taken between a and b, so it must
// lie between them if both share one time base. The precise time is only held to be no earlier
// than a.
TEST(clocks, are_monotonic_and_agree)
{
    const std::int64_t a = kelo::get_time_ms();
    const double precise = kelo::get_precise_time_ms();
    const std::uint64_t system = kelo::get_system_time_ms();
    const std::int64_t b = kelo::get_time_ms();
    EXPECT_LE(a, b);
    EXPECT_GE(precise, static_cast<double>(a));
    EXPECT_LE(static_cast<std::int64_t>(system), b);
    EXPECT_GE(static_cast<std::int64_t>(system), a);
}

}  // namespace
