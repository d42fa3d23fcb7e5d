#include "kelo/system/message_box.h"
#include "kelo/system/posix/tests/box_process/box_stand_in.h"
#include "kelo/tests/support/environment_variable.h"
#include "kelo/tests/support/log_capture.h"
#include "kelo/tests/support/temp_folder.h"
#include "kelo/tests/support/text_file.h"
#include "kelo/threading/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <string>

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

}  // namespace
}  // namespace kelo::test
