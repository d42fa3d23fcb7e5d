#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelo {

// The program's main window as the application drives it.
struct window_rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const window_rect&, const window_rect&) = default;
};

// A size in desktop pixels.
struct desktop_size {
    int width = 0;
    int height = 0;

    friend bool operator==(const desktop_size&, const desktop_size&) = default;
};

// A point on the desktop.
struct desktop_point {
    int x = 0;
    int y = 0;

    friend bool operator==(const desktop_point&, const desktop_point&) = default;
};

class app_window {
public:
    virtual ~app_window() = default;

    // One frame of the interface; a window out of sight draws nothing.
    virtual void render() = 0;
    // False while the window is minimised or hidden: nothing drawn would be seen.
    virtual bool is_shown() const = 0;
    // Position and size in desktop pixels, as the window system last gave
    // them: what the window is laid out, drawn and hit-tested by.
    virtual window_rect get_rect() const = 0;
    // Requests to the window system, which answers when it does (a window
    // manager may answer late, give another place or size, or refuse):
    // get_rect tells the answer once it comes. The size stays with a move,
    // the place with a resize.
    virtual void move_to(const desktop_point& place) = 0;
    virtual void resize_to(int width, int height) = 0;
    // The sizes the window system's notices gave since the last call, one
    // for each notice, oldest first: a request granted or clamped, a
    // refusal (the size the window has, again), or a size nobody here
    // asked for. A notice of a minimised window gives none.
    virtual std::vector<desktop_size> take_size_notices() = 0;
    virtual void minimize() = 0;
    virtual void set_title(const std::string& title) = 0;
    // RGBA pixels, rows top to bottom.
    virtual bool set_icon(const std::uint8_t* rgba, int width, int height) = 0;
};

// What the application needs of the desktop.
class app_platform {
public:
    virtual ~app_platform() = default;

    // The main window, borderless, shown, with its GL context current and
    // the toolkit initialised with the skin folder. Null, with the reason in
    // error, when the window or its GL context cannot be made.
    virtual std::unique_ptr<app_window> create_window(const std::string& title, const window_rect& rect,
                                                      const std::string& skin_folder, std::string& error) = 0;
    // Opens a file with the desktop's program for it.
    virtual bool open_with_desktop(const std::string& path) = 0;
    // Ends the frame loop with the code.
    virtual void post_quit(int exit_code) = 0;
    // After a frame is drawn: deletes the GL textures released meanwhile.
    virtual void end_frame() = 0;
    // Where the pointer was on the desktop when the window message being
    // handled was made. Mouse records give points in the window as it stood
    // then; the window may have moved since.
    virtual desktop_point pointer_at_message() const = 0;
    // The screens of the desktop, in desktop pixels: each display, or each
    // part of a display made of monitors side by side.
    virtual std::vector<window_rect> get_screens() = 0;
};

}  // namespace kelo
