/*
 * Checks how crash reports are named and written, and how a process ends after a crash. The naming
 * and writing tests call the report functions directly. The crash tests fork a child that installs
 * the filter and crashes inside a temporary folder, then judge it from the parent by its ending
 * signal and, in the first of them, by the report it left. The last test runs as a death test,
 * where a helper thread ends the process while the faulting thread waits.
 */
#include "kelo/system/crash_report.h"

#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelo::test::read_text_file;
using kelo::test::temp_folder;

// timegm reads the fields as UTC whatever time zone the machine is set to, so the expected names
// hold everywhere. Years count from 1900 and months from 0: March 2025 is stored as 125 and 2.
std::int64_t utc_seconds(int year, int month, int day, int hour, int minute, int second)
{
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<std::int64_t>(::timegm(&fields));
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(crash_report, the_file_name_is_the_utc_time_without_leading_zeros)
{
    struct case_ {
        std::int64_t seconds;
        const char* name;
    };
    const case_ cases[] = {
        {utc_seconds(2025, 3, 5, 14, 7, 9), "qor_report_2025_3_5_14_7_9.dmp"},
        {utc_seconds(2026, 1, 1, 9, 5, 3), "qor_report_2026_1_1_9_5_3.dmp"},
        {utc_seconds(2024, 2, 29, 23, 59, 59), "qor_report_2024_2_29_23_59_59.dmp"},
        {utc_seconds(2000, 12, 31, 0, 0, 0), "qor_report_2000_12_31_0_0_0.dmp"},
        {0, "qor_report_1970_1_1_0_0_0.dmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelo::crash_report_file_name(c.seconds), c.name);
}

TEST(crash_report, a_report_replaces_an_older_one_of_the_same_name)
{
    temp_folder folder;
    const std::string path = folder / "qor_report_2025_3_5_14_7_9.dmp";
    // The old file is made long, with its marker at the very end: a report written over its start
    // without truncating would leave the marker in place. The temporary stream closes at the end
    // of this statement, so the old text is on disk before the report is written.
    std::ofstream(path) << std::string(200000, 'o') << "OLD REPORT";
    ASSERT_EQ(kelo::write_crash_report(path.c_str(), SIGSEGV, reinterpret_cast<void*>(0x10)), 0);
    const std::string report = read_text_file(path);
    // rfind from position 0 can match only at the start, so these must be the first lines of the
    // report. The address 0x10 is padded to 16 digits.
    EXPECT_EQ(report.rfind("Crash report\nsignal: 11 (SIGSEGV)\naddress: 0x0000000000000010\n", 0), 0u) << report;
    EXPECT_EQ(report.find("OLD REPORT"), std::string::npos);
    EXPECT_NE(report.find("\nbacktrace:\n"), std::string::npos);
    EXPECT_NE(report.find("\nmemory map:\n"), std::string::npos);
}

TEST(crash_report, a_folder_that_cannot_be_written_gives_the_error_and_no_file)
{
    temp_folder folder;
    // Nothing creates the folder "absent", so opening the file fails with ENOENT, and the test
    // expects that same errno value back.
    const std::string path = folder / "absent/qor_report_1_1_1_0_0_0.dmp";
    EXPECT_EQ(kelo::write_crash_report(path.c_str(), SIGSEGV, nullptr), ENOENT);
    EXPECT_TRUE(names_in(folder.path()).empty());
}

// signal_number is the signal that ended the child, or its exit status negated when it exited by
// itself: -3 means the setup failed, -4 that the crash returned. before and after bracket the
// crash in whole seconds.
struct crash_outcome {
    int signal_number = 0;
    std::vector<std::string> files;
    std::int64_t before = 0;
    std::int64_t after = 0;
};

// Runs the crash in a child process working in the folder.
crash_outcome crash_in_child(const std::string& folder, const std::function<void()>& crash)
{
    crash_outcome outcome;
    outcome.before = static_cast<std::int64_t>(::time(nullptr));
    const pid_t child = ::fork();
    if (child == 0) {
        // The report goes to the working folder, so the child moves there first. It leaves through
        // _exit, which skips the exit handlers and stream buffers copied from the test program.
        if (::chdir(folder.c_str()) != 0 || !kelo::install_unhandled_exception_filter())
            ::_exit(3);
        // A child that hangs instead of ending is ended by SIGALRM.
        ::alarm(20);
        crash();
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.after = static_cast<std::int64_t>(::time(nullptr));
    outcome.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    outcome.files = names_in(folder);
    return outcome;
}

// The parent can't know the exact second of the crash, so it tries each one in the bracket: from
// 100 to 102 it accepts three names.
bool named_for_the_crash_time(const crash_outcome& outcome, const std::string& name)
{
    for (std::int64_t s = outcome.before; s <= outcome.after; ++s)
        if (kelo::crash_report_file_name(s) == name)
            return true;
    return false;
}

// A page that may not be touched: a real fault, which the sanitizers let through.
volatile int* forbidden_page()
{
    // Mapped once and kept. The case table below asks for the address before any fork, so the
    // children inherit the mapping and fault at the very address the parent expects.
    static void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return static_cast<volatile int*>(page);
}

std::string hex_address(const volatile void* address)
{
    char text[32];
    std::snprintf(text, sizeof(text), "address: 0x%016lx\n", reinterpret_cast<unsigned long>(address));
    return text;
}

void touch_forbidden_page()
{
    *forbidden_page() = 1;
}

void throw_boom()
{
    throw std::runtime_error("boom");
}

void throw_two_lines()
{
    // Unquoted, the line break would start a forged address line, and the two last bytes are not
    // printable.
    throw std::runtime_error("boom\naddress: 0x1 \x01\xff");
}

TEST(crash_report, a_crashing_child_leaves_its_report_in_its_working_folder)
{
    struct case_ {
        const char* what;
        std::function<void()> crash;
        int signal_number;
        std::string expected_lines;
    };
    const case_ cases[] = {
        {"invalid memory access", touch_forbidden_page, SIGSEGV, "signal: 11 (SIGSEGV)\n" + hex_address(forbidden_page())},
        {"raised signal", [] { ::raise(SIGBUS); }, SIGBUS, "signal: 7 (SIGBUS)\n"},
        {"abort", [] { std::abort(); }, SIGABRT, "signal: 6 (SIGABRT)\n"},
        // noexcept: the test framework would catch it otherwise.
        {"uncaught exception", []() noexcept { throw_boom(); }, SIGABRT,
         "signal: 0 (std::terminate)\nexception: boom\n"},
        // Its text is quoted as the log quotes it: it adds no line of its own.
        {"uncaught exception of two lines", []() noexcept { throw_two_lines(); }, SIGABRT,
         "signal: 0 (std::terminate)\nexception: boom\\naddress: 0x1 \\x01\\xFF\naddress: 0x0000000000000000\n"},
    };
    for (const auto& c : cases) {
        temp_folder folder;
        const crash_outcome outcome = crash_in_child(folder.path(), c.crash);
        EXPECT_EQ(outcome.signal_number, c.signal_number) << c.what;
        // This must stop the test when it fails, since the next lines use files[0].
        ASSERT_EQ(outcome.files.size(), 1u) << c.what;
        EXPECT_TRUE(named_for_the_crash_time(outcome, outcome.files[0])) << c.what << ": " << outcome.files[0];
        const std::string report = read_text_file(folder / outcome.files[0]);
        EXPECT_NE(report.find(c.expected_lines), std::string::npos) << c.what << ":\n" << report;
        EXPECT_NE(report.find("\nbacktrace:\n"), std::string::npos) << c.what;
    }
}

// The hook raises a second crash while the first is being reported. The process must end by the
// second one's signal: a terminate followed by a fault gives SIGSEGV, not SIGABRT.
TEST(crash_report, a_crash_while_writing_the_report_still_ends_the_process)
{
    struct case_ {
        const char* what;
        std::function<void()> first;
        void (*while_writing)();
        int signal_number;
    };
    const case_ cases[] = {
        {"terminate, then a fault", []() noexcept { throw_boom(); }, touch_forbidden_page, SIGSEGV},
        {"terminate, then SIGFPE", []() noexcept { throw_boom(); }, [] { ::raise(SIGFPE); }, SIGFPE},
        {"SIGBUS, then a fault", [] { ::raise(SIGBUS); }, touch_forbidden_page, SIGSEGV},
        {"SIGABRT, then SIGILL", [] { std::abort(); }, [] { ::raise(SIGILL); }, SIGILL},
        {"SIGSEGV, then SIGBUS", touch_forbidden_page, [] { ::raise(SIGBUS); }, SIGBUS},
    };
    for (const auto& c : cases) {
        temp_folder folder;
        const crash_outcome outcome = crash_in_child(folder.path(), [&] {
            // Set inside the child, so the test program itself never carries the hook.
            kelo::detail::set_before_report_hook(c.while_writing);
            c.first();
        });
        EXPECT_EQ(outcome.signal_number, c.signal_number) << c.what;
    }
}

// Written by the faulting thread's check and read by the helper thread that ends the process.
int end_request[2] = {-1, -1};

// As a lost display's check does: asks another thread for the end.
bool explained_by_asking_for_the_end(int)
{
    // write may be called while a signal is being handled, which most library calls may not.
    const char end = 'e';
    return ::write(end_request[1], &end, 1) == 1;
}

void fault_with_an_explanation()
{
    const std::string folder = std::filesystem::temp_directory_path().string();
    if (::chdir(folder.c_str()) != 0 || !kelo::install_unhandled_exception_filter() || ::pipe(end_request) != 0)
        ::_exit(3);
    // The helper must exist before the fault, since the faulting thread only waits. If its read
    // fails it still exits with 9 but prints nothing, which is why the test checks the message as
    // well as the code.
    std::thread([] {
        char asked = 0;
        if (::read(end_request[0], &asked, 1) == 1)
            std::fprintf(stderr, "the end asked for\n");
        ::_exit(9);
    }).detach();
    kelo::set_fault_explanation(explained_by_asking_for_the_end);
    touch_forbidden_page();
    ::_exit(4);
}

// An explained fault is no crash: the faulting thread waits for the end its
// check asked for (else the fault would end the process by its signal,
// after a report).
TEST(crash_report, a_fault_its_check_explains_waits_for_the_end_asked_for)
{
    // This style starts the test executable afresh for the death test instead of continuing from a
    // bare fork, so threads already running here don't matter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fault_with_an_explanation(), ::testing::ExitedWithCode(9), "the end asked for");
}

}  // namespace
