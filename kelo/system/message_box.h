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
// In a box process (below) it takes the box that process was asked for.
using message_box_handler =
    std::function<bool(const std::string& caption, const std::string& text, message_box_icon icon)>;
void set_message_box_handler(message_box_handler handler);

// Called first in main, before any thread starts: the executable then shows
// its boxes from a fresh process of its own, started for each box. In such
// a process this call shows the box it was asked for and ends the process;
// one whose program has ended meanwhile ends at once with status 1, showing
// nothing. Elsewhere it returns at once (a box process's variable set by
// hand is removed, and changes nothing else). An executable that never calls it
// shows a box itself while it has one thread, and logs it otherwise: the
// system box may fork the process it runs in, which is safe with one
// thread only.
void serve_message_box_if_asked();

namespace detail {
// Whether the platform may have a box to show: false once its video found
// no screen to draw on.
bool system_box_has_a_screen();
// The platform's own box, shown by this process; false when it could not be
// shown, and at once, no box tried, when no display answers.
bool show_system_message_box(const std::string& caption, const std::string& text, message_box_icon icon);

struct box_request {
    std::string caption;
    std::string text;
    message_box_icon icon = message_box_icon::error;
};
// A box as the bytes a box process reads, and back: every byte of its texts
// kept. False when the bytes hold no box.
std::string encode_box_request(const box_request& request);
bool decode_box_request(const std::string& bytes, box_request& request);
// A box shown in this process: by the handler when one is set.
bool show_box_here(const box_request& request);

// Whether this executable serves its boxes (serve_message_box_if_asked).
bool boxes_have_their_own_process();
// Shows the box from a fresh process of this executable and waits for it to
// end; false when it could not start, died, or showed no box.
bool show_box_in_own_process(const box_request& request);
// Whether this process runs one thread.
bool has_one_thread();
}  // namespace detail

}  // namespace kelo::platform
