#include "kelo/system/message_box.h"
#include "kelo/system/posix/tests/box_process/box_stand_in.h"
#include "kelo/system/sdl/tests/support/zenity_stand_in.h"
#include "kelo/tests/support/broken_pipes.h"
#include "kelo/tests/support/environment_variable.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"
#include "kelo/threading/thread.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace kelo::test {
namespace {

using platform::message_box_icon;

// The forks this process has made since the first call.
int forks_made()
{
    static std::atomic<int> forks{0};
    static const bool counting = pthread_atfork([] { ++forks; }, nullptr, nullptr) == 0;
    return counting ? forks.load() : -1;
}

// This executable serves its boxes (its main asks for it): each box comes
// from a process of its own, where the stand-in takes it.
class message_box_process : public ::testing::Test {
protected:
    std::string taken(const std::string& what) const { return read_text_file(folder_ / what); }

    temp_folder folder_;
    // Nothing need listen there: the stand-in takes the box.
    scoped_environment_variable display_{"DISPLAY", ":65431"};
    scoped_environment_variable boxes_on_{"KELO_NO_MESSAGE_BOX", "0"};
    scoped_environment_variable stand_in_folder_{stand_in_folder_variable, folder_.path()};
};

std::string every_byte()
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

TEST_F(message_box_process, a_box_reaches_its_process_whole_and_is_shown_from_its_one_thread)
{
    scoped_environment_variable answer(stand_in_answer_variable, "shown");
    std::string long_text;
    for (int line = 0; long_text.size() < (1u << 20); ++line)
        long_text += "line " + std::to_string(line) + " of a long text\n";
    const struct {
        const char* what;
        std::string caption;
        std::string text;
        message_box_icon icon;
    } cases[] = {
        {"every byte", every_byte() + "\n12 3\n", "cannot start:\n" + every_byte(), message_box_icon::warning},
        {"a text of a MiB", "zandor_monitoring", long_text, message_box_icon::information},
        {"empty texts", "", "", message_box_icon::error},
    };
    for (const auto& c : cases) {
        log_capture capture;
        const int forks_before = forks_made();
        EXPECT_TRUE(platform::show_message_box(c.caption, c.text, c.icon)) << c.what;
        EXPECT_EQ(forks_made(), forks_before) << c.what;
        EXPECT_EQ(taken("caption"), c.caption) << c.what;
        EXPECT_TRUE(taken("text") == c.text) << c.what << ": " << taken("text").size() << " bytes";
        EXPECT_EQ(taken("icon"), std::to_string(static_cast<int>(c.icon))) << c.what;
        EXPECT_EQ(taken("threads"), "1") << c.what;
        EXPECT_EQ(capture.count_containing("Message box not shown"), 0) << c.what;
    }
}

// The program ignores broken pipes; its box process begins with the
// default, as every program it starts.
TEST_F(message_box_process, a_box_process_starts_with_broken_pipes_ending_it)
{
    scoped_environment_variable answer(stand_in_answer_variable, "shown");
    const broken_pipes_ignored ignored;
    EXPECT_TRUE(platform::show_message_box("caption", "text", message_box_icon::error));
    EXPECT_EQ(ignores_broken_pipes(taken("status")), "no");
}

class throwing_thread : public threading::thread {
public:
    throwing_thread() : thread("worker") {}
    ~throwing_thread() override { release(); }

protected:
    void setup() override {}
    void execute(void*) override { throw std::runtime_error("disk full"); }
};

TEST_F(message_box_process, the_box_of_a_thread_that_threw_comes_from_a_process_of_one_thread)
{
    scoped_environment_variable answer(stand_in_answer_variable, "shown");
    const int forks_before = forks_made();
    throwing_thread worker;
    worker.start(nullptr);
    EXPECT_TRUE(worker.release());
    EXPECT_EQ(forks_made(), forks_before);
    EXPECT_EQ(taken("text"), "QOR Software just generated a disk full exception in thread \"worker\"\n"
                             "This thread is now stopped");
    EXPECT_EQ(taken("threads"), "1");
}

TEST_F(message_box_process, a_box_process_that_shows_no_box_or_dies_leaves_the_box_logged)
{
    for (const char* how : {"not shown", "dies"}) {
        scoped_environment_variable answer(stand_in_answer_variable, how);
        log_capture capture;
        EXPECT_FALSE(platform::show_message_box("Caption", std::string("Logged once: ") + how)) << how;
        EXPECT_EQ(taken("text"), std::string("Logged once: ") + how);
        EXPECT_EQ(capture.count_containing(std::string("Logged once: ") + how), 1) << how;
    }
}

// Where no display answers, SDL's own box fails and SDL runs zenity, whose
// failure it takes for a button pressed: the box process tries no box at
// all, and the program logs the box, whatever zenity would have answered.
// The driver named for the window is no display either.
TEST_F(message_box_process, where_no_display_answers_the_box_process_tries_no_box_and_the_box_is_logged)
{
    scoped_environment_variable answer(stand_in_answer_variable, "system");
    scoped_environment_variable no_wayland("WAYLAND_DISPLAY", "");
    for (const auto how : {zenity_stand_in::answer::fails_without_a_display, zenity_stand_in::answer::shows})
        for (const char* driver : {"x11", "no such driver\n\"forged\""}) {
            const std::string what = std::string(zenity_stand_in::name(how)) + ", driver " + driver;
            zenity_stand_in zenity(how);
            scoped_environment_variable named("SDL_VIDEODRIVER", driver);
            log_capture capture;
            EXPECT_FALSE(platform::show_message_box("Caption", "Nobody sees this")) << what;
            EXPECT_EQ(taken("text"), "Nobody sees this") << what << ": the box process was asked";
            EXPECT_EQ(zenity.starts(), "") << what;
            EXPECT_EQ(capture.take_texts(), std::vector<std::string>{"Message box not shown (Caption): Nobody sees this"})
                << what;
        }
}

// The descriptors of this process that lead to a box's memory file.
std::vector<std::string> box_files_held()
{
    std::vector<std::string> held;
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr)
        return {"unreadable"};
    while (const dirent* entry = ::readdir(listing)) {
        char target[256];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
        if (size > 0 && std::string(target, static_cast<std::size_t>(size)).rfind("/memfd:message box", 0) == 0)
            held.push_back(std::string(entry->d_name) + " -> " + std::string(target, static_cast<std::size_t>(size)));
    }
    ::closedir(listing);
    return held;
}

// A box process holds its box's file and the standard descriptors, none of
// the program's other files (one left open across an exec included); the
// program keeps no descriptor of the box's file once the box is done.
TEST_F(message_box_process, a_box_process_holds_only_its_box_and_the_program_keeps_none_of_it)
{
    scoped_environment_variable answer(stand_in_answer_variable, "shown");
    const int open_across_exec = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open_across_exec, 0);
    EXPECT_TRUE(platform::show_message_box("Caption", "Descriptors"));
    ::close(open_across_exec);
    EXPECT_EQ(taken("descriptors"), "0 1 2 3") << "this process had " << open_across_exec << " open besides";
    EXPECT_EQ(box_files_held(), std::vector<std::string>{});
}

// A process is a box process only when the process that started it made it
// one. Given the variable by hand it runs as it would without, and no
// longer sees it.
TEST(message_box_variable, is_gone_from_a_process_that_is_no_box_process)
{
    EXPECT_EQ(std::getenv("KELO_MESSAGE_BOX_FD"), nullptr);
}

// A box's memory file as its process would find it; -1 when none was made.
int box_file()
{
    const int fd = ::memfd_create("message box", MFD_CLOEXEC);
    const std::string bytes = platform::detail::encode_box_request({"Caption", "Not for this one", {}});
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return -1;
    return fd;
}

// The descriptor moved above 3, so that a run's descriptor 3 is a copy made
// for it alone.
int above_3(int fd)
{
    const int moved = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (fd >= 0)
        ::close(fd);
    return moved;
}

struct run_again_result {
    int status = -1;
    std::string output;
};

// This test program again, running the test above, with the variable set to
// the value and descriptor 3 open on `fd_3` (none when -1).
run_again_result run_again_with(const std::string& value, int fd_3, const temp_folder& folder)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string(*entry).rfind("KELO_MESSAGE_BOX_FD=", 0) != 0)
            entries.push_back(*entry);
    entries.push_back("KELO_MESSAGE_BOX_FD=" + value);
    std::vector<char*> environment;
    for (auto& entry : entries)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    std::string filter = "--gtest_filter=message_box_variable.is_gone_from_a_process_that_is_no_box_process";
    char* arguments[] = {program_invocation_name, filter.data(), nullptr};
    const std::string output = folder / "output.txt";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (fd_3 >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd_3, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, fd_3 >= 0 ? 4 : 3);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, arguments, environment.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    run_again_result result;
    int status = 0;
    if (started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.output = read_text_file(output);
    return result;
}

TEST(message_box_variable, set_by_hand_it_leaves_the_process_running_as_it_would_without)
{
    temp_folder folder;
    const int box = above_3(box_file());
    const int null = above_3(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(box, 0);
    ASSERT_GE(null, 0);
    const std::string parent = std::to_string(::getpid());
    const struct {
        const char* what;
        std::string value;
        int fd_3;
    } cases[] = {
        {"a descriptor alone", "7", -1},
        {"no number", "abc", -1},
        {"an empty value", "", -1},
        {"the parent's pid, descriptor 3 no box", "3:" + parent, null},
        {"a space after", "3:" + parent + " ", box},
        {"more after", "3:" + parent + ":3", box},
        {"a sign", "+3:" + parent, box},
    };
    for (const auto& c : cases) {
        const run_again_result run = run_again_with(c.value, c.fd_3, folder);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << c.what << ": " << run.output;
    }
    ::close(box);
    ::close(null);
}

// The pid of a process that has ended.
pid_t ended_process()
{
    char name[] = "true";
    char* arguments[] = {name, nullptr};
    pid_t pid = -1;
    int status = 0;
    if (posix_spawnp(&pid, name, nullptr, nullptr, arguments, environ) != 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return pid;
}

// A box process whose program ended before it started (another process is
// then its parent) has nobody to show its box to: it ends at once with
// status 1, shows no box and never runs as the program would.
TEST(message_box_variable, a_box_process_whose_parent_is_gone_ends_at_once_with_status_1)
{
    temp_folder folder;
    scoped_environment_variable stand_in_folder(stand_in_folder_variable, folder.path());
    scoped_environment_variable answer(stand_in_answer_variable, "shown");
    const int box = above_3(box_file());
    ASSERT_GE(box, 0);
    const pid_t ended = ended_process();
    ASSERT_GT(ended, 0);
    const struct {
        const char* what;
        std::string value;
    } cases[] = {
        {"its parent ended", "3:" + std::to_string(ended)},
        {"named a process that is not its parent", "3:1"},
    };
    for (const auto& c : cases) {
        const run_again_result run = run_again_with(c.value, box, folder);
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.output;
        EXPECT_EQ(run.output, "") << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder / "caption")) << c.what << ": the box was shown";
    }
    ::close(box);
}

}  // namespace
}  // namespace kelo::test
