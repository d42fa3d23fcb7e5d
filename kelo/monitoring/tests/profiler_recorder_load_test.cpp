#include "kelo/monitoring/profiler_recorder.h"

#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/file_status_pause.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace kelo::monitoring {
namespace {

using kelo::test::write_text_file;

const std::string columns = profiler_recorder::column_line;
// A bare member without enclosing braces, so that header_of and the case without a count can each
// place it in an object of their own.
const std::string one_thread = R"("root_profiler":{"c":[{"c":null,"n":"1"}],"n":""})";

std::string header_of(const std::string& frame_count)
{
    // The count is inserted as raw JSON, not quoted, so callers can pass a wrong kind of value:
    // "1.5" gives a fraction, and a text needs its own quotes.
    return R"({"frame_count":)" + frame_count + "," + one_thread + "}";
}

std::string line(const std::string& frame, const std::string& id = "7", const std::string& count = "1")
{
    // Gives the thirteen fields of a good line. Tests read the third back as the count and the
    // eighth, 0.1, as the usage. 1.79769e+308 lies just below the largest double, so it is still
    // finite.
    return frame + "," + id + "," + count + ",1,1,1,1,0.1,0,1.79769e+308,0,0,0\n";
}

// Each line the loader logged is one line of valid UTF-8, bounded: its path
// and its quote of the header at their limits, four bytes for each at worst.
void expect_logged_as_lines_of_utf8(kelo::test::log_capture& log, const std::string& what)
{
    constexpr std::size_t bound =
        kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + kelo::test::quoted_at_most(kelo::quoted_name_limit) +
        300;
    const auto texts = log.take_texts();
    // Without this check a load that logged nothing would pass, as there would be no text to
    // examine.
    EXPECT_FALSE(texts.empty()) << what;
    kelo::test::expect_clean_log_texts(texts, what, 0, bound);
}

class recording_load_test : public kelo::monitoring::test::records_folder_test {
protected:
    // Writes the pair (a null text leaves that file out) and loads it.
    bool load(const char* header_text, const char* data_text, const std::string& name = "rec")
    {
        // A null text does not delete anything: a file written earlier under that name stays and
        // is loaded. Tests that prepare a file by hand rely on this.
        if (header_text)
            write_text_file(path(name + ".kvr"), header_text);
        if (data_text)
            write_text_file(path(name + ".kvrd"), data_text);
        // Cleared so that results of an earlier case cannot pass for those of this load.
        frames_.clear();
        header_ = recording_header();
        return profiler_recorder::load_record(path(name + ".kvr"), header_, frames_);
    }

    recording_header header_;
    recording_frames frames_;
};

TEST_F(recording_load_test, pairs_without_anything_usable_are_refused_with_the_reason)
{
    // Each level wraps the tree in one object and one array. With 130 levels the JSON nests 1 + 2
    // * 130 + 1 = 262 deep, within the limit of 264, so the tree's own limit of 128 refuses it.
    // With 200 levels it nests 402 deep and the nesting limit applies first.
    const auto deep_tree = [](int levels) {
        std::string tree = R"({"n":"leaf"})";
        for (int level = 0; level < levels; ++level)
            tree = R"({"c":[)" + tree + R"(],"n":"x"})";
        return R"({"frame_count":1,"root_profiler":)" + tree + "}";
    };
    // A header the library cannot read: one line that names the file.
    const std::string unreadable = "Exception raised during deserialization of the recording header file " +
                                   path("rec.kvr") + ": [json.exception.";
    const std::string count_rule = "its field \"frame_count\" must be a whole number ";
    const std::string nested_count =
        R"({"frame_count":)" + std::string(100000, '[') + std::string(100000, ']') + "," + one_thread + "}";
    struct case_ {
        const char* what;
        std::string header;
        std::string data;
        std::string reason;
    };
    // Reading ends at the first bad line, so in the last case the good line after "0,7" is not
    // reached and no frame is left. A long text in place of the count is quoted by its first 64
    // characters, followed by dots.
    const case_ cases[] = {
        {"cut header", R"({"frame_count":2,"root_pro)", columns, unreadable},
        {"not JSON", "frame_count=1", columns, unreadable},
        {"no tree", R"({"frame_count":1})", columns, "damaged: it has no field \"root_profiler\"."},
        {"no count", "{" + one_thread + "}", columns, "damaged: it has no field \"frame_count\"."},
        {"text count", header_of(R"("1")"), columns, count_rule + "(it is \"1\")."},
        {"long text count", header_of('"' + std::string(100000, 'x') + '"'), columns,
         count_rule + "(it is \"" + std::string(64, 'x') + "\"...)."},
        {"fractional count", header_of("1.5"), columns, count_rule + "(it is 1.5)."},
        {"nested count", nested_count, columns, "nests deeper than 264 levels."},
        {"nested count, unclosed", header_of(std::string(200000, '{')), columns, "nests deeper than 264 levels."},
        {"no frame", header_of("0"), columns, "holds no frame"},
        {"negative count", header_of("-4"), columns, "holds no frame"},
        {"tree too deep", deep_tree(130), columns, "deeper than 128 levels"},
        {"tree nesting too deep", deep_tree(200), columns, "nests deeper than 264 levels."},
        {"no column names", header_of("1"), line("0"), "does not start with its column names"},
        {"empty data file", header_of("1"), "", "does not start with its column names"},
        {"endless column line", header_of("1"), std::string(100000, 'f'), "does not start with its column names"},
        {"first line damaged", header_of("2"), columns + "0,7\n" + line("0"),
         "The recording data file " + path("rec.kvrd") + " holds no readable frame."},
    };
    for (const auto& c : cases) {
        kelo::test::log_capture log;
        EXPECT_FALSE(load(c.header.c_str(), c.data.c_str())) << c.what;
        // Counts the messages that hold the reason: exactly one must, so a reason that is missing
        // or logged twice both fail.
        int found = 0;
        for (const std::string& text : log.take_texts()) {
            EXPECT_EQ(text.find('\n'), std::string::npos) << c.what << ": " << text;
            found += text.find(c.reason) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(found, 1) << c.what;
    }
}

TEST_F(recording_load_test, a_pair_named_with_hostile_bytes_is_logged_in_lines_of_valid_utf8)
{
    // Plain pointers, because a null data text means no data file. They point into the strings
    // declared here, which have to outlive the cases.
    struct case_ {
        const char* what;
        const char* header;
        const char* data;
    };
    const std::string damaged = columns + line("0") + "1,7\n";
    const std::string good_header = header_of("2");
    const case_ cases[] = {
        {"a header that is not JSON", "frame_count=1", columns.c_str()},
        {"no data file", good_header.c_str(), nullptr},
        {"a damaged data line", good_header.c_str(), damaged.c_str()},
    };
    for (const auto& hostile : kelo::test::hostile_texts()) {
        for (const auto& c : cases) {
            std::error_code absent;
            // The first case leaves a data file under this name, which would otherwise still be
            // there for the case without one. The error code overload is used because there may be
            // nothing to remove yet.
            std::filesystem::remove(path(hostile.text + ".kvrd"), absent);
            kelo::test::log_capture log;
            // The result is left unchecked because it differs: the damaged data line still loads
            // its first frame, while the other two cases are refused.
            load(c.header, c.data, hostile.text);
            expect_logged_as_lines_of_utf8(log, std::string(c.what) + ", " + hostile.what);
        }
    }
}

TEST_F(recording_load_test, hostile_header_texts_are_logged_in_lines_of_valid_utf8)
{
    for (const auto& hostile : kelo::test::hostile_texts()) {
        // A value of the wrong kind is named; the library quotes what it read.
        const std::string misfit = header_of(kelo::test::json_string(hostile.text));
        // A raw control byte is not allowed inside a JSON string, so the library fails there
        // whatever the text before it holds.
        const std::string unreadable = R"({"frame_count":1,"root_profiler":")" + hostile.text + "\x01\"}";
        for (const std::string& header : {misfit, unreadable}) {
            kelo::test::log_capture log;
            EXPECT_FALSE(load(header.c_str(), columns.c_str())) << hostile.what;
            expect_logged_as_lines_of_utf8(log, hostile.what);
        }
    }
}

TEST_F(recording_load_test, the_log_quotes_at_most_256_bytes_of_the_library_text_about_a_header)
{
    kelo::test::log_capture log;
    // The long run of x makes the library's message far longer than 256 bytes, so the cut must
    // fall inside that run.
    const std::string header = R"({"frame_count":1,"root_profiler":")" + std::string(10000, 'x') + "\x01\"}";
    EXPECT_FALSE(load(header.c_str(), columns.c_str()));
    const auto texts = log.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    const std::size_t start = texts[0].find("[json.exception.");
    // Searched from the back, because the words the loader adds follow the quoted library text.
    const std::size_t end = texts[0].rfind(" (exception id ");
    ASSERT_NE(start, std::string::npos) << texts[0].substr(0, 300);
    ASSERT_NE(end, std::string::npos) << texts[0].substr(0, 300);
    // The library's text names the byte it stopped at as "\u0001": its
    // backslash is doubled in the log, one byte more than it quoted.
    std::string quoted = texts[0].substr(start, end - start);
    // Turns each doubled backslash back into one. The search resumes one byte further on, past the
    // backslash that was kept.
    for (std::size_t at = quoted.find("\\\\"); at != std::string::npos; at = quoted.find("\\\\", at + 1))
        quoted.erase(at, 1);
    // 256 bytes of quote and the three dots that mark the cut.
    EXPECT_EQ(quoted.size(), 256u + 3u) << quoted;
    EXPECT_EQ(quoted.substr(quoted.size() - 4), "x...") << quoted;
}

TEST_F(recording_load_test, a_damaged_pair_loads_what_is_good_and_says_where_it_stopped)
{
    const std::string bad_line_warning = "rec.kvrd is damaged at line 3; reading ended there.";
    struct case_ {
        const char* what;
        std::string header;
        std::string data;
        std::int64_t frames;
        std::string warning;
    };
    // A good line has exactly thirteen fields: twelve or fourteen are damage. A count of
    // 3000000000 exceeds the signed 32-bit maximum of 2147483647. A last line with all its fields
    // but no line end counts as cut, since its last number may lack digits. Lines for frames past
    // the header's count are left out and reading goes on, whereas damage ends it; so frame 1 is
    // still loaded in the former cases.
    const case_ cases[] = {
        {"missing field", header_of("3"), columns + line("0") + "1,7,1,1,1,1,1,0.1,0,0,0,0\n" + line("1", "8"), 1,
         bad_line_warning},
        {"letters in a number", header_of("3"), columns + line("0") + line("1", "x7") + line("1"), 1, bad_line_warning},
        {"trailing field", header_of("3"), columns + line("0") + "1,7,1,1,1,1,1,0.1,0,0,0,0,0,9\n", 1,
         bad_line_warning},
        {"count beyond 32 bits", header_of("3"), columns + line("0") + line("1", "7", "3000000000"), 1,
         bad_line_warning},
        // The recorder writes no such values: a line holding one is damaged.
        {"negative count", header_of("3"), columns + line("0") + line("1", "7", "-7"), 1, bad_line_warning},
        {"not a number", header_of("3"), columns + line("0") + "1,7,1,nan,1,1,1,0.1,0,0,0,0,0\n", 1,
         bad_line_warning},
        {"infinite value", header_of("3"), columns + line("0") + "1,7,1,1,1,1,inf,0.1,0,0,0,0,0\n", 1,
         bad_line_warning},
        {"negative infinity", header_of("3"), columns + line("0") + "1,7,1,1,1,1,1,0.1,0,-INFINITY,0,0,0\n", 1,
         bad_line_warning},
        {"value beyond a double", header_of("3"), columns + line("0") + "1,7,1,1,1,1,1,0.1,0,0,0,0,1e400\n", 1,
         bad_line_warning},
        {"cut last line", header_of("1"), columns + line("0") + "0,8,1,1,1,1,1,0.1,0,0,0,0,0", 1,
         "rec.kvrd is damaged at line 3 (cut short); reading ended there."},
        {"endless line", header_of("3"), columns + line("0") + std::string(100000, '1') + "\n" + line("1"), 1,
         "rec.kvrd is damaged at line 3 (longer than 4096 bytes); reading ended there."},
        {"endless last line", header_of("3"), columns + line("0") + std::string(100000, '1'), 1,
         "rec.kvrd is damaged at line 3 (longer than 4096 bytes); reading ended there."},
        {"frame far ahead", header_of("9000000000000000000"), columns + line("0") + line("1048577") + line("1"), 1,
         "rec.kvrd is damaged at line 3 (frame 1048577 lies further ahead than the lines before it); reading "
         "ended there."},
        {"frames past the count", header_of("2"), columns + line("0") + line("5") + line("7") + line("1"), 2,
         "lines for frames beyond the 2 the header counts were ignored: 2, the first at line 3 for frame 5."},
        // A line beyond the count is left out, however far ahead its frame.
        {"a frame far ahead and past the count", header_of("2"),
         columns + line("0") + line("0") + line("0") + line("0") + line("0") + line("1048581") + line("1"), 2,
         "lines for frames beyond the 2 the header counts were ignored: 1, the first at line 7 for frame 1048581."},
        // A frame number that is no signed 64-bit number is damage, not a
        // frame beyond the count.
        {"a frame beyond 64 bits", header_of("10"),
         columns + line("0") + line("0") + line("0") + line("0") + line("0") + line("18446744073709551615") +
             line("1"),
         1, "rec.kvrd is damaged at line 7; reading ended there."},
        {"a count beyond the lines", header_of("9000000000000000000"), columns + line("0"), 1048577,
         "The recording data file " + path("rec.kvrd") +
             " holds too few lines for the 9000000000000000000 frames its header counts: its 1 lines account for "
             "1048577 frames, which were loaded."},
        {"a negative frame", header_of("1"), columns + line("-1", "8") + line("0"), 1, ""},
    };
    for (const auto& c : cases) {
        kelo::test::log_capture log;
        ASSERT_TRUE(load(c.header.c_str(), c.data.c_str())) << c.what;
        // The count in the loaded header is that of the frames kept, not the one in the file: a
        // header of 3 whose data is damaged after frame 0 ends up as 1.
        EXPECT_EQ(header_.frame_count_, c.frames) << c.what;
        ASSERT_EQ(static_cast<std::int64_t>(frames_.size()), c.frames) << c.what;
        // Only the good line of frame 0 is there.
        ASSERT_EQ(frames_[0].size(), 1u) << c.what;
        EXPECT_EQ(frames_[0].at(7).get_cpu_stats().usage, 0.1) << c.what;
        if (c.frames > 1) {
            // With two frames, the line for frame 1 came after the ignored ones and must have been
            // read. With 1048577 frames, those after frame 0 are lineless.
            EXPECT_EQ(frames_[1].size(), c.frames == 2 ? 1u : 0u) << c.what;
        }
        int warnings = 0;
        for (const auto& message : log.take()) {
            EXPECT_EQ(message.level, kelo::log_level::warning) << c.what << ": " << message.message;
            // An empty warning is found in any message, so the expected 0 for the negative frame
            // means that nothing at all was logged.
            warnings += message.message.find(c.warning) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(warnings, c.warning.empty() ? 0 : 1) << c.what;
    }
}

TEST_F(recording_load_test, a_sparse_data_file_is_read_only_as_far_as_it_holds_lines)
{
    // A large apparent size with no data behind it: nothing is sized from it.
    write_text_file(path("rec.kvrd"), columns + line("0"));
    std::filesystem::resize_file(path("rec.kvrd"), std::uintmax_t{64} << 30);
    kelo::test::log_capture log;
    // The null data text keeps the enlarged file in place.
    ASSERT_TRUE(load(header_of("2000000000").c_str(), nullptr));
    EXPECT_EQ(frames_.size(), 1u);
    EXPECT_EQ(log.count_containing("rec.kvrd is damaged at line 3 (longer than 4096 bytes)"), 1);
}

TEST_F(recording_load_test, a_missing_file_of_the_pair_is_named)
{
    kelo::test::log_capture log;
    // Only the data file exists at this point; the second load below has the header but no data
    // file, so each message names a different half of the pair.
    EXPECT_FALSE(load(nullptr, columns.c_str()));
    EXPECT_EQ(log.count_containing("Cannot open the recording header file " + path("rec.kvr")), 1);
    std::filesystem::remove(path("rec.kvrd"));
    EXPECT_FALSE(load(header_of("1").c_str(), nullptr));
    EXPECT_EQ(log.count_containing("Cannot open the recording data file " + path("rec.kvrd")), 1);
}

TEST_F(recording_load_test, the_header_is_read_whole_from_the_file_opened_when_its_path_names_another_by_then)
{
    // A shorter header takes the path's place once the loader has opened it.
    write_text_file(path("rec.kvrd"), columns + line("0"));
    // Much longer than the replacement: if the size were taken from the path instead of the open
    // file, only the first bytes of this header would be read.
    write_text_file(path("rec.kvr"), R"({"frame_count":3,"root_profiler":{"c":[{"c":null,"n":")" +
                                         std::string(1000, 'x') + R"("}],"n":""}})");
    write_text_file(path("short.kvr"), header_of("1"));
    bool loaded = false;
    // The first callable loads, and the second swaps the files while the loader is held between
    // opening the header and learning its size.
    const kelo::test::status_pause pause = kelo::test::run_with_pause_at_first_file_status(
        [&] { loaded = profiler_recorder::load_record(path("rec.kvr"), header_, frames_); },
        [&] { std::filesystem::rename(path("short.kvr"), path("rec.kvr")); });
    // Skipped where the pause is unavailable, because the swap could not be timed there.
    if (pause == kelo::test::status_pause::not_offered)
        GTEST_SKIP() << "the system offers no pause between an open and a size";
    ASSERT_EQ(pause, kelo::test::status_pause::paused) << "the loader asked for no size";
    // The path names the short header by now, under the loader.
    EXPECT_FALSE(std::filesystem::exists(path("short.kvr")));
    // Confirms that the swap took place, without which the checks after it would prove nothing.
    EXPECT_EQ(std::filesystem::file_size(path("rec.kvr")), header_of("1").size());
    EXPECT_TRUE(loaded);
    // The count of 3 and the long name belong to the header that was opened; the replacement
    // counts 1.
    EXPECT_EQ(header_.frame_count_, 3);
    ASSERT_EQ(header_.root.children.size(), 1u);
    EXPECT_EQ(header_.root.children[0]->name, std::string(1000, 'x'));
}

TEST_F(recording_load_test, a_header_file_larger_than_any_recording_is_not_read)
{
    write_text_file(path("rec.kvrd"), columns);
    write_text_file(path("rec.kvr"), header_of("1"));
    // One byte beyond the limit. The file still begins with a valid header, so the refusal is
    // about its size.
    std::filesystem::resize_file(path("rec.kvr"), profiler_recorder::max_header_file_size + 1);
    kelo::test::log_capture log;
    EXPECT_FALSE(load(nullptr, nullptr));
    EXPECT_EQ(log.count_containing("more than any recording needs"), 1);
}

TEST_F(recording_load_test, frames_without_lines_are_kept_as_the_header_counts_them)
{
    // Nothing shown for a while: frames 1, 2 and 4 hold no line.
    ASSERT_TRUE(load(header_of("5").c_str(), (columns + line("0") + line("3")).c_str()));
    ASSERT_EQ(frames_.size(), 5u);
    EXPECT_EQ(header_.frame_count_, 5);
    EXPECT_EQ(frames_[0].size(), 1u);
    EXPECT_EQ(frames_[3].size(), 1u);
    EXPECT_TRUE(frames_[1].empty() && frames_[2].empty() && frames_[4].empty());

    // Only the frames that hold lines take memory.
    EXPECT_EQ(frames_.get_filled().size(), 2u);

    // One line accounts for its own frame and for the longest permitted stretch without lines, so
    // this is the highest count one line can carry in full.
    const std::int64_t most = 1 + profiler_recorder::max_frames_without_lines;
    ASSERT_TRUE(load(header_of(std::to_string(most)).c_str(), (columns + line("0")).c_str()));
    EXPECT_EQ(static_cast<std::int64_t>(frames_.size()), most);
    EXPECT_EQ(frames_.get_filled().size(), 1u);
    EXPECT_TRUE(frames_[most - 1].empty());
    // The last valid index is most - 1; at() throws one past it.
    EXPECT_THROW(frames_.at(static_cast<std::size_t>(most)), std::out_of_range);
}

TEST_F(recording_load_test, lines_of_a_frame_read_again_later_join_it_and_the_first_line_of_an_id_wins)
{
    // Frame 0 is visited, left for frame 1 and visited again. The later id 7 joins it, while the
    // second line for id 9, with count 5, is dropped in favour of the first.
    ASSERT_TRUE(load(header_of("2").c_str(),
                     (columns + line("0", "9") + line("1", "8") + line("0", "7") + line("0", "9", "5")).c_str()));
    ASSERT_EQ(frames_.size(), 2u);
    ASSERT_EQ(frames_[0].size(), 2u);
    EXPECT_EQ(frames_[0].at(9).get_cpu_stats().count, 1);
    EXPECT_EQ(frames_[0].count(7), 1u);
    EXPECT_EQ(frames_[0].count(8), 0u);
    // Entries are ordered by id, not by arrival: 9 was read before 7.
    EXPECT_EQ(frames_[0].begin()->id, 7u);
    EXPECT_THROW(frames_[0].at(8), std::out_of_range);
}

TEST_F(recording_load_test, forms_other_writers_produce_are_read)
{
    struct case_ {
        const char* what;
        std::string header;
        std::string data;
    };
    // The carriage return before a line end, blank lines, and blanks or a plus sign before a
    // number are all accepted. In the last case the second line's count of 99 must lose to the
    // first line's 1.
    const case_ cases[] = {
        // Earlier versions appended a recording of the same second to both
        // files: the first one is read.
        {"appended recording", header_of("1") + header_of("2"), columns + line("0") + columns + line("1", "8")},
        {"line ends of another system", header_of("1"), columns + "0,7,1,1,1,1,1,0.1,0,1.79769e+308,0,0,0\r\n"},
        {"blank lines", header_of("1"), columns + "\n" + line("0") + "\n"},
        {"blanks and signs before numbers", header_of("1"), columns + " 0,+7, 1,1,1,1,1,0.1,0,1.79769e+308,0,0,0\n"},
        {"a repeated id", header_of("1"), columns + line("0") + line("0", "7", "99")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load(c.header.c_str(), c.data.c_str())) << c.what;
        EXPECT_EQ(header_.frame_count_, 1) << c.what;
        ASSERT_EQ(frames_.size(), 1u) << c.what;
        ASSERT_EQ(frames_[0].size(), 1u) << c.what;
        // The first line of an id wins.
        EXPECT_EQ(frames_[0].at(7).get_cpu_stats().count, 1) << c.what;
        EXPECT_EQ(frames_[0].at(7).get_cpu_stats().usage, 0.1) << c.what;
    }
}

TEST_F(recording_load_test, an_id_written_as_a_negative_number_keeps_its_low_32_bits)
{
    ASSERT_TRUE(load(header_of("1").c_str(), (columns + line("0", "-1294967296")).c_str()));
    // -1294967296 + 4294967296 = 3000000000, the same 32 bits read as unsigned.
    EXPECT_EQ(frames_.at(0).count(3000000000u), 1u);
}

TEST_F(recording_load_test, the_notes_tell_the_user_why_a_pair_was_refused_or_what_it_lacks)
{
    struct case_ {
        const char* what;
        std::string header;
        std::string data;
        std::string failure;
        // Filled for pairs that load but lack something; the cases that are refused expect none.
        std::vector<std::string> omissions;
    };
    // "frame_count=1" fails at column 2, as the f could begin the JSON word false but the r cannot
    // continue it. The wording of omissions follows the number: "1 data line ... was", "2 data
    // lines ... were".
    const case_ cases[] = {
        {"whole", header_of("2"), columns + line("0") + line("1"), "", {}},
        {"no frame", header_of("0"), columns, "it holds no frame (\"frame_count\" 0).", {}},
        {"text count", header_of(R"("1")"), columns,
         "its header file is damaged: its field \"frame_count\" must be a whole number (it is \"1\").",
         {}},
        {"not JSON", "frame_count=1", columns,
         "its header file is not a recording header: no JSON at line 1, column 2.",
         {}},
        {"no column names", header_of("1"), line("0"), "its data file does not start with its column names.", {}},
        {"first line damaged", header_of("2"), columns + "0,7\n",
         "its data file holds no readable frame before line 2, where it is damaged.",
         {}},
        {"first line cut", header_of("2"), columns + "0,7,1",
         "its data file holds no readable frame before line 2, where it is damaged (cut short).",
         {}},
        {"cut", header_of("50"), columns + line("0") + line("1") + "2,7,1", "",
         {"Reading stopped at line 4 of its data file, which is damaged there (cut short)."}},
        {"frames past the count", header_of("2"), columns + line("0") + line("5") + line("1"), "",
         {"1 data line for a frame beyond the 2 its header counts was left out."}},
        {"frames far past the count", header_of("2"), columns + line("0") + line("5") + line("1") + line("9"), "",
         {"2 data lines for frames beyond the 2 its header counts were left out."}},
        {"a count beyond the lines", header_of("1000000000000"), columns + line("0"), "",
         {"The frames beyond those hold no data line: its header counts far more than its lines account for."}},
    };
    for (const auto& c : cases) {
        write_text_file(path("rec.kvr"), c.header);
        write_text_file(path("rec.kvrd"), c.data);
        recording_load_notes notes;
        // The result and the notes must agree: the failure text is empty exactly when the pair
        // loads.
        EXPECT_EQ(profiler_recorder::load_record(path("rec.kvr"), header_, frames_, notes), c.failure.empty())
            << c.what;
        EXPECT_EQ(notes.failure, c.failure) << c.what;
        EXPECT_EQ(notes.omissions, c.omissions) << c.what;
    }

    // How much was read, beside what the header counts.
    write_text_file(path("rec.kvrd"), columns + line("0") + line("1") + "2,7,1");
    write_text_file(path("rec.kvr"), header_of("50"));
    recording_load_notes notes;
    // The path of the data file is given here instead of the header's; the loader finds the pair
    // from either one.
    ASSERT_TRUE(profiler_recorder::load_record(path("rec.kvrd"), header_, frames_, notes));
    // Stays at what the header file claims, while frames and lines tell what was read; neither the
    // column names nor the cut line count as lines.
    EXPECT_EQ(notes.header_frames, 50u);
    EXPECT_EQ(notes.frames, 2);
    EXPECT_EQ(notes.lines, 2);
    EXPECT_EQ(frames_.size(), 2u);

    // A file that cannot be read is named.
    std::filesystem::remove(path("rec.kvrd"));
    // The same notes object is passed again on purpose: the omission left by the previous load
    // must be gone afterwards.
    EXPECT_FALSE(profiler_recorder::load_record(path("rec.kvr"), header_, frames_, notes));
    EXPECT_EQ(notes.failure, "its data file " + path("rec.kvrd") + " cannot be read: it does not exist.");
    EXPECT_TRUE(notes.omissions.empty());
}

}  // namespace
}  // namespace kelo::monitoring
