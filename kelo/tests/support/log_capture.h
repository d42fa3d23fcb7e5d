#pragma once

#include "kelo/log_message.h"

#include <string>
#include <vector>

namespace kelo::test {

// Takes what the log manager holds, so a test sees only the messages of its
// own steps. Construct it before the steps; take() drains what they logged.
class log_capture {
public:
    log_capture();

    std::vector<log_message> take();
    // The texts of what was logged since the last take().
    std::vector<std::string> take_texts();
    // Number of messages since the last take() whose text contains the part.
    int count_containing(const std::string& part);
};

}  // namespace kelo::test
