#include "kelo/log_manager.h"

#include "kelo/string_utils.h"
#include "kelo/system/platform.h"

#include <cstdio>

namespace kelo {

const char* log_level_to_string(log_level level)
{
    switch (level) {
    case log_level::info: return "INFO";
    case log_level::warning: return "WARNING";
    case log_level::error: return "ERROR";
    case log_level::debug: return "DEBUG";
    case log_level::android: return "ANDROID";
    case log_level::verbose: return "VERBOSE";
    }
    return "";
}

namespace {

std::string local_server_name()
{
    std::string name = platform::get_host_name();
    if (name.empty())
        name = "localhost";
    return string_utils::to_lower(name);
}

}  // namespace

log_manager::log_manager() : server_name_(local_server_name())
{
    // Every level, then VERBOSE off: nothing records VERBOSE unless asked to.
    level_mask_.store(63u & ~(1u << 5));
}

void log_manager::log(const std::string& text, const log_level& level, const std::string& module,
                      const date_time& date, const std::string& server_name)
{
    const auto value = static_cast<std::int32_t>(level);
    if (level == log_level::debug || is_stopped() || value < 0 || value > 5)
        return;
    if (level == log_level::verbose && !is_level_recorded(level))
        return;

    log_message message;
    message.id = next_id_.fetch_add(1, std::memory_order_relaxed);
    message.date = date;
    message.module = complete_module(module);
    message.level = level;
    message.message = text;
    message.server_name = server_name.empty() ? server_name_ : server_name;

    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    pending_.push_back(std::move(message));
}

std::string log_manager::complete_module(const std::string& module) const
{
    if (module.empty())
        return root_module_;
    if (module.compare(0, root_module_.size(), root_module_) == 0)
        return module;
    return root_module_ + "." + module;
}

std::vector<log_message> log_manager::take_pending()
{
    std::vector<log_message> taken;
    std::lock_guard<std::recursive_mutex> lock(pending_mutex_);
    taken.swap(pending_);
    return taken;
}

bool log_manager::is_level_recorded(log_level level) const
{
    const auto bit = static_cast<std::int32_t>(level);
    if (bit < 0 || bit >= 32)
        return false;
    return (level_mask_.load(std::memory_order_relaxed) >> bit) & 1u;
}

void log_manager::set_level_recorded(log_level level, bool recorded)
{
    const auto bit = static_cast<std::int32_t>(level);
    if (bit < 0 || bit >= 32)
        return;
    if (recorded)
        level_mask_.fetch_or(1u << bit);
    else
        level_mask_.fetch_and(~(1u << bit));
}

void log_manager::stop()
{
    stopped_.store(true, std::memory_order_release);
}

namespace detail {

void log_text(const std::string& text, log_level level, const std::string& module)
{
    if (log_manager* manager = log_manager::instance()) {
        manager->log(text, level, module, date_time::now(), std::string());
        return;
    }
    // Only while the log manager itself is being built; after shutdown messages are lost.
    if (!singletons_closed() && level != log_level::debug && level != log_level::verbose)
        std::fprintf(stderr, "[%s] %s\n", log_level_to_string(level), text.c_str());
}

}  // namespace detail

}  // namespace kelo
