#include "kelo/monitoring/profiler_recorder.h"

#include "kelo/monitoring/tests/support/records_folder.h"
#include "kelo/tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kelo::monitoring;
using kelo::test::write_text_file;

const std::string columns = profiler_recorder::column_line;
const std::string one_thread = R"("root_profiler":{"c":[{"c":null,"n":"1"}],"n":""})";

std::string header_of(const std::string& frame_count)
{
    return R"({"frame_count":)" + frame_count + "," + one_thread + "}";
}

std::string line(const std::string& frame, const std::string& id = "7", const std::string& count = "1")
{
    return frame + "," + id + "," + count + ",1,1,1,1,0.1,0,1.79769e+308,0,0,0\n";
}

class recording_load_test : public kelo::monitoring::test::records_folder_test {
protected:
    // Writes the pair (a null text leaves that file out) and loads it.
    bool load(const char* header_text, const char* data_text)
    {
        if (header_text)
            write_text_file(path("rec.kvr"), header_text);
        if (data_text)
            write_text_file(path("rec.kvrd"), data_text);
        frames_.clear();
        header_ = recording_header();
        return profiler_recorder::load_record(path("rec.kvr"), header_, frames_);
    }

    recording_header header_;
    std::vector<recording_frame> frames_;
};

TEST_F(recording_load_test, damaged_truncated_and_mismatched_pairs_are_refused_with_the_reason)
{
    const std::string deep = [] {
        std::string tree = R"({"n":"leaf"})";
        for (int level = 0; level < 200; ++level)
            tree = R"({"c":[)" + tree + R"(],"n":"x"})";
        return R"({"frame_count":1,"root_profiler":)" + tree + "}";
    }();
    struct case_ {
        const char* what;
        std::string header;
        std::string data;
        const char* reason;
    };
    const case_ cases[] = {
        {"cut header", R"({"frame_count":2,"root_pro)", columns, "Exception raised during deserialization"},
        {"not JSON", "frame_count=1", columns, "Exception raised during deserialization"},
        {"no tree", R"({"frame_count":1})", columns, "Exception raised during deserialization"},
        {"no count", "{" + one_thread + "}", columns, "Exception raised during deserialization"},
        {"text count", header_of(R"("1")"), columns, "\"frame_count\" is \"1\""},
        {"fractional count", header_of("1.5"), columns, "\"frame_count\" is 1.5"},
        {"no frame", header_of("0"), columns, "holds no frame"},
        {"negative count", header_of("-4"), columns, "holds no frame"},
        {"count beyond the data", header_of("9000000000000000000"), columns + line("0"),
         "does not match its data file"},
        {"tree too deep", deep, columns, "deeper than 128 levels"},
        {"no column names", header_of("1"), line("0"), "does not start with its column names"},
        {"empty data file", header_of("1"), "", "does not start with its column names"},
        {"missing field", header_of("1"), columns + "0,7,1,1,1,1,1,0.1,0,0,0,0\n", "is damaged at line 2."},
        {"letters in a number", header_of("1"), columns + line("0") + line("0", "x7"), "is damaged at line 3."},
        {"trailing field", header_of("1"), columns + "0,7,1,1,1,1,1,0.1,0,0,0,0,0,9\n", "is damaged at line 2."},
        {"count beyond 32 bits", header_of("1"), columns + line("0", "7", "3000000000"), "is damaged at line 2."},
        {"cut last line", header_of("1"), columns + line("0") + "0,8,1,1,1,1,1,0.1,0,0,0,0,0",
         "is damaged at line 3 (cut short)."},
        {"frame past the count", header_of("2"), columns + line("0") + line("5"),
         "line 3 is for frame 5, the header counts 2 frames."},
        {"negative frame", header_of("2"), columns + line("-1"), "line 2 is for frame -1"},
    };
    for (const auto& c : cases) {
        kelo::test::log_capture log;
        EXPECT_FALSE(load(c.header.c_str(), c.data.c_str())) << c.what;
        EXPECT_EQ(log.count_containing(c.reason), 1) << c.what;
    }
}

TEST_F(recording_load_test, a_missing_file_of_the_pair_is_named)
{
    kelo::test::log_capture log;
    EXPECT_FALSE(load(nullptr, columns.c_str()));
    EXPECT_EQ(log.count_containing("Cannot open the recording header file " + path("rec.kvr")), 1);
    std::filesystem::remove(path("rec.kvrd"));
    EXPECT_FALSE(load(header_of("1").c_str(), nullptr));
    EXPECT_EQ(log.count_containing("Cannot open the recording data file " + path("rec.kvrd")), 1);
}

TEST_F(recording_load_test, a_header_file_larger_than_any_recording_is_not_read)
{
    write_text_file(path("rec.kvrd"), columns);
    write_text_file(path("rec.kvr"), header_of("1"));
    std::filesystem::resize_file(path("rec.kvr"), profiler_recorder::max_header_file_size + 1);
    kelo::test::log_capture log;
    EXPECT_FALSE(load(nullptr, nullptr));
    EXPECT_EQ(log.count_containing("more than any recording needs"), 1);
}

TEST_F(recording_load_test, frames_without_lines_are_kept_within_what_the_data_file_accounts_for)
{
    // Nothing shown for a while: frames 1 and 2 hold no line.
    ASSERT_TRUE(load(header_of("3").c_str(), (columns + line("0")).c_str()));
    ASSERT_EQ(frames_.size(), 3u);
    EXPECT_EQ(frames_[0].size(), 1u);
    EXPECT_TRUE(frames_[1].empty() && frames_[2].empty());

    const std::int64_t most = static_cast<std::int64_t>(columns.size() / profiler_recorder::min_line_length) +
                              profiler_recorder::max_frames_without_lines;
    EXPECT_TRUE(load(header_of(std::to_string(most)).c_str(), columns.c_str()));
    EXPECT_FALSE(load(header_of(std::to_string(most + 1)).c_str(), columns.c_str()));
}

TEST_F(recording_load_test, forms_other_writers_produce_are_read)
{
    struct case_ {
        const char* what;
        std::string header;
        std::string data;
    };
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
    EXPECT_EQ(frames_.at(0).count(3000000000u), 1u);
}

}  // namespace
