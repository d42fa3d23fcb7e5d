/*
 * Gives tests the log manager's pending messages. The text and count helpers both go through
 * take(), so each call empties the log: a second question about the same steps no longer finds
 * their messages.
 */
#include "kelo/tests/support/log_capture.h"

#include "kelo/log_manager.h"

namespace kelo::test {

log_capture::log_capture()
{
    take();
}

std::vector<log_message> log_capture::take()
{
    return log_manager::instance()->take_pending();
}

std::vector<std::string> log_capture::take_texts()
{
    std::vector<std::string> texts;
    for (const auto& message : take())
        texts.push_back(message.message);
    return texts;
}

int log_capture::count_containing(const std::string& part)
{
    int count = 0;
    for (const auto& message : take())
        if (message.message.find(part) != std::string::npos)
            ++count;
    return count;
}

}  // namespace kelo::test
