/*
 * Exercises log_file on real folders: naming a file by its start date, appending to it, knowing
 * its size, reporting failures and finding expired files. Nothing can be appended sensibly before
 * begin(), which settles the path and the cutoff date. The two streams given to the constructor
 * stand in for standard output and standard error, so the tests can read what would be printed.
 * Each test that touches the disk works in its own temp_folder.
 */
#include "kelo/log_file.h"

#include "kelo/tests/support/file_time.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using std::chrono_literals::operator""h;
using kelo::test::temp_folder;

// The hour is the fifth argument, not the fourth: these values give 06h11m34s, from 6, 11 and 34.
// The fourth does not appear in the stamp, and neither do the milliseconds at the end.
const kelo::date_time start_date(2026, 12, 12, 6, 6, 11, 34, 0);

TEST(log_file, the_date_stamp_pads_every_field_but_the_year)
{
    EXPECT_EQ(kelo::log_file::make_date_stamp(start_date), "_2026-12-12_06h11m34s");
    // Single digits are padded to two, so 3, 4 and 5 become 03h04m05s. Fixed widths also make
    // names with four-digit years sort by date.
    EXPECT_EQ(kelo::log_file::make_date_stamp(kelo::date_time(2027, 1, 2, 6, 3, 4, 5, 999)), "_2027-01-02_03h04m05s");
}

TEST(log_file, only_names_this_log_writes_count_as_its_own)
{
    std::ostringstream out, err;
    const kelo::log_file file("log.txt", out, err);
    struct case_ {
        const char* name;
        bool own;
    };
    // The year may have more than four digits but must not be missing, the other fields need
    // exactly their two digits, and the ending is compared with its case. The check matters for
    // expiry: a name accepted by mistake would put somebody else's file among the expired ones.
    const case_ cases[] = {
        {"log_2026-12-12_06h11m34s.txt", true},
        {"log_12026-01-01_00h00m00s.txt", true},
        {"log_2026-12-12_06h11m34s.txt.bak", false},
        {"log_2026-1-12_06h11m34s.txt", false},
        {"log_2026-12-12_06h11m34.txt", false},
        {"log_2026-12-12_06h11m34s.TXT", false},
        {"log_-12-12_06h11m34s.txt", false},
        {"log.txt", false},
        {"__tmp_log.txt", false},
        {"logs_2026-12-12_06h11m34s.txt", false},
        {"other_2026-12-12_06h11m34s.txt", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.is_own_file_name(c.name), c.own) << c.name;
}

TEST(log_file, a_begun_file_is_announced_named_by_its_date_and_dated_for_expiry)
{
    temp_folder folder;
    std::ostringstream out, err;
    kelo::log_file file("log.txt", out, err);
    // The folder has a trailing slash here and none in the tests below. Both forms must lead to
    // the same path, without a doubled slash.
    ASSERT_TRUE(file.begin(folder.path() + "/", start_date, 30));

    const std::string path = folder / "log_2026-12-12_06h11m34s.txt";
    EXPECT_EQ(file.get_path(), path);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(out.str(), "Initializing Log File : " + path + "\n");
    // Thirty days before 12 December is 12 November, since November has 30 days. The time of day
    // is kept.
    EXPECT_EQ(file.get_cutoff().get_date_string(), "2026/11/12");
    EXPECT_EQ(file.get_cutoff().get_time_string(), "06:11:34");
}

TEST(log_file, a_file_begun_again_in_the_same_second_keeps_what_it_held)
{
    temp_folder folder;
    std::ostringstream out, err;
    kelo::log_file first("log.txt", out, err);
    // The stamp is only as fine as a second, so two logs begun within one second share a name.
    // begin() must then open the existing file for appending, because truncating it would lose the
    // earlier lines.
    ASSERT_TRUE(first.begin(folder.path(), start_date, 30));
    ASSERT_TRUE(first.append("from the run before\n"));

    kelo::log_file second("log.txt", out, err);
    ASSERT_TRUE(second.begin(folder.path(), start_date, 30));
    ASSERT_TRUE(second.append("from this run\n"));
    EXPECT_EQ(kelo::test::read_text_file(second.get_path()), "from the run before\nfrom this run\n");
}

TEST(log_file, its_size_is_known_from_what_it_held_and_what_was_appended_and_measured_on_demand)
{
    temp_folder folder;
    const std::string path = folder / "log_2026-12-12_06h11m34s.txt";
    kelo::test::write_text_file(path, "held\n");
    std::ostringstream out, err;
    kelo::log_file file("log.txt", out, err);
    ASSERT_TRUE(file.begin(folder.path(), start_date, 30));
    // The 5 bytes of "held\n" were there before begin(). The 9 bytes of "appended\n" bring the
    // size to 14.
    EXPECT_EQ(file.get_size(), 5u);
    ASSERT_TRUE(file.append("appended\n"));
    EXPECT_EQ(file.get_size(), 14u);

    // Another writer's lines count once measured.
    std::ofstream(path, std::ios::app) << "other\n";
    // The stream that wrote "other\n" was a temporary and closed at the end of its statement, so
    // its 6 bytes are in the file by now. get_size() still gives the remembered 14, while
    // measure_size() looks at the file, finds 20 and stores that for later calls.
    EXPECT_EQ(file.get_size(), 14u);
    EXPECT_EQ(file.measure_size(), 20u);
    EXPECT_EQ(file.get_size(), 20u);
    EXPECT_EQ(file.make_file_path(folder.path(), start_date), path);
}

TEST(log_file, a_missing_folder_is_told_on_standard_output_and_writes_on_standard_error_once)
{
    temp_folder folder;
    const std::string missing = folder / "missing";
    std::ostringstream out, err;
    kelo::log_file file("log.txt", out, err);
    // begin() does not create the folder. Its failure goes to out, while the failures of later
    // appends go to err.
    EXPECT_FALSE(file.begin(missing, start_date, 30));
    const std::string path = missing + "/log_2026-12-12_06h11m34s.txt";
    EXPECT_EQ(out.str(), "Initializing Log File : " + path + "\nError: \nunable to open log file : " + path + "\n");

    EXPECT_FALSE(file.append("one\n"));
    EXPECT_FALSE(file.append("two\n"));
    // rfind with position 0 is a test for a prefix. The comparison stops at "(err=" because the
    // rest depends on the system.
    EXPECT_EQ(err.str().rfind("Error: \nunable to open log file : " + path + " (err=", 0), 0u) << err.str();
    // One report is two lines, "Error: " and the line with the path, so two failed appends must
    // still leave just two lines.
    EXPECT_EQ(kelo::test::split_lines(err.str()).size(), 2u) << "reported once";

    // Once the folder is there the file is written, and the next failure is told again.
    std::filesystem::create_directory(missing);
    // append() creates the file by itself once the folder exists, with no second begin(). The
    // success also ends the silence: the next failure adds two more lines, which makes four.
    EXPECT_TRUE(file.append("three\n"));
    EXPECT_EQ(kelo::test::read_text_file(path), "three\n");
    std::filesystem::remove_all(missing);
    EXPECT_FALSE(file.append("four\n"));
    EXPECT_EQ(kelo::test::split_lines(err.str()).size(), 4u);
}

TEST(log_file, a_write_the_device_refuses_is_reported_on_standard_error_once)
{
    // /dev/full is a Linux device that can be opened normally but refuses writes with error 28,
    // "no space left on device". With a link to it at the log's path, begin() succeeds and only
    // the writing fails.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    temp_folder folder;
    const std::string path = folder / "log_2026-12-12_06h11m34s.txt";
    std::filesystem::create_symlink("/dev/full", path);
    std::ostringstream out, err;
    kelo::log_file file("log.txt", out, err);
    ASSERT_TRUE(file.begin(folder.path(), start_date, 30));

    EXPECT_FALSE(file.append("lost\n"));
    // A short line can sit in a stream's buffer and fail only when flushed, whereas 100001 bytes
    // are likely to reach the device during the write. append() must notice both.
    EXPECT_FALSE(file.append(std::string(100000, 'x') + "\n"));
    EXPECT_EQ(err.str().rfind("Error: \nunable to write log file : " + path + " (err=28 ", 0), 0u) << err.str();
    EXPECT_EQ(kelo::test::split_lines(err.str()).size(), 2u) << "reported once";
}

TEST(log_file, expiry_finds_only_its_own_files_older_than_the_retention)
{
    temp_folder folder;
    std::ostringstream out, err;
    kelo::log_file file("log.txt", out, err);
    // The file begins now, so the ages below are ages before its start.
    ASSERT_TRUE(file.begin(folder.path(), kelo::date_time::now(), 30));

    // The ages are counted back from this moment, and with a retention of 30 days the cases of 31
    // and 29 days fall on either side of the cutoff with a day to spare.
    const auto now = std::chrono::system_clock::now();
    struct case_ {
        const char* name;
        std::chrono::hours age;
        bool folder;
        bool expired;
    };
    // The write time decides, not the date in the name: the second file is named for 2020 but was
    // written 29 days ago and stays. The last case is a folder with a fitting name and age, which
    // must not be listed either.
    const case_ cases[] = {
        {"log_2020-01-01_00h00m00s.txt", 31 * 24h, false, true},
        {"log_2020-01-02_00h00m00s.txt", 29 * 24h, false, false},
        {"notes.txt", 31 * 24h, false, false},
        {"log_old.txt", 31 * 24h, false, false},
        {"other_2020-01-01_00h00m00s.txt", 31 * 24h, false, false},
        {"log_2019-01-01_00h00m00s.txt.gz", 400 * 24h, false, false},
        {"log_2019-06-01_00h00m00s.txt", 400 * 24h, true, false},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        if (c.folder)
            std::filesystem::create_directory(path);
        else
            std::ofstream(path) << "x\n";
        // The time is set after the content has been written and the stream closed, because
        // writing would renew it.
        ASSERT_TRUE(kelo::test::set_file_write_time(path, now - c.age)) << c.name;
    }
    // The current file never goes, whatever its time says.
    ASSERT_TRUE(kelo::test::set_file_write_time(file.get_path(), now - 400 * 24h));

    std::vector<std::string> expected;
    for (const auto& c : cases)
        if (c.expired)
            expected.push_back(folder / c.name);
    // The order of the result is not part of the test, so it is sorted. expected stays in table
    // order, so a second expired case must be placed to keep the paths sorted.
    auto expired = file.find_expired();
    std::sort(expired.begin(), expired.end());
    EXPECT_EQ(expired, expected);
}

}  // namespace
