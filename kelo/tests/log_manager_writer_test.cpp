/*
 * Exercises the writing side of log_manager: pending messages go through write_cycle into a dated
 * file and onto a standard output stream, a full file is followed by a new one, old files are
 * deleted, and stop flushes what was accepted. The fixture points the log directory at a temporary
 * folder and gives the manager a clock the test sets and streams the test reads, so names, sizes
 * and scan times can be compared exactly. Many tests call begin_log_file and then write_cycle on
 * their own thread and can check the result at once. Those that call start_writing have a second
 * thread at work, so they poll or stop it before they read.
 */
#include "kelo/log_manager.h"

#include "kelo/tests/support/file_time.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/test_log_clock.h"
#include "kelo/tests/support/text_file.h"
#include "kelo/tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <streambuf>
#include <thread>
#include <vector>

namespace {

using std::chrono_literals::operator""h;
using kelo::log_level;
using kelo::log_manager;
using kelo::test::read_lines;
using kelo::test::test_log_clock;

// The start date yields the file name log_2026-12-12_06h11m34s.txt. Test messages are stamped one
// second later, so a line's time tells whether the manager (06:11:34) or the test (06:11:35) made
// it.
const kelo::date_time writer_start_date(2026, 12, 12, 6, 6, 11, 34, 0);
const kelo::date_time message_date(2026, 12, 12, 6, 6, 11, 35, 120);

// Standard output as the writer sees it: it keeps what was written and the
// size of every write, and may make each write cost time on the test clock.
class recording_output : public std::streambuf {
public:
    // Without a callback the buffer only records. With one, each write reports its byte count,
    // which lets a test charge the write to its clock.
    explicit recording_output(std::function<void(std::size_t)> on_write = {}) : on_write_(std::move(on_write)) {}

    std::string text() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    // Hands out a copy taken under the lock, so a caller can walk the sizes while another thread
    // goes on writing.
    std::vector<std::size_t> write_sizes() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sizes_;
    }

protected:
    // The buffer never sets up a put area, so a string written to the stream comes straight here
    // and one call becomes one entry in the sizes. Returning the full count reports success and
    // keeps the stream out of its error state.
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        record(std::string(data, static_cast<std::size_t>(count)));
        return count;
    }
    // Characters put one at a time land here, since there is no buffer to hold them, and each
    // counts as a write of size 1. An eof argument carries no character: nothing is recorded, and
    // not_eof turns it into a value that still means success.
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            record(std::string(1, traits_type::to_char_type(c)));
        return traits_type::not_eof(c);
    }

private:
    void record(const std::string& text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            text_ += text;
            sizes_.push_back(text.size());
        }
        // Called after the lock is released, so a callback may itself call text() or write_sizes()
        // without locking the mutex twice.
        if (on_write_)
            on_write_(text.size());
    }

    std::function<void(std::size_t)> on_write_;
    // Guards the text and the sizes, which the writer thread fills while the test thread polls
    // them. It is mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::string text_;
    std::vector<std::size_t> sizes_;
};

// A log manager of the test's own, writing into a fresh folder at a clock
// the test moves.
class log_writer : public testing::Test {
protected:
    void SetUp() override
    {
        // The log directory belongs to the class and not to one manager, so it outlives the test.
        // The old value is kept here for TearDown to put back, and the new one must be set before
        // a manager begins its file.
        previous_folder_ = log_manager::get_log_directory();
        log_manager::set_log_directory(folder_.path() + "/");
    }
    void TearDown() override { log_manager::set_log_directory(previous_folder_); }

    // The manager is built on the fixture's clock and streams. Each test holds it in a local
    // variable, so it is destroyed before those members are.
    std::unique_ptr<log_manager> make_manager(std::uint32_t period_ms = 1000)
    {
        return std::make_unique<log_manager>("log.txt", period_ms, clock_.get(), out_, err_);
    }

    // The name follows from writer_start_date, so it holds only while the clock still shows that
    // date when the file is begun.
    std::string first_file() const { return folder_ / "log_2026-12-12_06h11m34s.txt"; }

    static void log(log_manager& manager, log_level level, const std::string& text, const std::string& module = "")
    {
        manager.log(text, level, module, message_date, "ws-07");
    }

    kelo::test::temp_folder folder_;
    test_log_clock clock_{writer_start_date};
    std::ostringstream out_;
    std::ostringstream err_;
    std::string previous_folder_;
};

// Message "one" is logged before the file is begun and must still come after the opening line. The
// expected lines also fix the format: module "gl.context" is shown as global.gl.context, an empty
// module as global, and a line break inside a message starts a line without a prefix.
TEST_F(log_writer, a_cycle_writes_the_pending_lines_in_order_to_the_file_and_standard_output_after_the_first_line)
{
    auto manager = make_manager();
    log(*manager, log_level::info, "one", "gl.context");
    ASSERT_TRUE(manager->begin_log_file());
    EXPECT_EQ(manager->get_log_file_path(), first_file());
    log(*manager, log_level::warning, "two");
    log(*manager, log_level::error, "three\nand more");
    manager->write_cycle();

    const std::string host = manager->get_server_name();
    const std::vector<std::string> lines = {
        "2026/12/12 - 06:11:34 - " + host + " - [global] - INFO : Beginning of log file.",
        "2026/12/12 - 06:11:35 - ws-07 - [global.gl.context] - INFO : one",
        "2026/12/12 - 06:11:35 - ws-07 - [global] - WARNING : two",
        "2026/12/12 - 06:11:35 - ws-07 - [global] - ERROR : three",
        "and more",
    };
    EXPECT_EQ(read_lines(first_file()), lines);
    // Standard output carries one line more than the file, the notice naming the new file, and
    // after it the very same lines.
    std::vector<std::string> printed = {"Initializing Log File : " + first_file()};
    printed.insert(printed.end(), lines.begin(), lines.end());
    EXPECT_EQ(kelo::test::split_lines(out_.str()), printed);
    EXPECT_TRUE(err_.str().empty()) << err_.str();
}

TEST_F(log_writer, a_cycle_without_messages_writes_nothing)
{
    auto manager = make_manager();
    ASSERT_TRUE(manager->begin_log_file());
    // This cycle uses up the opening line. Only then is nothing pending, so the text and size
    // taken next are a fair base for the idle cycle.
    manager->write_cycle();
    const std::string printed = out_.str();
    const auto size = std::filesystem::file_size(first_file());
    manager->write_cycle();
    EXPECT_EQ(out_.str(), printed);
    EXPECT_EQ(std::filesystem::file_size(first_file()), size);
}

TEST_F(log_writer, a_file_past_the_size_limit_is_followed_by_a_new_one_at_the_next_size_check)
{
    auto manager = make_manager();
    ASSERT_TRUE(manager->begin_log_file());
    manager->write_cycle();
    // Grown past the limit without writing 50 MiB: the file is sparse.
    std::filesystem::resize_file(first_file(), log_manager::max_file_size + 1);
    // The second file is named after this later time, 06h16m35s, so it cannot collide with the
    // first one.
    clock_.set_date(kelo::date_time(2026, 12, 12, 6, 6, 16, 35, 0));

    // The size is looked at only once the interval has passed since the last look.
    clock_.set_ms(log_manager::size_check_interval_ms);
    log(*manager, log_level::info, "before the check");
    manager->write_cycle();
    EXPECT_EQ(manager->get_log_file_path(), first_file());

    clock_.set_ms(log_manager::size_check_interval_ms + 1);
    log(*manager, log_level::info, "last of the old file");
    // The cycle writes its batch before it looks at the size, so this line still ends up in the
    // old file although the path has changed once the cycle returns.
    manager->write_cycle();
    const std::string second_file = folder_ / "log_2026-12-12_06h16m35s.txt";
    EXPECT_EQ(manager->get_log_file_path(), second_file);

    log(*manager, log_level::info, "first of the new file");
    manager->write_cycle();
    const auto old_size = std::filesystem::file_size(first_file());
    log(*manager, log_level::info, "later");
    manager->write_cycle();

    EXPECT_EQ(std::filesystem::file_size(first_file()), old_size) << "the old file is never written again";
    std::ifstream old_file(first_file(), std::ios::binary);
    // The sizeof counts the 20 characters and the terminating null, 21 in all, which equals the
    // text plus its newline. Seeking that far back from the end avoids reading the whole grown
    // file.
    old_file.seekg(-static_cast<std::streamoff>(sizeof("last of the old file")), std::ios::end);
    std::string tail;
    std::getline(old_file, tail);
    EXPECT_EQ(tail, "last of the old file");

    const auto lines = read_lines(second_file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Beginning of log file."), std::string::npos);
    EXPECT_NE(lines[1].find("first of the new file"), std::string::npos);
    EXPECT_NE(lines[2].find("later"), std::string::npos);
}

TEST_F(log_writer, a_file_grown_past_the_limit_is_left_at_the_next_write_of_a_later_second)
{
    // A file of the same name, nearly full, is there before the start.
    std::ofstream(first_file()).put('x');
    // With 1000 bytes left the opening line still fits, while the message of 2000 characters
    // further down overshoots the limit by itself.
    std::filesystem::resize_file(first_file(), log_manager::max_file_size - 1000);
    auto manager = make_manager();
    ASSERT_TRUE(manager->begin_log_file());
    manager->write_cycle();
    EXPECT_EQ(manager->get_log_file_path(), first_file()) << "not full yet";

    // Full, long before any periodic size check is due; but a file begun
    // now would have the same name, so the current one is kept for now.
    log(*manager, log_level::info, std::string(2000, 'a'));
    manager->write_cycle();
    log(*manager, log_level::info, "same second");
    manager->write_cycle();
    EXPECT_EQ(manager->get_log_file_path(), first_file());
    EXPECT_EQ(kelo::test::split_lines(out_.str()).front(), "Initializing Log File : " + first_file());
    // The search starts at position 1 to step over the notice at position 0, so a hit would mean
    // that a file was begun a second time.
    EXPECT_EQ(out_.str().find("Initializing Log File", 1), std::string::npos) << "never begun again";

    clock_.set_date(kelo::date_time(2026, 12, 12, 6, 6, 11, 35, 0));
    // Taken before the next message is logged, so an unchanged size afterwards shows that the
    // whole message went to the new file.
    const auto full_size = std::filesystem::file_size(first_file());
    log(*manager, log_level::info, "a second later");
    manager->write_cycle();
    const std::string second_file = folder_ / "log_2026-12-12_06h11m35s.txt";
    EXPECT_EQ(manager->get_log_file_path(), second_file);
    EXPECT_EQ(std::filesystem::file_size(first_file()), full_size);
    // A second cycle lets the opening line of the new file get written too. The file was changed
    // ahead of the batch, so the batch's line comes first and the opening line after it, the
    // reverse of the order at a start.
    manager->write_cycle();
    const auto lines = read_lines(second_file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(" : a second later"));
    EXPECT_TRUE(lines[1].ends_with(" : Beginning of log file."));
}

TEST_F(log_writer, a_big_batch_is_written_in_bounded_pieces_and_the_file_is_left_between_them)
{
    recording_output output;
    std::ostream out(&output);
    auto manager = std::make_unique<log_manager>("log.txt", 1000, clock_.get(), out, err_);
    std::ofstream(first_file()).put('x');
    std::filesystem::resize_file(first_file(), log_manager::max_file_size - 1000);
    ASSERT_TRUE(manager->begin_log_file());
    manager->write_cycle();
    // Moving on by a second gives the next file a name of its own, without which the full file
    // would be kept.
    clock_.set_date(kelo::date_time(2026, 12, 12, 6, 6, 11, 35, 0));

    const std::string text(200, 't');
    // A line is 50 bytes of prefix, up to 4 digits, 200 of text and a newline, so 255 at most. The
    // 3000 messages make about 760 KB, all pending for a single cycle.
    constexpr int message_count = 3000;
    for (int i = 0; i < message_count; ++i)
        log(*manager, log_level::info, std::to_string(i) + text);
    manager->write_cycle();

    // The last message has the most digits, so its line is as long as any other message's. A piece
    // holds whole lines and may pass write_piece_bytes by less than one of them, hence the strict
    // comparison.
    const std::size_t line_size = kelo::test::split_lines(output.text()).back().size() + 1;
    for (const std::size_t size : output.write_sizes())
        EXPECT_LT(size, log_manager::write_piece_bytes + line_size);
    // The first piece filled the old file: the rest went to the new one.
    EXPECT_LE(std::filesystem::file_size(first_file()), log_manager::max_file_size + log_manager::write_piece_bytes);
    const auto lines = read_lines(folder_ / "log_2026-12-12_06h11m35s.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with(" : " + std::to_string(message_count - 1) + text));
}

TEST_F(log_writer, a_stop_behind_a_slow_standard_output_writes_the_file_whole_and_echoes_only_briefly)
{
    // 100 bytes per millisecond of the test clock.
    recording_output output([this](std::size_t bytes) { clock_.advance_ms(bytes / 100); });
    std::ostream out(&output);
    // The period is long: after its first cycle the writer waits for the stop.
    auto manager = std::make_unique<log_manager>("log.txt", 3600000, clock_.get(), out, err_);
    ASSERT_TRUE(manager->start_writing());
    // The opening line must be out before the messages are logged. They then wait for the stop,
    // since the next period is an hour away.
    ASSERT_TRUE(kelo::test::wait_until([&] { return output.text().find("Beginning of log file.") != std::string::npos; }));

    constexpr int message_count = 5000;
    const std::string text(100, 'b');
    for (int i = 0; i < message_count; ++i)
        log(*manager, log_level::info, text + std::to_string(i));
    const std::uint64_t stop_begins = clock_.get().system_time_ms();
    manager->stop();
    const std::uint64_t spent = clock_.get().system_time_ms() - stop_begins;

    // Echoing all would have cost the clock over 8 s.
    EXPECT_LE(spent, log_manager::stop_echo_ms + 2 * log_manager::write_piece_bytes / 100);
    const auto lines = read_lines(first_file());
    ASSERT_EQ(lines.size(), message_count + 1u);
    EXPECT_TRUE(lines.back().ends_with(text + std::to_string(message_count - 1)));
    const auto printed = kelo::test::split_lines(output.text());
    ASSERT_FALSE(printed.empty());
    int not_echoed = 0;
    // The count of lines left out is read from the last printed line, so the check below works
    // wherever the echo broke off.
    ASSERT_EQ(std::sscanf(printed.back().c_str(), "%d log lines written after the stop went to the log file only.",
                          &not_echoed),
              1)
        << printed.back();
    // The notices, the first line and the lines that were echoed.
    EXPECT_EQ(printed.size() - 3 + static_cast<std::size_t>(not_echoed), static_cast<std::size_t>(message_count));
}

TEST_F(log_writer, old_log_files_go_at_the_expiry_scan_and_only_once_per_scan_interval)
{
    // The files below get write times relative to the real present, so the test clock has to show
    // today as well. The manager's own file therefore has another name than first_file().
    clock_.set_date(kelo::date_time::now());
    auto manager = make_manager();
    ASSERT_TRUE(manager->begin_log_file());
    const auto now = std::chrono::system_clock::now();
    const auto make_file = [&](const std::string& name, std::chrono::hours age) {
        // The stream is a temporary and is closed at the end of this statement. The write time is
        // set only afterwards, so closing the file cannot overwrite it.
        std::ofstream(folder_ / name) << "x\n";
        EXPECT_TRUE(kelo::test::set_file_write_time(folder_ / name, now - age));
        return folder_ / name;
    };
    // The three files differ in one respect at a time. Both log names carry dates from 2020, so it
    // is the write time, 31 days against 29, that decides, and the text file is as old as the
    // first log but lacks a log's name.
    const std::string old_log = make_file("log_2020-01-01_00h00m00s.txt", 31 * 24h);
    const std::string young_log = make_file("log_2020-01-03_00h00m00s.txt", 29 * 24h);
    const std::string old_other = make_file("readme.txt", 31 * 24h);

    // The scan clock starts at 0: nothing is scanned before the first interval.
    clock_.set_ms(log_manager::expiry_scan_interval_ms - 1);
    manager->write_cycle();
    EXPECT_TRUE(std::filesystem::exists(old_log));

    // Reaching the interval exactly is enough for a scan, unlike the size check, which wants it
    // exceeded.
    clock_.set_ms(log_manager::expiry_scan_interval_ms);
    manager->write_cycle();
    EXPECT_FALSE(std::filesystem::exists(old_log));
    EXPECT_TRUE(std::filesystem::exists(young_log));
    EXPECT_TRUE(std::filesystem::exists(old_other));
    EXPECT_TRUE(std::filesystem::exists(manager->get_log_file_path()));

    const std::string later_log = make_file("log_2020-01-02_00h00m00s.txt", 40 * 24h);
    // The next scan counts from the one before, so a file that is already 40 days old stays until
    // a full second interval has passed.
    clock_.set_ms(2 * log_manager::expiry_scan_interval_ms - 1);
    manager->write_cycle();
    EXPECT_TRUE(std::filesystem::exists(later_log));
    clock_.set_ms(2 * log_manager::expiry_scan_interval_ms);
    manager->write_cycle();
    EXPECT_FALSE(std::filesystem::exists(later_log));
}

TEST_F(log_writer, without_a_log_folder_the_error_is_told_and_logging_goes_on)
{
    // The folder is never created, so opening the file has to fail. TearDown puts the former
    // directory back in this case too.
    log_manager::set_log_directory(folder_ / "missing/");
    auto manager = make_manager();
    EXPECT_FALSE(manager->begin_log_file());
    EXPECT_NE(out_.str().find("Error: \nunable to open log file : "), std::string::npos);
    log(*manager, log_level::info, "still shown");
    manager->write_cycle();
    manager->write_cycle();
    EXPECT_NE(out_.str().find("ws-07 - [global] - INFO : still shown\n"), std::string::npos);
    // Position 0 means that the error stream starts with this report, with nothing printed ahead
    // of it.
    EXPECT_EQ(err_.str().find("Error: \nunable to open log file : "), 0u);
}

TEST_F(log_writer, the_writer_thread_writes_each_period_on_its_own)
{
    // With a period of 5 ms the thread soon comes round to the message, and no call in this test
    // runs a cycle by hand.
    auto manager = make_manager(5);
    ASSERT_TRUE(manager->start_writing());
    EXPECT_FALSE(manager->start_writing()) << "one writer";
    log(*manager, log_level::info, "written by the thread");
    EXPECT_TRUE(kelo::test::wait_until([&] {
        const auto lines = read_lines(first_file());
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.ends_with("written by the thread"); });
    }));
    manager->stop();
}

TEST_F(log_writer, stop_writes_every_accepted_message_and_drops_the_rest)
{
    // Four threads race with stop, which may fall between any two messages. A lost message would
    // show up as a gap in the numbers of its thread, while the threads' lines may be mixed in the
    // file in any order.
    auto manager = make_manager();
    // Uncapped, so that only the stop refuses messages.
    const std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    manager->set_pending_limits({unlimited, unlimited});
    ASSERT_TRUE(manager->start_writing());

    // Threads log until stop refuses them; every message accepted before
    // must reach the file, so each thread's numbers there run without a gap.
    constexpr int thread_count = 4;
    // Each thread counts down after its message 0, so stop comes only when every thread has at
    // least one message accepted.
    std::latch started(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t)
        threads.emplace_back([&manager, &started, t] {
            const auto log_number = [&](int i) {
                manager->log("t" + std::to_string(t) + " n" + std::to_string(i), log_level::info, "", message_date,
                             "");
            };
            log_number(0);
            started.count_down();
            // The upper bound ends the loop even if no stop is ever seen.
            for (int i = 1; i < 100000 && !manager->is_stopped(); ++i)
                log_number(i);
        });
    started.wait();
    manager->stop();
    for (auto& t : threads)
        t.join();

    // Logged after the threads are joined, so an empty pending list shows that this message and
    // the late ones of the threads were dropped.
    manager->log("after stop", log_level::error, "", message_date, "");
    EXPECT_TRUE(manager->take_pending().empty());

    std::vector<std::vector<int>> numbers(thread_count);
    for (const auto& line : read_lines(first_file())) {
        // Matches where the message text starts. The opening line has no such text and is skipped.
        const auto at = line.find(" : t");
        if (at == std::string::npos)
            continue;
        int t = 0, i = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + at, " : t%d n%d", &t, &i), 2) << line;
        numbers[static_cast<std::size_t>(t)].push_back(i);
    }
    for (int t = 0; t < thread_count; ++t) {
        const auto& seen = numbers[static_cast<std::size_t>(t)];
        ASSERT_FALSE(seen.empty());
        for (std::size_t k = 0; k < seen.size(); ++k)
            ASSERT_EQ(seen[k], static_cast<int>(k)) << "thread " << t;
    }
    EXPECT_EQ(kelo::test::read_text_file(first_file()).find("after stop"), std::string::npos);
}

TEST_F(log_writer, what_the_caps_refused_just_before_the_stop_is_told_by_the_last_write)
{
    auto manager = make_manager();
    ASSERT_TRUE(manager->begin_log_file());
    // Empties the pending list before the cap is set, so the opening line does not use up one of
    // the two places.
    manager->write_cycle();
    // Two messages may be pending, so the third "last words" is refused. The second limit is far
    // too large to matter here.
    manager->set_pending_limits({2, 1u << 30});
    for (int i = 0; i < 3; ++i)
        log(*manager, log_level::info, "last words");
    manager->stop();
    // No writer thread was started, so stop leaves the lines to this cycle. The file then holds
    // the opening line, two messages and the warning about the one dropped.
    manager->write_cycle();
    const auto lines = read_lines(first_file());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines.back().ends_with("WARNING : 1 log messages were dropped: over the pending limit.")) << lines.back();
}

TEST_F(log_writer, stop_without_a_writer_keeps_what_is_pending_and_may_be_called_twice)
{
    auto manager = make_manager();
    log(*manager, log_level::info, "kept");
    // With no writer to hand the message to, stop keeps it for take_pending. The manager stays
    // stopped for good, so a later start_writing is refused and no file is begun.
    manager->stop();
    manager->stop();
    EXPECT_FALSE(manager->start_writing());
    const auto pending = manager->take_pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].message, "kept");
    EXPECT_TRUE(manager->get_log_file_path().empty());
}

}  // namespace
