/*
 * Compares an item's type code with the one a caller expects, and logs a mismatch only in the
 * debug mode.
 */
#include "kelo/gl/ui/wixel/item_type.h"

#include "kelo/config_singleton.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/rate_limiter.h"

#include <string>

namespace kelo::wixel {

bool verify_item_type(const item* it, std::int32_t expected)
{
    if (it && it->type() == expected)
        return true;
    const config_singleton* config = config_singleton::instance();
    if (!config || !config->get_toggle(toggle_dev_mode_debug))
        return false;
    // Static, so one limiter serves every call: a mismatch on one item can keep another item's out
    // of the log for those 5 seconds.
    static rate_limiter limiter(5000);
    const std::string id = it ? std::to_string(it->get_id()) : "(none)";
    const std::string actual = it ? std::to_string(it->type()) : "(none)";
    log_rate_limited(limiter, log_level::warning,
                     "Unexpected UI item type for item '" + id + "'. Expected type '" + std::to_string(expected) +
                         "'. Actual type '" + actual + "'");
    return false;
}

}  // namespace kelo::wixel
