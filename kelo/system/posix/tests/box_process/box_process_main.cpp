#include "kelo/singleton.h"
#include "kelo/system/message_box.h"
#include "kelo/system/posix/tests/box_process/box_stand_in.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <unistd.h>

namespace kelo::test {

bool stand_in_for_the_screen(const std::string& caption, const std::string& text, platform::message_box_icon icon)
{
    const char* folder = std::getenv(stand_in_folder_variable);
    const char* answer = std::getenv(stand_in_answer_variable);
    if (folder == nullptr || answer == nullptr)
        return false;
    const std::string in = std::string(folder) + "/";
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    write_text_file(in + "threads", std::to_string(std::distance(begin(tasks), end(tasks))));
    write_text_file(in + "caption", caption);
    write_text_file(in + "text", text);
    write_text_file(in + "icon", std::to_string(static_cast<int>(icon)));
    if (std::string(answer) == "dies")
        ::kill(::getpid(), SIGKILL);
    return std::string(answer) == "shown";
}

}  // namespace kelo::test

int main(int argc, char** argv)
{
    // Only a box process keeps the stand-in: it ends in the next call.
    kelo::platform::set_message_box_handler(kelo::test::stand_in_for_the_screen);
    kelo::platform::serve_message_box_if_asked();
    kelo::platform::set_message_box_handler({});
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    kelo::destroy_singletons();
    return result;
}
