/*
 * Drives the desktop chooser with small shell scripts written into a temporary folder, so no real
 * dialog opens. A test writes a script, passes its path to a desktop_file_chooser or puts its
 * folder on PATH, then checks the answer and what the script left on disk. Two tests go on through
 * open_file_dialog to check the log as well. A script must be closed and executable before it is
 * started, and its recorded files are complete once choose_file returns, since that call waits for
 * the script to exit.
 */
#include "kelo/gl/open_file_dialog.h"
#include "kelo/gl/posix/desktop_file_chooser.h"
#include "kelo/outside_text.h"
#include "kelo/tests/support/broken_pipes.h"
#include "kelo/tests/support/environment_variable.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kelo::gl::choice_outcome;
using kelo::gl::desktop_file_chooser;
using kelo::gl::file_chooser_answer;
using kelo::gl::file_chooser_request;
namespace fs = std::filesystem;
using kind = desktop_file_chooser::program_kind;

// Stand-ins for the chooser programs: each records the arguments it got
// (NUL-separated) beside itself and answers as told.
class desktop_file_chooser_test : public ::testing::Test {
protected:
    // With an empty path folder_ would be relative and the scripts would land in the working
    // directory, so the test body is not run.
    void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

    // The answer is pasted between single quotes, so it must not hold one itself. The script adds
    // no line break to it: a test that wants the usual trailing one includes it.
    std::string fake_program(const std::string& name, const std::string& answer, int exit_code)
    {
        const fs::path path = folder_ / name;
        // The temporary stream is destroyed at the end of the statement and so closes the script;
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args\"\nprintf '%s' '" << answer
                            << "'\nexit " << exit_code << "\n";
        ::chmod(path.c_str(), 0700);
        return path.string();
    }

    // Splitting at NUL brings back arguments with spaces, quotes or line breaks whole. In
    // "--getopenfilename\0.\0" the NULs at 17 and 19 end the two arguments. A missing file gives
    // an empty list.
    std::vector<std::string> arguments_of(const std::string& program)
    {
        std::ifstream in(program + ".args", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        std::size_t start = 0;
        for (std::size_t end = all.find('\0'); end != std::string::npos; end = all.find('\0', start)) {
            arguments.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }

    // Declared before folder_, which is initialised from it.
    kelo::test::temp_folder temp_;
    const fs::path folder_{temp_.path()};
};

// The program ignores broken pipes; the chooser begins with the default, as
// every program it starts.
TEST_F(desktop_file_chooser_test, the_chooser_starts_with_broken_pipes_ending_it)
{
    const fs::path program = folder_ / "zenity";
    std::ofstream(program) << "#!/bin/sh\ncat /proc/$$/status > \"$0.status\"\nexit 1\n";
    ::chmod(program.c_str(), 0700);
    desktop_file_chooser chooser({{program.string(), kind::zenity}});
    // Must live across choose_file: an ignored signal stays ignored in a started program unless
    // the spawn attributes reset it.
    const kelo::test::broken_pipes_ignored ignored;
    EXPECT_EQ(chooser.choose_file({}).result, choice_outcome::cancelled);
    EXPECT_EQ(kelo::test::ignores_broken_pipes(kelo::test::read_text_file(program.string() + ".status")), "no");
}

TEST_F(desktop_file_chooser_test, folder_and_filters_reach_the_program_verbatim_without_a_shell)
{
    const std::string program = fake_program("zenity", "/data/run.kvr\n", 0);
    file_chooser_request request;
    // A shell reading this name would run touch and split at the semicolon. The folder need not
    // exist, as the script only records its arguments.
    request.folder = (folder_ / "it's $(touch pwned) `x` a;b").string();
    request.filters = {{"Runs \"quoted\" & $HOME", {"*.kvr"}}};

    const file_chooser_answer answer = desktop_file_chooser({{program, kind::zenity}}).choose_file(request);
    EXPECT_EQ(answer.result, choice_outcome::chosen);
    EXPECT_EQ(answer.path, "/data/run.kvr");

    auto expected = kelo::gl::zenity_arguments(request);
    // The first entry is the program name, which the script's "$@" leaves out.
    expected.erase(expected.begin());
    EXPECT_EQ(arguments_of(program), expected);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder_ / "pwned"));
}

TEST_F(desktop_file_chooser_test, the_exit_status_tells_a_choice_from_a_cancel_and_a_failure)
{
    struct case_ {
        int exit_code;
        choice_outcome outcome;
    };
    const case_ cases[] = {
        {0, choice_outcome::chosen},
        {1, choice_outcome::cancelled},
        {5, choice_outcome::failed},
    };
    // The script writes the same path each time, so only the exit code can decide the outcome;
    // with 1 and 5 the path is ignored.
    for (const auto& c : cases) {
        const std::string program = fake_program("kdialog" + std::to_string(c.exit_code), "/x\n", c.exit_code);
        const auto answer = desktop_file_chooser({{program, kind::kdialog}}).choose_file({});
        EXPECT_EQ(answer.result, c.outcome) << c.exit_code;
        if (c.outcome == choice_outcome::failed) {
            EXPECT_NE(answer.detail.find("exited with 5"), std::string::npos) << answer.detail;
        }
    }
}

TEST_F(desktop_file_chooser_test, a_missing_program_passes_to_the_next_and_none_at_all_is_unavailable)
{
    // The '/' in this path rules out a PATH search, so starting it fails and the loop in
    // choose_file moves on.
    const std::string missing = (folder_ / "no-such-chooser").string();
    const std::string kdialog = fake_program("kdialog", "/y\n", 0);
    const auto answer = desktop_file_chooser({{missing, kind::zenity}, {kdialog, kind::kdialog}}).choose_file({});
    EXPECT_EQ(answer.result, choice_outcome::chosen);
    EXPECT_EQ(arguments_of(kdialog), (std::vector<std::string>{"--getopenfilename", "."}));

    // With no program left to try, the detail lists each one that failed to start, with its error.
    const auto none = desktop_file_chooser({{missing, kind::zenity}}).choose_file({});
    EXPECT_EQ(none.result, choice_outcome::unavailable);
    EXPECT_NE(none.detail.find("no-such-chooser"), std::string::npos);
}


TEST_F(desktop_file_chooser_test, an_answer_of_binary_bytes_is_refused_and_never_repeated)
{
    // The program writes 64 KB of every byte value and more.
    const fs::path bytes = folder_ / "answer.bin";
    {
        // The enclosing block closes the stream, so all bytes are on disk before the script reads
        // them.
        std::ofstream out(bytes, std::ios::binary);
        // 7 and 256 share no factor, so every byte value turns up; the first line break (10) comes
        // at i = 38, where 266 % 256 is 10. 70000 bytes also exceed the 65536 the chooser keeps.
        for (int i = 0; i < 70000; ++i)
            out.put(static_cast<char>(i * 7 % 256));
    }
    const fs::path program = folder_ / "zenity";
    std::ofstream(program) << "#!/bin/sh\ncat '" << bytes.string() << "'\n";
    ::chmod(program.c_str(), 0700);

    kelo::gl::desktop_file_chooser chooser({{program.string(), kind::zenity}});
    const file_chooser_answer answer = chooser.choose_file({});
    EXPECT_EQ(answer.result, choice_outcome::refused);
    EXPECT_TRUE(answer.path.empty());
    // The count is of the bytes kept, not of the 70000 written; "and more" comes from output_cut.
    EXPECT_EQ(answer.detail, "65536 bytes and more: more than one line");

    // Through the dialog: nothing is returned, and the log and the reason
    // for the user hold only words.
    kelo::test::log_capture capture;
    // Runs the same script a second time, now with the log captured.
    const kelo::gl::open_file_choice choice = kelo::gl::open_file_dialog("All\0*.*\0", "", nullptr, chooser);
    EXPECT_EQ(choice.result, choice_outcome::refused);
    EXPECT_EQ(choice.path, "");
    EXPECT_EQ(choice.reason, "the file chooser's answer is no file path (65536 bytes and more: more than one line).");
    const auto texts = capture.take_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_LT(texts[0].size(), 300u);
    for (const char c : texts[0])
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
}
// The program's own standard error, caught in a file while it lives.
class standard_error_capture {
public:
    // saved_ is initialised before this body runs, so it still refers to the original standard
    // error. After dup2 the file stays open through STDERR_FILENO, and the first descriptor can be
    // closed.
    explicit standard_error_capture(const std::string& path)
    {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~standard_error_capture()
    {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved_ descriptor twice.
    standard_error_capture(const standard_error_capture&) = delete;
    standard_error_capture& operator=(const standard_error_capture&) = delete;

private:
    int saved_ = ::dup(STDERR_FILENO);
};

TEST_F(desktop_file_chooser_test, a_failing_chooser_has_its_word_logged_quoted_and_none_passes_raw)
{
    struct case_ {
        const char* what;
        std::string script;  // the scripted zenity's body
        std::string logged;
    };
    // Exit code 255 is still a normal exit, so it is reported as a number. In the last case one
    // byte more than the quoting limit is kept, which is how the log knows to end the quote with
    // "...".
    const case_ cases[] = {
        {"bytes that are no text", "printf 'cannot\\001\\377\\nsecond line' >&2\nexit 255\n",
         "zenity exited with 255; its standard error: cannot\\x01\\xFF\\nsecond line"},
        {"no word", "exit 3\n", "zenity exited with 3"},
        // Far more than a pipe holds: the chooser is never left blocked on it.
        {"100 KB", "head -c 100000 /dev/zero | tr '\\0' e >&2\nexit 255\n",
         "zenity exited with 255; its standard error: " + std::string(kelo::quoted_long_text_limit, 'e') + "..."},
    };
    // The desktop's chooser as the dialog finds it, on PATH.
    const kelo::test::scoped_environment_variable path("PATH", folder_.string() + ":/usr/bin:/bin");
    for (const auto& c : cases) {
        // The test's folder comes first on PATH, so the bare name zenity finds this script before
        // an installed one; the other folders supply head and tr.
        kelo::test::write_text_file(folder_ / "zenity", "#!/bin/sh\n" + c.script);
        ::chmod((folder_ / "zenity").c_str(), 0700);
        kelo::test::log_capture capture;
        kelo::gl::open_file_choice choice;
        {
            // Lives only for the dialog call, so whatever the file holds was written during it.
            const standard_error_capture standard_error(folder_ / "stderr.txt");
            choice = kelo::gl::open_file_dialog("All\0*.*\0", "", nullptr);
        }
        EXPECT_EQ(choice.result, choice_outcome::failed) << c.what;
        // An empty file shows that the script's complaints went into the chooser's pipe and not to
        // the inherited standard error.
        EXPECT_EQ(fs::file_size(folder_ / "stderr.txt"), 0u) << c.what;
        const auto texts = capture.take_texts();
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(texts[0], "open_file_dialog : the file chooser failed : " + c.logged) << c.what;
    }
}

}  // namespace
