#pragma once

#include <functional>
#include <string>

namespace kelo::platform {

enum class message_box_icon { error, warning, information };

// A modal box with one OK button; returns when the user has closed it, true.
// It never blocks a process that cannot show it: without a usable display,
// with KELO_NO_MESSAGE_BOX=1 in the environment, or when the system box
// fails, the text is logged instead, quoted on one line as outside text (it
// may repeat one as it came), and the call returns false at once (OK, the
// only answer, is the default).
bool show_message_box(const std::string& caption, const std::string& text,
                      message_box_icon icon = message_box_icon::error);

// Takes the boxes instead of the platform (tests); its result is what
// show_message_box returns. An empty handler restores the platform's boxes.
using message_box_handler =
    std::function<bool(const std::string& caption, const std::string& text, message_box_icon icon)>;
void set_message_box_handler(message_box_handler handler);

namespace detail {
// The platform's own box; false when it could not be shown.
bool show_system_message_box(const std::string& caption, const std::string& text, message_box_icon icon);
}  // namespace detail

}  // namespace kelo::platform
