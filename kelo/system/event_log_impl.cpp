/*
 * Sends each entry to the replacement sink when one is set, else to the system log. The sink is
 * fetched as a copy, so it runs outside the hook's lock.
 */
#include "kelo/system/event_log.h"

#include "kelo/system/hook.h"

namespace kelo::platform {

namespace {

hook<event_log_sink>& sink()
{
    static hook<event_log_sink> instance;
    return instance;
}

}  // namespace

bool write_to_event_log(const std::string& source, const std::string& message, int type)
{
    if (const auto replacement = sink().get())
        return replacement(source, message, type);
    return detail::write_to_system_log(source, message, type);
}

void set_event_log_sink(event_log_sink sink_function)
{
    sink().set(std::move(sink_function));
}

}  // namespace kelo::platform
