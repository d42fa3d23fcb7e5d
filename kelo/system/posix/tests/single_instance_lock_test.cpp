/*
 * Tests how a process claims a name as its single running instance through a lock file: where the
 * file lies, and when the answer is claimed, held_elsewhere or unavailable. Apart from the path
 * table, the tests point XDG_RUNTIME_DIR at a temporary folder or unset it, then claim in this
 * process, in a forked child or in both. A child hands its answer back as its exit status and its
 * lock ends with it, while a claim made by the test process stays held. Tests that need a second
 * user skip themselves unless run as root.
 */
#include "kelo/system/posix/single_instance_lock.h"
#include "kelo/system/system_tools.h"

#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using kelo::system_tools;
using kelo::platform::single_instance_lock_path;
using claim = kelo::system_tools::instance_claim;
using kelo::test::temp_folder;

constexpr uid_t nobody = 65534;

// Sets or unsets XDG_RUNTIME_DIR for the test's duration.
class runtime_folder {
public:
    explicit runtime_folder(const std::optional<std::string>& folder)
    {
        // The old value is copied before the variable changes, because setenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            previous_ = old;
        if (folder)
            ::setenv("XDG_RUNTIME_DIR", folder->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~runtime_folder()
    {
        if (previous_)
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    // Stays empty when the variable was not set before, so the destructor unsets it again instead
    // of leaving it set to empty text.
    std::optional<std::string> previous_;
};

// A name no other run of the tests uses.
std::string unique_name(const std::string& what)
{
    return "kelo_lock_test_" + what + "_" + std::to_string(::getpid());
}

// Claims the name in a child process that runs as the user (root may start
// one as any user); its exit status carries the answer.
claim claim_as_user(uid_t user, const std::string& name)
{
    // The child leaves through _exit, so it runs none of the exit handlers it inherited from the
    // test program.
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups go first and the user last: once setuid has given up root, the process may no
        // longer change its groups. A child that already runs as the user skips the switch, so
        // this also works without root.
        if (user != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(100);
        ::_exit(static_cast<int>(system_tools::claim_single_instance(name)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 100 marks a failed switch of user, so that it is not mistaken for an answer.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 100) << "the child could not become user " << user;
    return static_cast<claim>(WEXITSTATUS(status));
}

TEST(single_instance_lock, is_in_the_runtime_folder_else_in_tmp_under_the_users_id)
{
    struct case_ {
        const char* name;
        const char* runtime;
        unsigned user;
        const char* path;
    };
    // A slash at the end of the runtime folder is not doubled, and the user's id appears only in
    // the /tmp form. A slash in the name becomes an underscore, so "a/b" for user 7 gives
    // /tmp/a_b-7.lock and names no subfolder.
    const case_ cases[] = {
        {"{G}", "/run/user/1000", 1000, "/run/user/1000/{G}.lock"},
        {"{G}", "/run/user/1000/", 0, "/run/user/1000/{G}.lock"},
        {"{G}", "", 0, "/tmp/{G}-0.lock"},
        {"{G}", "", 65534, "/tmp/{G}-65534.lock"},
        {"a/b", "", 7, "/tmp/a_b-7.lock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(single_instance_lock_path(c.name, kelo::outside_path(c.runtime), c.user).raw(), c.path)
            << c.name << " " << c.runtime;
}

TEST(single_instance_lock, two_users_without_a_runtime_folder_each_hold_their_own)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run a process as another user";
    // Without the variable both locks land in /tmp, where only the id in the file name keeps the
    // users apart.
    runtime_folder none(std::nullopt);
    const std::string name = unique_name("users");
    const std::string root_lock = single_instance_lock_path(name, {}, 0).raw();
    const std::string nobody_lock = single_instance_lock_path(name, {}, nobody).raw();

    // Held by this process from here on, which is what the last child of this test runs into.
    EXPECT_EQ(system_tools::claim_single_instance(name), claim::claimed);
    EXPECT_EQ(claim_as_user(nobody, name), claim::claimed) << "root's lock refused another user";
    struct stat info {};
    // The child has ended, but its file stays behind, so the owner and mode it was made with can
    // still be read.
    ASSERT_EQ(::stat(nobody_lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(claim_as_user(0, name), claim::held_elsewhere) << "a second process of the same user";
    ::unlink(root_lock.c_str());
    ::unlink(nobody_lock.c_str());
}

TEST(single_instance_lock, a_lock_file_the_user_may_not_open_is_no_other_instance)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run a process as another user";
    temp_folder runtime;
    // Open to everyone, so that the refusal comes from the file's own 0600 mode and not from the
    // folder.
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0777), 0);
    runtime_folder shared(runtime.path());
    // Made by root under the name the other user would take: permission denied.
    const int fd = ::open((runtime / "taken.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // A file that cannot be opened tells nothing about a holder, so the answer is not
    // held_elsewhere.
    EXPECT_EQ(claim_as_user(nobody, "taken"), claim::unavailable);
}

TEST(single_instance_lock, a_lock_file_of_another_user_is_not_taken_even_when_it_opens)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give a file to another user";
    temp_folder runtime;
    runtime_folder own(runtime.path());
    // Root can open this file whoever owns it, so only the check of its owner can refuse it.
    const int fd = ::open((runtime / "given.lock").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, nobody, nobody), 0);
    ::close(fd);
    kelo::test::log_capture capture;
    EXPECT_EQ(system_tools::claim_single_instance("given"), claim::unavailable);
    EXPECT_EQ(capture.count_containing("it is not a file of user 0"), 1);
}

TEST(single_instance_lock, a_lock_that_cannot_be_opened_is_logged_with_its_reason)
{
    temp_folder runtime;
    ASSERT_EQ(::mkdir((runtime / "folder.lock").c_str(), 0700), 0);
    // The link's target does not exist: an open that followed the link and created the file would
    // leave "victim" behind, which the last check looks for.
    ASSERT_EQ(::symlink((runtime / "victim").c_str(), (runtime / "planted.lock").c_str()), 0);
    struct case_ {
        std::string runtime;
        const char* name;
        const char* reason;
    };
    const case_ cases[] = {
        {runtime.path(), "folder", "Is a directory"},
        {runtime.path(), "planted", "Too many levels of symbolic links"},
        {runtime / "missing", "any", "No such file or directory"},
    };
    for (const auto& c : cases) {
        runtime_folder folder(c.runtime);
        kelo::test::log_capture capture;
        EXPECT_EQ(system_tools::claim_single_instance(c.name), claim::unavailable) << c.name;
        const auto texts = capture.take_texts();
        ASSERT_EQ(texts.size(), 1u) << c.name;
        EXPECT_NE(texts[0].find(c.runtime + "/" + c.name + ".lock cannot be used"), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find(c.reason), std::string::npos) << texts[0];
        EXPECT_EQ(texts[0].find("Another instance"), std::string::npos) << texts[0];
    }
    EXPECT_FALSE(kelo::system_tools::file_exists(runtime / "victim")) << "the planted link was followed";
}

// The runtime folder is the session's text: the lock's path is logged quoted.
TEST(single_instance_lock, a_runtime_folder_of_any_bytes_is_logged_quoted)
{
    temp_folder runtime;
    // Each text names a folder below the temporary one that was not made, so the claim fails and
    // has to log the path.
    for (const auto& hostile : kelo::test::hostile_texts()) {
        runtime_folder folder(runtime / hostile.text);
        kelo::test::log_capture capture;
        EXPECT_EQ(system_tools::claim_single_instance("name"), claim::unavailable) << hostile.what;
        const auto texts = capture.take_texts();
        ASSERT_EQ(texts.size(), 1u) << hostile.what;
        // rfind from position 0 matches only at the very start, which makes this a test of the
        // prefix.
        EXPECT_EQ(texts[0].rfind("single instance: the lock file " + runtime.path() + "/", 0), 0u)
            << texts[0].substr(0, 300);
        kelo::test::expect_clean_log_texts(texts, hostile.what, 0,
                                           kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 200);
    }
}

TEST(single_instance_lock, a_lock_held_elsewhere_is_told_apart_and_not_logged)
{
    temp_folder runtime;
    runtime_folder own(runtime.path());
    const std::string name = unique_name("held");
    // The child's lock goes when the child ends, so the next claim finds the name free.
    EXPECT_EQ(claim_as_user(::geteuid(), name), claim::claimed) << "nobody holds it yet";
    EXPECT_EQ(system_tools::claim_single_instance(name), claim::claimed);
    EXPECT_EQ(claim_as_user(::geteuid(), name), claim::held_elsewhere);
    kelo::test::log_capture capture;
    // The claim is the open file's: asking again in this process is refused as well.
    EXPECT_EQ(system_tools::claim_single_instance(name), claim::held_elsewhere);
    EXPECT_TRUE(capture.take_texts().empty());
    EXPECT_EQ(system_tools::claim_single_instance(""), claim::unavailable);
}

}  // namespace
