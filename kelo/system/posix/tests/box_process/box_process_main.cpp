#include "kelo/singleton.h"
#include "kelo/system/message_box.h"
#include "kelo/system/posix/tests/box_process/box_stand_in.h"
#include "kelo/tests/support/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace kelo::test {

namespace {

// The descriptors open in this process, in order, but the one that reads them.
std::string open_descriptors()
{
    std::string numbers;
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr)
        return "unreadable";
    std::vector<int> fds;
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(listing))
            fds.push_back(std::atoi(entry->d_name));
    ::closedir(listing);
    // The directory promises no order, and the tests compare the whole string, such as "0 1 2 3".
    std::sort(fds.begin(), fds.end());
    for (const int fd : fds) {
        if (!numbers.empty())
            numbers += ' ';
        numbers += std::to_string(fd);
    }
    return numbers;
}

}  // namespace

bool stand_in_for_the_screen(const std::string& caption, const std::string& text, platform::message_box_icon icon)
{
    const char* folder = std::getenv(stand_in_folder_variable);
    const char* answer = std::getenv(stand_in_answer_variable);
    // Without both variables nothing is written and the box counts as not shown.
    if (folder == nullptr || answer == nullptr)
        return false;
    const std::string in = std::string(folder) + "/";
    // First, before the stand-in opens files of its own.
    write_text_file(in + "descriptors", open_descriptors());
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    write_text_file(in + "threads", std::to_string(std::distance(begin(tasks), end(tasks))));
    write_text_file(in + "status", read_text_file("/proc/self/status"));
    write_text_file(in + "caption", caption);
    write_text_file(in + "text", text);
    write_text_file(in + "icon", std::to_string(static_cast<int>(icon)));
    // Killed only now, so the files above are already there for the test to read.
    if (std::string(answer) == "dies")
        ::kill(::getpid(), SIGKILL);
    if (std::string(answer) == "system")
        return platform::detail::show_system_message_box(caption, text, icon);
    // Any other answer, "not shown" among them, reports the box as not shown.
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
