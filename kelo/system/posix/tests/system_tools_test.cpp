/*
 * Checks the file, folder, listing, environment and process helpers of system_tools against the
 * real system rather than against mocks. Most tests build what they need in a temporary folder;
 * the listing_test fixture fills one with an entry of each kind, and its tests read it back
 * through list_directory. Where a second process matters, a test forks a child or puts a script
 * named xdg-open on the PATH and waits for the file it writes. The working folder, PATH and
 * XDG_RUNTIME_DIR belong to the whole process, so tests that change them restore or unset them at
 * their end.
 */
#include "kelo/system/system_tools.h"

#include "kelo/tests/support/broken_pipes.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/wait_until.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kelo::system_tools;
using kelo::test::temp_folder;
using result = kelo::system_tools::result;

void write_file(const std::string& path, const std::string& content = "x")
{
    // The unnamed stream closes at the end of this statement, so the content is in the file when
    // the function returns.
    std::ofstream(path) << content;
}

TEST(system_tools, get_directory_cuts_at_the_last_separator_of_either_kind)
{
    struct case_ {
        const char* path;
        const char* directory;
        std::size_t separator;
    };
    // "a/b\c.txt" has separators at 1 and 3, and the later one wins whatever its kind. Without a
    // separator the position is npos and the whole text comes back as the directory, not an empty
    // one.
    const case_ cases[] = {
        {"a/b\\c.txt", "a/b", 3},
        {"a\\b/c.txt", "a\\b", 3},
        {"name.txt", "name.txt", std::string::npos},
        {"/usr/bin/program", "/usr/bin", 8},
        {"", "", std::string::npos},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(system_tools::get_directory(c.path), c.directory) << c.path;
        EXPECT_EQ(system_tools::find_last_separator(c.path), c.separator) << c.path;
    }
}

TEST(system_tools, make_directory_reports_each_outcome_with_its_text)
{
    temp_folder folder;
    const std::string fresh = folder / "fresh";
    // "missing" is never made, so this path lacks its parent.
    const std::string orphan = folder / "missing/child";

    const result created = system_tools::make_directory(fresh);
    EXPECT_EQ(created.code, result::created);
    EXPECT_EQ(created.message.raw(), "");
    EXPECT_TRUE(system_tools::is_directory(fresh));

    const result again = system_tools::make_directory(fresh);
    EXPECT_EQ(again.code, result::already_exists);
    EXPECT_EQ(again.message.raw(), "make directory for path " + fresh + " failed path already exists");

    const result missing_parent = system_tools::make_directory(orphan);
    EXPECT_EQ(missing_parent.code, result::failed);
    EXPECT_EQ(missing_parent.message.raw(), "make directory for path " + orphan + " failed path not found");

    const result empty = system_tools::make_directory("");
    EXPECT_EQ(empty.code, result::failed);
    EXPECT_EQ(empty.message.raw(), "make_directory : empty path");

    write_file(folder / "plain");
    const result under_a_file = system_tools::make_directory(folder / "plain/child");
    EXPECT_EQ(under_a_file.code, result::failed);
    // Error 20 is ENOTDIR on Linux: a file stands where the path needs a folder. It has no wording
    // of its own here, so the message carries the number.
    EXPECT_NE(under_a_file.message.raw().find("failed with error (err=20 (0x14) "), std::string::npos)
        << under_a_file.message.raw();
}

TEST(system_tools, make_directories_makes_only_the_last_level_unless_recursive)
{
    temp_folder folder;
    const std::string deep = folder / "a/b/c";

    // Without recursion the call must act just as make_directory does: the same message, and none
    // of the upper levels made on the way.
    const result shallow = system_tools::make_directories(deep, false);
    EXPECT_EQ(shallow.code, result::failed);
    EXPECT_EQ(shallow.message.raw(), system_tools::make_directory(deep).message.raw());
    EXPECT_FALSE(system_tools::is_directory(folder / "a"));

    // The slash at the end must not count as one more, empty level: the result is still "created"
    // for c itself.
    EXPECT_EQ(system_tools::make_directories(deep + "/", true).code, result::created);
    EXPECT_TRUE(system_tools::is_directory(deep));
    EXPECT_EQ(system_tools::make_directories(deep, true).code, result::already_exists);
}

TEST(system_tools, files_and_folders_are_told_apart_and_removed)
{
    temp_folder folder;
    const std::string file = folder / "data.bin";
    const std::string sub = folder / "sub";
    ASSERT_EQ(system_tools::make_directory(sub).code, result::created);

    std::FILE* written = system_tools::open_file(file, "wb");
    ASSERT_NE(written, nullptr);
    std::fputs("abc", written);
    std::fclose(written);
    EXPECT_EQ(system_tools::open_file(folder / "absent", "rb"), nullptr);

    EXPECT_TRUE(system_tools::file_exists(file));
    EXPECT_FALSE(system_tools::is_directory(file));
    EXPECT_TRUE(system_tools::is_directory(sub));
    EXPECT_FALSE(system_tools::file_exists(sub));
    EXPECT_FALSE(system_tools::file_exists(folder / "absent"));
    EXPECT_FALSE(system_tools::is_directory(folder / "absent"));

    EXPECT_TRUE(system_tools::remove_file(file));
    EXPECT_FALSE(system_tools::file_exists(file));
    // The file is gone by now, and removing nothing counts as a failure.
    EXPECT_FALSE(system_tools::remove_file(file));
    EXPECT_FALSE(system_tools::remove_file(sub));  // folders stay
    EXPECT_TRUE(system_tools::is_directory(sub));
}

TEST(system_tools, only_a_regular_file_is_opened_for_reading_and_a_pipe_never_waits)
{
    temp_folder folder;
    const std::string file = folder / "data.bin";
    const std::string pipe = folder / "pipe";
    write_file(file, "abc");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    // Starts with text in it, to show that a successful open clears the problem.
    kelo::outside_text problem("stale");
    std::FILE* opened = system_tools::open_regular_file(file, problem);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(problem.raw(), "");
    // One byte more than is read, all zero, so the text is terminated for the comparison.
    char text[4] = {};
    EXPECT_EQ(std::fread(text, 1, 3, opened), 3u);
    EXPECT_STREQ(text, "abc");
    std::fclose(opened);

    struct case_ {
        std::string path;
        const char* problem;
    };
    // The pipe has no writer: a blocking open would never return.
    const case_ cases[] = {
        {pipe, "it is not a regular file"},
        {folder.path(), "it is a folder"},
        {folder / "absent", "it does not exist"},
        {"/dev/null", "it is not a regular file"},
    };
    // The same problem text serves all the cases, so each refusal must replace the reason left by
    // the one before.
    for (const auto& c : cases) {
        EXPECT_EQ(system_tools::open_regular_file(c.path, problem), nullptr) << c.path;
        EXPECT_EQ(problem.raw(), c.problem) << c.path;
    }
}

TEST(system_tools, an_open_file_tells_its_own_size_when_its_path_names_another_by_then)
{
    temp_folder folder;
    const std::string file = folder / "data.bin";
    write_file(file, "abc");
    kelo::outside_text problem;
    std::FILE* opened = system_tools::open_regular_file(file, problem);
    ASSERT_NE(opened, nullptr) << problem;
    write_file(folder / "other.bin", "a longer text");
    // The rename puts another file under the path, while the open handle still refers to the
    // first. Asking by path would now give 13 bytes; asking the handle must give 3.
    ASSERT_EQ(std::rename((folder / "other.bin").c_str(), file.c_str()), 0);

    std::uint64_t size = 0;
    EXPECT_TRUE(system_tools::get_file_size(opened, size));
    EXPECT_EQ(size, 3u);
    std::fclose(opened);
    // A null file is reported as a failure and not dereferenced.
    EXPECT_FALSE(system_tools::get_file_size(nullptr, size));
}

TEST(system_tools, the_working_folder_changes_and_reads_back)
{
    temp_folder folder;
    const std::string before = system_tools::get_current_directory();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(system_tools::change_directory(folder.path()));
    // The system reports the working folder with symbolic links resolved, while the temporary
    // folder's path may pass through one. realpath allocates its result, which is freed below.
    char* resolved = ::realpath(folder.path().c_str(), nullptr);
    EXPECT_EQ(system_tools::get_current_directory(), resolved);
    ::free(resolved);
    EXPECT_FALSE(system_tools::change_directory(folder / "absent"));
    // Leads back to the starting folder before the temporary one goes away.
    EXPECT_TRUE(system_tools::change_directory(before));
}

TEST(system_tools, the_executable_folder_holds_this_program)
{
    const std::string folder = system_tools::get_executable_directory();
    EXPECT_TRUE(system_tools::is_directory(folder)) << folder;
    // Ties the test to the name of its own executable: renaming the build target means changing
    // this text.
    EXPECT_TRUE(system_tools::file_exists(folder + "/kelo_system_posix_tests"));
    // A second call must give the same answer as the first.
    EXPECT_EQ(system_tools::get_executable_directory(), folder);
}

// Fills a folder with plain files, hidden entries, a subfolder with a file in it, a pipe, a link
// to a file and a link to nothing. A new entry here changes the expected lists and the count in
// the tests below.
class listing_test : public testing::Test {
protected:
    void SetUp() override
    {
        write_file(folder / "report.txt");
        write_file(folder / "image.png");
        write_file(folder / ".hidden");
        ASSERT_EQ(system_tools::make_directory(folder / "logs").code, result::created);
        ASSERT_EQ(system_tools::make_directory(folder / ".cache").code, result::created);
        write_file(folder / "logs/inside.txt");
        ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
        // The target is relative to the link's own folder, so it resolves wherever the temporary
        // folder lies.
        ASSERT_EQ(::symlink("report.txt", (folder / "link.txt").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", (folder / "broken").c_str()), 0);
    }

    // Lists the folder into a fresh root and returns the names, with a slash after those of
    // folders. They are sorted because the system gives directory entries in no fixed order.
    std::vector<std::string> listed_names(std::uint32_t filter)
    {
        auto root = std::make_shared<kelo::file_info>();
        system_tools::list_directory(root, folder.path(), filter);
        std::vector<std::string> names;
        for (const auto& entry : root->children)
            names.push_back(entry->name + (entry->is_directory ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }

    temp_folder folder;
};

TEST_F(listing_test, the_filter_selects_entry_kinds_and_hidden_or_system_ones_never_show)
{
    using kind = system_tools::entry_kind;
    using names = std::vector<std::string>;
    struct case_ {
        std::uint32_t filter;
        names expected;
    };
    // The link to a file is listed as a file, while the pipe and the broken link appear under no
    // filter. Archive and normal each select the same files, and asking for both does not list
    // them twice. Asking for hidden entries alone gives nothing, although two exist.
    const case_ cases[] = {
        {kind::archive | kind::directory | kind::normal, {"image.png", "link.txt", "logs/", "report.txt"}},
        {kind::directory, {"logs/"}},
        {kind::archive, {"image.png", "link.txt", "report.txt"}},
        {kind::normal, {"image.png", "link.txt", "report.txt"}},
        {kind::hidden, {}},
        {kind::system, {}},
        {0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed_names(c.filter), c.expected) << "filter " << c.filter;
}

TEST_F(listing_test, entries_carry_their_paths_and_folders_are_not_entered)
{
    auto root = std::make_shared<kelo::file_info>();
    system_tools::list_directory(root, folder.path(), 11);
    // Three files and "logs"; entering the folder would add inside.txt and make it five.
    EXPECT_EQ(system_tools::count_entries(root->children), 4u);
    for (const auto& entry : root->children) {
        if (entry->is_directory) {
            // A folder's path already ends in its own name, while a file's path is the folder that
            // holds it. get_full_path must therefore add the name for files only.
            EXPECT_EQ(entry->path, folder / "logs");
            EXPECT_EQ(entry->get_full_path(), folder / "logs");
            EXPECT_TRUE(entry->children.empty());
        } else {
            EXPECT_EQ(entry->path, folder.path());
            EXPECT_EQ(entry->get_full_path(), folder / entry->name);
        }
    }
}

TEST_F(listing_test, an_entry_dates_from_its_last_write_in_local_time)
{
    // 2021-06-15 12:30:45 in the local zone.
    struct tm fields {};
    // Years count from 1900 and months from 0, so 121 and 5 stand for June 2021.
    fields.tm_year = 121;
    fields.tm_mon = 5;
    fields.tm_mday = 15;
    fields.tm_hour = 12;
    fields.tm_min = 30;
    fields.tm_sec = 45;
    // Leaves it to mktime to find out whether daylight saving applies; a fixed answer could shift
    // the hour in some zones.
    fields.tm_isdst = -1;
    const time_t moment = ::mktime(&fields);
    // The first entry is the access time and the second the last write. They differ by 250 ms, so
    // the milliseconds checked below show which one was read.
    const struct timespec times[2] = {{moment, 0}, {moment, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "report.txt").c_str(), times, 0), 0);

    auto root = std::make_shared<kelo::file_info>();
    system_tools::list_directory(root, folder.path(), system_tools::entry_kind::normal);
    const auto found = std::find_if(root->children.begin(), root->children.end(),
                                    [](const auto& e) { return e->name == "report.txt"; });
    // Stops the test before the iterator is dereferenced if the entry is missing.
    ASSERT_NE(found, root->children.end());
    const kelo::date_time date = (*found)->get_date();
    EXPECT_EQ(date.year, 2021);
    EXPECT_EQ(date.month, 6);
    EXPECT_EQ(date.day, 15);
    EXPECT_EQ(date.day_of_week, 2);  // a Tuesday
    EXPECT_EQ(date.hour, 12);
    EXPECT_EQ(date.minute, 30);
    EXPECT_EQ(date.second, 45);
    EXPECT_EQ(date.millisecond, 250);
}

TEST(system_tools, listing_a_missing_folder_says_so_once_and_adds_nothing)
{
    temp_folder folder;
    auto root = std::make_shared<kelo::file_info>();
    testing::internal::CaptureStdout();
    system_tools::list_directory(root, folder / "absent", 11);
    // A null root is accepted, and the two calls together print the line just once.
    system_tools::list_directory(nullptr, folder / "absent", 11);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No files found\n");
    EXPECT_TRUE(root->children.empty());

    // A root that already holds entries keeps quiet.
    root->children.push_back(std::make_shared<kelo::file_info>("kept", folder.path(), false, 0));
    testing::internal::CaptureStdout();
    system_tools::list_directory(root, folder / "absent", 11);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(system_tools, count_entries_counts_children_at_every_depth)
{
    auto a = std::make_shared<kelo::file_info>("a", "/a", true, 0);
    auto b = std::make_shared<kelo::file_info>("b", "/a/b", true, 0);
    b->children.push_back(std::make_shared<kelo::file_info>("c", "/a/b", false, 0));
    a->children.push_back(b);
    a->children.push_back(std::make_shared<kelo::file_info>("d", "/a", false, 0));
    // The entries passed in count as well as all below them: a, b, c and d make 4.
    EXPECT_EQ(system_tools::count_entries({a}), 4u);
    EXPECT_EQ(system_tools::count_entries({}), 0u);
}

TEST(system_tools, environment_variables_read_as_set)
{
    ::setenv("KELO_TEST_VARIABLE", "some value", 1);
    EXPECT_EQ(system_tools::get_environment_variable("KELO_TEST_VARIABLE").raw(), "some value");
    ::unsetenv("KELO_TEST_VARIABLE");
    // An unset variable reads as empty text, not as an error.
    EXPECT_EQ(system_tools::get_environment_variable("KELO_TEST_VARIABLE").raw(), "");
}

TEST(system_tools, the_computer_name_is_the_host_name)
{
    // Zeroed and one byte longer than gethostname may fill, so the name is terminated even if it
    // was cut short.
    char host[256] = {};
    ::gethostname(host, sizeof(host) - 1);
    std::string expected = host;
    // Only the part before the first dot counts, so "box.example.org" becomes "box". Without a
    // dot, find returns npos and substr keeps the whole name.
    expected = expected.substr(0, expected.find('.'));
    if (expected.empty())
        expected = "localhost";
    EXPECT_EQ(system_tools::get_computer_name().raw(), expected);
}

TEST(system_tools, the_desktop_opener_gets_the_path_as_one_argument_without_a_shell)
{
    // A stand-in opener on the PATH that records its arguments.
    temp_folder bin;
    const std::string record = bin / "arguments";
    // The script writes to a .part file and renames it when done. The test waits only for the
    // final name to exist, so it must never see a half-written record.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > " << record
                                    << ".part && mv " << record << ".part " << record << "\n";
    // Without execute permission the script could not be started as a program.
    ASSERT_EQ(::chmod((bin / "xdg-open").c_str(), 0700), 0);
    // Kept as a copy, since the setenv that follows may invalidate getenv's pointer. The old
    // folders stay on the new PATH because the script needs mv.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin.path() + ":" + path).c_str(), 1);

    // A shell would split this at the spaces, run touch after the semicolon and expand $(id). The
    // file "injected" would then exist, which the last check rules out.
    const std::string tricky = "/tmp/a file; touch " + (bin / "injected") + " $(id)";
    const bool started = system_tools::open_with_desktop(tricky);
    ::setenv("PATH", path.c_str(), 1);
    // Checked only after PATH is restored, so that a failure here does not leave the changed PATH
    // to later tests.
    ASSERT_TRUE(started);

    std::string recorded;
    // The opener is a child process that gives no signal: its file is awaited.
    kelo::test::wait_until([&] { return system_tools::file_exists(record); });
    std::ifstream in(record);
    std::getline(in, recorded);
    // The script puts brackets around each argument, so a single pair shows that the path arrived
    // whole.
    EXPECT_EQ(recorded, "[" + tricky + "]");
    EXPECT_FALSE(system_tools::file_exists(bin / "injected"));
}

// The program ignores broken pipes; the opener begins with the default, as
// every program it starts.
TEST(system_tools, the_desktop_opener_starts_with_broken_pipes_ending_it)
{
    temp_folder bin;
    const std::string record = bin / "status";
    // $$ is the shell's own process id, so the status recorded is that of the opener itself and
    // not of the cat it runs.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\ncat /proc/$$/status > " << record << ".part && mv " << record
                                    << ".part " << record << "\n";
    ASSERT_EQ(::chmod((bin / "xdg-open").c_str(), 0700), 0);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
    bool started = false;
    {
        // The block limits the guard to the start of the opener.
        const kelo::test::broken_pipes_ignored ignored;
        started = system_tools::open_with_desktop("/tmp/x.txt");
    }
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(started);
    kelo::test::wait_until([&] { return system_tools::file_exists(record); });
    std::ifstream in(record);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kelo::test::ignores_broken_pipes(status), "no");
}

TEST(system_tools, a_missing_desktop_opener_is_reported)
{
    // As the only folder on the PATH, an empty one leaves no xdg-open to be found.
    temp_folder empty_bin;
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", empty_bin.path().c_str(), 1);
    kelo::test::log_capture capture;
    EXPECT_FALSE(system_tools::open_with_desktop("/tmp/x.txt"));
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(capture.count_containing("cannot open /tmp/x.txt with xdg-open"), 1);
}

// Asks for the name in a child process; its exit status is the answer.
bool single_instance_in_another_process(const std::string& name)
{
    const pid_t child = ::fork();
    // Success is 1 and not the usual 0, so a child that ends in another way, by a signal for
    // instance, is not taken for a yes.
    if (child == 0)
        ::_exit(system_tools::is_single_instance(name) ? 1 : 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(system_tools, a_second_process_is_refused_the_single_instance)
{
    temp_folder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The process id keeps runs of the tests at the same time from meeting on one name.
    const std::string name = "{3F2A9C1E-0000-4000-8000-" + std::to_string(::getpid()) + "}";

    EXPECT_TRUE(single_instance_in_another_process(name)) << "nobody holds it yet";
    // The order matters: the first child's claim ended with it, while this one lasts in the test
    // process. The next child is therefore refused, and so is a second request from this process.
    EXPECT_TRUE(system_tools::is_single_instance(name));
    EXPECT_FALSE(single_instance_in_another_process(name));
    EXPECT_FALSE(system_tools::is_single_instance(name));
    EXPECT_FALSE(system_tools::is_single_instance(""));

    struct stat info {};
    ASSERT_EQ(::stat((runtime / (name + ".lock")).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(system_tools, a_planted_link_is_not_followed_for_the_single_instance)
{
    temp_folder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // Unlike a link to nothing, this one leads to a file that could be opened, so the refusal must
    // come from the link itself.
    write_file(runtime / "victim");
    ASSERT_EQ(::symlink((runtime / "victim").c_str(), (runtime / "planted.lock").c_str()), 0);
    EXPECT_FALSE(system_tools::is_single_instance("planted"));
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
