#include "kelo/kelo_assert.h"

#include "kelo/log_manager.h"

#include <sstream>

namespace kelo {

bool kelo_assert(bool condition, const char* expression, const char* file, std::uint32_t line,
                 const char* message)
{
    if (condition)
        return true;

    std::ostringstream body;
    body << "File: " << file << "\nLine: " << line << "\nAssertion: " << expression;
    if (message)
        body << "\nMsg: " << message;
    body << "\n";

    auto report = ERROR << "KELO_ASSERT\n";
    report << body.str();
    report.flush();
    return false;
}

}  // namespace kelo
