#include "kelo/system/message_box.h"

#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/system/hook.h"

#include <cstdlib>
#include <cstring>

namespace kelo::platform {

namespace {

hook<message_box_handler>& handler()
{
    static hook<message_box_handler> instance;
    return instance;
}

bool is_set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool boxes_switched_off()
{
    const char* value = std::getenv("KELO_NO_MESSAGE_BOX");
    return value && *value && std::strcmp(value, "0") != 0;
}

bool display_usable()
{
    return is_set("DISPLAY") || is_set("WAYLAND_DISPLAY");
}

// A box shows outside text as it came, bytes that are no UTF-8 too: the
// log takes its caption and text as outside text, whole.
void log_instead(const std::string& caption, const std::string& text)
{
    INFO.module("system") << "Message box not shown (" << outside_text(caption) << "): " << outside_long_text(text);
}

}  // namespace

bool show_message_box(const std::string& caption, const std::string& text, message_box_icon icon)
{
    if (const auto replacement = handler().get())
        return replacement(caption, text, icon);

    if (boxes_switched_off() || !display_usable() || !detail::show_system_message_box(caption, text, icon)) {
        log_instead(caption, text);
        return false;
    }
    return true;
}

void set_message_box_handler(message_box_handler handler_function)
{
    handler().set(std::move(handler_function));
}

}  // namespace kelo::platform
