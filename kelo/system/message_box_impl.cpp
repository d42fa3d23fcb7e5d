#include "kelo/system/message_box.h"

#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/system/hook.h"

#include <charconv>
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

// The system box may fork the process it runs in, and a child forked from
// a process of several threads can hang for ever on a lock another thread
// held (the sanitizer's allocator's). So the box comes from a fresh process
// where the executable serves its boxes, and from this one only while it
// has one thread.
bool show_system_box_safely(const std::string& caption, const std::string& text, message_box_icon icon)
{
    if (!detail::system_box_has_a_screen())
        return false;
    if (detail::boxes_have_their_own_process())
        return detail::show_box_in_own_process({caption, text, icon});
    return detail::has_one_thread() && detail::show_system_message_box(caption, text, icon);
}

}  // namespace

bool show_message_box(const std::string& caption, const std::string& text, message_box_icon icon)
{
    if (const auto replacement = handler().get())
        return replacement(caption, text, icon);

    if (boxes_switched_off() || !display_usable() || !show_system_box_safely(caption, text, icon)) {
        log_instead(caption, text);
        return false;
    }
    return true;
}

void set_message_box_handler(message_box_handler handler_function)
{
    handler().set(std::move(handler_function));
}

namespace detail {

// The icon and the caption's size on a line, then the caption and the text
// as they came, to the end.
std::string encode_box_request(const box_request& request)
{
    return std::to_string(static_cast<int>(request.icon)) + " " + std::to_string(request.caption.size()) + "\n" +
           request.caption + request.text;
}

bool decode_box_request(const std::string& bytes, box_request& request)
{
    const char* const end = bytes.data() + bytes.size();
    int icon = -1;
    std::size_t caption_size = 0;
    const auto icon_read = std::from_chars(bytes.data(), end, icon);
    if (icon_read.ec != std::errc() || icon < 0 || icon > static_cast<int>(message_box_icon::information) ||
        icon_read.ptr == end || *icon_read.ptr != ' ')
        return false;
    const auto size_read = std::from_chars(icon_read.ptr + 1, end, caption_size);
    if (size_read.ec != std::errc() || size_read.ptr == end || *size_read.ptr != '\n' ||
        caption_size > static_cast<std::size_t>(end - size_read.ptr - 1))
        return false;
    const char* const caption = size_read.ptr + 1;
    request.icon = static_cast<message_box_icon>(icon);
    request.caption.assign(caption, caption_size);
    request.text.assign(caption + caption_size, end);
    return true;
}

bool show_box_here(const box_request& request)
{
    if (const auto replacement = handler().get())
        return replacement(request.caption, request.text, request.icon);
    return show_system_message_box(request.caption, request.text, request.icon);
}

}  // namespace detail

}  // namespace kelo::platform
