#pragma once

#include "kelo/date_time.h"
#include "kelo/log_level.h"

#include <cstdint>
#include <string>

namespace kelo {

struct log_message {
    std::int64_t id = -1;
    date_time date;
    std::string module;
    log_level level = log_level::info;
    std::string message;
    std::string server_name;
    // Where a message from another host really came from (its dotted
    // address, as the network saw it); empty for a local message.
    std::string source;
};

}  // namespace kelo
