/*
 * Passes an object's texts to the log manager, one at a time per object, and drops them without a
 * manager.
 */
#include "kelo/network/lockable.h"

#include "kelo/date_time.h"
#include "kelo/log_manager.h"

namespace kelo::network {

void lockable::log_error(const std::string& text, log_level level)
{
    std::lock_guard<std::recursive_mutex> lock(log_mutex_);
    if (log_manager* manager = log_manager::instance())
        manager->log(text, level, get_type_name(), date_time::now(), std::string());
}

}  // namespace kelo::network
