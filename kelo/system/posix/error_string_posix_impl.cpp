#include "kelo/system/error_string.h"

#include "kelo/string_utils.h"

#include <cerrno>
#include <string.h>
#include <utility>

namespace kelo::platform {

outside_text error_string(int code)
{
    char buffer[256] = {};
    // The GNU strerror_r: thread-safe, may return a static text instead of the buffer.
    const char* text = strerror_r(code, buffer, sizeof(buffer));
    std::string result = string_utils::format("err=%d (0x%X) ", code, static_cast<unsigned>(code));
    result += text ? text : "";
    if (!result.empty() && result.back() == '\n')
        result.pop_back();
    return outside_text(std::move(result));
}

outside_text last_error_string()
{
    return error_string(errno);
}

}  // namespace kelo::platform
