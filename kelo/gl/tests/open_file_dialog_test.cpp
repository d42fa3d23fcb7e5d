/*
 * Drives the file dialog through a scripted chooser, so no desktop program starts, and checks the
 * returned choice, the log and the state put back afterwards. The fixture makes a folder holding
 * run.kvr, notes the current directory and returns to it after the test. A test sets the scripted
 * answer, and sometimes a hook that acts while the dialog is open, then calls open_file_dialog
 * directly or through chosen(). The filter tests need none of this: they compare parsed lists and
 * argument vectors.
 */
#include "kelo/gl/file_chooser.h"
#include "kelo/gl/open_file_dialog.h"
#include "kelo/gl/tests/support/fake_window.h"
#include "kelo/outside_text.h"
#include "kelo/system/system_tools.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/named_pipe.h"
#include "kelo/tests/support/outside_text.h"
#include "kelo/tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using kelo::gl::choice_outcome;
using kelo::gl::file_chooser;
using kelo::gl::file_chooser_answer;
using kelo::gl::file_chooser_request;
using kelo::gl::file_filter;
using kelo::test::log_capture;
namespace fs = std::filesystem;

// Answers as told and keeps what it was asked.
class scripted_chooser : public file_chooser {
public:
    // The request is stored first, then the hook runs, then the answer is copied out. A hook can
    // therefore change files or the current directory after the dialog has asked but before it
    // looks at the answer.
    file_chooser_answer choose_file(const file_chooser_request& request) override
    {
        requests.push_back(request);
        // Calling an empty std::function throws, so a test that sets no hook must skip the call.
        if (during)
            during();
        return answer;
    }

    file_chooser_answer answer;
    std::function<void()> during;
    std::vector<file_chooser_request> requests;
};

// Counts the calls that bring the owner to the front, which is how a test sees that the keyboard
// went back to it.
class raised_window : public kelo::test::fake_window {
public:
    raised_window() : fake_window(77, 0, 0, 10, 10) {}
    bool set_foreground() override
    {
        ++raised;
        return true;
    }
    int raised = 0;
};

// A folder of its own per test, removed afterwards.
class open_file_dialog_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a dialog looks at it.
        std::ofstream(folder_ / "run.kvr") << "recording";
        // Read before any test or hook can move the process elsewhere.
        start_ = kelo::system_tools::get_current_directory();
    }
    // The current directory belongs to the whole process, so a change would leak into later tests.
    // This runs before temp_ is destroyed, so the process has left the folder by the time it is
    // removed.
    void TearDown() override
    {
        kelo::system_tools::change_directory(start_);
    }

    // Replaces the whole scripted answer but leaves the hook as it is. The empty folder argument
    // makes the dialog start in the current directory.
    kelo::gl::open_file_choice chosen(const fs::path& path)
    {
        chooser_.answer = {choice_outcome::chosen, path.string(), ""};
        return kelo::gl::open_file_dialog(filter_, "", &window_, chooser_);
    }

    // Descriptions and patterns alternate, each ended by a null. The literal's own terminator
    // follows the last written one, and that empty entry ends the list. It has to stay a char
    // pointer: a std::string built from it would stop after the first description.
    const char* filter_ = "Recordings (*.kvr)\0*.kvr\0All files\0*.*\0";
    // Must stay above folder_: members are initialised in declaration order, and folder_ copies
    // this path.
    kelo::test::temp_folder temp_;
    const fs::path folder_{temp_.path()};
    std::string start_;
    scripted_chooser chooser_;
    raised_window window_;
};

TEST(file_filter, the_windows_list_becomes_descriptions_with_their_patterns)
{
    // The second entry splits at the semicolon and loses the space after it, giving *.xml and
    // *.cfg. The third turns *.* into *, because outside Windows *.* would miss names without a
    // dot.
    const auto filters = kelo::gl::parse_file_filter("Recordings (*.kvr)\0*.kvr\0Settings\0*.xml; *.cfg\0All\0*.*\0");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, "Recordings (*.kvr)");
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.kvr"});
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.xml", "*.cfg"}));
    EXPECT_EQ(filters[2].patterns, std::vector<std::string>{"*"});

    EXPECT_TRUE(kelo::gl::parse_file_filter(nullptr).empty());
    EXPECT_TRUE(kelo::gl::parse_file_filter("").empty());
    // A description without patterns ends the list.
    EXPECT_EQ(kelo::gl::parse_file_filter("A\0*.a\0B\0").size(), 1u);
}

TEST(file_filter, each_chooser_gets_its_own_filter_syntax_as_whole_arguments)
{
    file_chooser_request request;
    // The second description holds the characters both choosers use as separators, a bar and a
    // newline. Each becomes a slash, so "Pipes | and\nlines" is passed as "Pipes / and/lines" and
    // cannot split a filter in two.
    request.filters = {{"Recordings (*.kvr)", {"*.kvr"}}, {"Pipes | and\nlines", {"*.a", "*.b"}}};
    request.folder = "/data/my recordings";
    // The folder gains a closing slash so that zenity opens it instead of taking its last part as
    // a file name. The space needs no quoting, since each element is one whole argument.
    EXPECT_EQ(kelo::gl::zenity_arguments(request),
              (std::vector<std::string>{"zenity", "--file-selection", "--filename=/data/my recordings/",
                                        "--file-filter=Recordings (*.kvr) | *.kvr",
                                        "--file-filter=Pipes / and/lines | *.a *.b"}));
    // Here all filters share one argument, a line for each, with the patterns before the
    // description: the reverse of zenity's order.
    EXPECT_EQ(kelo::gl::kdialog_arguments(request),
              (std::vector<std::string>{"kdialog", "--getopenfilename", "/data/my recordings",
                                        "*.kvr|Recordings (*.kvr)\n*.a *.b|Pipes / and/lines"}));

    // With nothing set, zenity gets no option at all, while kdialog still gets "." as its start
    // folder.
    const file_chooser_request bare;
    EXPECT_EQ(kelo::gl::zenity_arguments(bare), (std::vector<std::string>{"zenity", "--file-selection"}));
    EXPECT_EQ(kelo::gl::kdialog_arguments(bare), (std::vector<std::string>{"kdialog", "--getopenfilename", "."}));
}

TEST_F(open_file_dialog_test, the_chooser_is_asked_with_the_filters_and_the_folder)
{
    // Cancelling is enough here: the request is recorded before the answer is given.
    chooser_.answer.result = choice_outcome::cancelled;
    kelo::gl::open_file_dialog(filter_, folder_.string(), &window_, chooser_);
    ASSERT_EQ(chooser_.requests.size(), 1u);
    EXPECT_EQ(chooser_.requests[0].folder, folder_.string());
    ASSERT_EQ(chooser_.requests[0].filters.size(), 2u);
    EXPECT_EQ(chooser_.requests[0].filters[1].description, "All files");

    // No folder given: the chooser starts in the current one, named.
    kelo::gl::open_file_dialog(filter_, "", &window_, chooser_);
    ASSERT_EQ(chooser_.requests.size(), 2u);
    EXPECT_EQ(chooser_.requests[1].folder, start_);
}

TEST_F(open_file_dialog_test, an_existing_file_is_returned_and_the_owner_gets_the_keyboard_back)
{
    const kelo::gl::open_file_choice choice = chosen(folder_ / "run.kvr");
    EXPECT_EQ(choice.result, choice_outcome::chosen);
    EXPECT_EQ(choice.path, (folder_ / "run.kvr").string());
    EXPECT_EQ(choice.reason, "");
    // Exactly once: neither forgotten nor repeated.
    EXPECT_EQ(window_.raised, 1);
}

TEST_F(open_file_dialog_test, cancelling_returns_nothing_and_restores_the_folder_and_the_owner)
{
    chooser_.answer.result = choice_outcome::cancelled;
    // Stands for a chooser that leaves the process in another directory; the dialog has to undo
    // that even when nothing was chosen.
    chooser_.during = [&] { kelo::system_tools::change_directory(folder_.string()); };
    log_capture capture;
    const kelo::gl::open_file_choice choice = kelo::gl::open_file_dialog(filter_, "", &window_, chooser_);
    EXPECT_EQ(choice.result, choice_outcome::cancelled);
    EXPECT_EQ(choice.path, "");
    EXPECT_EQ(choice.reason, "");
    EXPECT_EQ(kelo::system_tools::get_current_directory(), start_);
    EXPECT_EQ(window_.raised, 1);
    // Cancelling is an ordinary outcome, so it leaves no log line.
    EXPECT_TRUE(capture.take().empty());
}

TEST_F(open_file_dialog_test, an_answer_that_is_not_an_existing_regular_file_is_refused_and_logged_with_why)
{
    // The chosen file vanished before the dialog returned.
    chooser_.during = [&] { fs::remove(folder_ / "run.kvr"); };
    log_capture capture;
    kelo::gl::open_file_choice choice = chosen(folder_ / "run.kvr");
    EXPECT_EQ(choice.result, choice_outcome::refused);
    EXPECT_EQ(choice.path, "");
    EXPECT_EQ(choice.reason, (folder_ / "run.kvr").string() + " does not exist.");
    // The logged line is the returned reason behind the function's name. Taking the texts also
    // empties the capture, so the loop below can expect exactly one line for each case.
    EXPECT_EQ(capture.take_texts(),
              std::vector<std::string>{"open_file_dialog : " + (folder_ / "run.kvr").string() + " does not exist."});

    chooser_.during = nullptr;
    // Opening a pipe for reading can block until a writer appears, so it has to be refused by its
    // type.
    ASSERT_TRUE(kelo::test::make_named_pipe(folder_ / "pipe.kvr"));
    struct case_ {
        fs::path path;
        const char* why;
    };
    // A link to itself: the system cannot reach what it names, and says why.
    fs::create_symlink("loop.kvr", folder_ / "loop.kvr");
    // Each path names something that is there, so "does not exist" would be the wrong reason. The
    // words in parentheses are the system's own message for a link loop, which ties this case to
    // that wording.
    const case_ cases[] = {{folder_, " is a folder."},
                           {folder_ / "pipe.kvr", " is not a regular file."},
                           {folder_ / "loop.kvr", " cannot be reached (Too many levels of symbolic links)."}};
    for (const auto& c : cases) {
        choice = chosen(c.path);
        EXPECT_EQ(choice.result, choice_outcome::refused) << c.path;
        EXPECT_EQ(choice.path, "") << c.path;
        EXPECT_EQ(choice.reason, c.path.string() + c.why);
        EXPECT_EQ(capture.take_texts(), std::vector<std::string>{"open_file_dialog : " + c.path.string() + c.why});
    }
    // An empty answer is no choice.
    EXPECT_EQ(chosen("").result, choice_outcome::cancelled);
}

TEST_F(open_file_dialog_test, a_relative_answer_is_taken_from_the_folder_the_dialog_started_in)
{
    // The answer "run.kvr" comes back as a full path, so it stays valid if the current directory
    // changes later.
    kelo::system_tools::change_directory(folder_.string());
    EXPECT_EQ(chosen("run.kvr").path, (folder_ / "run.kvr").string());
}

TEST_F(open_file_dialog_test, without_a_chooser_or_when_it_fails_an_error_is_logged_and_nothing_returned)
{
    struct case_ {
        choice_outcome outcome;
        const char* logged;
        const char* reason;
    };
    // The logged texts are only beginnings, compared from position 0; the reasons are compared
    // whole. The detail "why" shows up in the reason of a failure, but not when no chooser is
    // installed.
    const case_ cases[] = {
        {choice_outcome::unavailable, "open_file_dialog : no file chooser is installed (zenity or kdialog)",
         "no file chooser is installed (zenity or kdialog)."},
        {choice_outcome::failed, "open_file_dialog : the file chooser failed : ", "the file chooser failed (why)."},
    };
    for (const auto& c : cases) {
        // The answer carries the path of an existing file on purpose: unless the outcome is
        // chosen, the path must be ignored.
        chooser_.answer = {c.outcome, (folder_ / "run.kvr").string(), "why"};
        log_capture capture;
        const kelo::gl::open_file_choice choice = kelo::gl::open_file_dialog(filter_, "", &window_, chooser_);
        EXPECT_EQ(choice.result, c.outcome);
        EXPECT_EQ(choice.path, "");
        EXPECT_EQ(choice.reason, c.reason);
        const auto messages = capture.take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, kelo::log_level::error);
        EXPECT_EQ(messages[0].message.rfind(c.logged, 0), 0u) << messages[0].message;
    }
}


// No byte of an answer is logged raw: every line is short and holds no
// control byte.
void expect_quoted_only(const std::vector<std::string>& texts)
{
    for (const auto& text : texts) {
        EXPECT_LT(text.size(), 300u) << text.substr(0, 300);
        // The cast matters where char is signed: a UTF-8 byte such as 0xc3 would be negative there
        // and count as below 0x20.
        for (const char c : text)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << text.substr(0, 300);
    }
}

TEST_F(open_file_dialog_test, an_answer_that_cannot_be_a_path_is_refused_before_use)
{
    // Because 7 and 256 share no factor, each run of 256 bytes holds every byte value once. Index
    // 38 gives 266 % 256 = 10, a newline, which is why this answer is refused as more than one
    // line.
    std::string binary(65536, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7 % 256);
    const std::string existing = (folder_ / "run.kvr").string();
    struct case_ {
        const char* what;
        std::string answer;
        const char* problem;
    };
    // The middle two answers begin with the path of an existing file, so cutting the text at the
    // first bad byte would wrongly succeed. The last is one slash and 5000 letters, hence 5001
    // bytes.
    const case_ cases[] = {
        {"64 KB of binary", binary, "(65536 bytes: more than one line)"},
        {"two lines", existing + "\n" + existing, "more than one line"},
        {"a control byte", existing + "\x1b[2J", "control bytes"},
        {"longer than a path", "/" + std::string(5000, 'a'), "(5001 bytes: longer than 4096 bytes)"},
    };
    for (const auto& c : cases) {
        log_capture capture;
        const kelo::gl::open_file_choice choice = chosen(c.answer);
        EXPECT_EQ(choice.result, choice_outcome::refused) << c.what;
        EXPECT_EQ(choice.path, "") << c.what;
        EXPECT_NE(choice.reason.find(c.problem), std::string::npos) << c.what;
        expect_quoted_only({choice.reason});
        const auto texts = capture.take_texts();
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_NE(texts[0].find("the chooser answered no file path"), std::string::npos) << c.what;
        EXPECT_NE(texts[0].find(c.problem), std::string::npos) << c.what;
        expect_quoted_only(texts);
    }
    // A name in UTF-8 is a path like any other.
    std::ofstream(folder_ / "r\xc3\xa9sum\xc3\xa9.kvr") << "recording";
    // Each accented letter is two bytes above 0x7f, which must not be mistaken for control bytes.
    EXPECT_EQ(chosen(folder_ / "r\xc3\xa9sum\xc3\xa9.kvr").path, (folder_ / "r\xc3\xa9sum\xc3\xa9.kvr").string());
}
TEST_F(open_file_dialog_test, hostile_bytes_of_a_chosen_name_or_a_failure_are_logged_in_one_line_of_valid_utf8)
{
    // The longest a quoted text may become, plus 200 bytes for the message and the folder around
    // it.
    constexpr std::size_t bound = kelo::test::quoted_at_most(kelo::quoted_long_text_limit) + 200;
    for (const auto& hostile : kelo::test::hostile_texts()) {
        // No file of this name is made, so the answer is refused whether its bytes or its absence
        // are noticed first.
        const fs::path absent = folder_ / ("absent " + hostile.text);
        chooser_.answer = {choice_outcome::chosen, absent.string(), ""};
        const file_chooser_answer failed = {choice_outcome::failed, "", hostile.text};
        const file_chooser_answer missing = {choice_outcome::unavailable, "", hostile.text};
        // The list holds copies, so assigning chooser_.answer in the body does not alter the
        // answers still to come.
        for (const file_chooser_answer& answer : {chooser_.answer, failed, missing}) {
            chooser_.answer = answer;
            log_capture capture;
            EXPECT_NE(kelo::gl::open_file_dialog(filter_, "", &window_, chooser_).result, choice_outcome::chosen);
            const auto texts = capture.take_texts();
            ASSERT_EQ(texts.size(), 1u) << hostile.what;
            kelo::test::expect_clean_log_texts(texts, hostile.what, 0, bound);
        }
    }
}

}  // namespace
