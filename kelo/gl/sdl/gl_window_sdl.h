#pragma once

#include "kelo/gl/gl_window.h"
#include "kelo/gl/sdl/gl_context_sdl.h"

#include <cstdint>
#include <string>

struct SDL_Window;

namespace kelo::gl {

// A GL window made with SDL. A style without a caption (ws_popup) gives a
// borderless window. The pixel format (RGBA8, depth 16, stencil 8, double
// buffered) is fixed when the window is made.
class gl_window_sdl : public gl_window {
public:
    gl_window_sdl(std::string title, int x, int y, int width, int height, std::uint32_t style, bool show);
    ~gl_window_sdl() override;

    void destroy() override;
    bool is_valid() const override;
    window_handle get_handle() const override;
    bool init(bool vsync, int context_type, bool make_current_now) override;
    gl_context_sdl* get_context() override;
    void show(int command) override;
    void show(bool visible) override;
    bool is_foreground() const override;
    // Raises the window and asks for the input focus; no input is faked.
    bool set_foreground() override;
    // A resize without a move (swp_nomove) leaves the window where the
    // desktop has it now, even when another program moved it since. A
    // size asked for is stored as the window system gave it: a window
    // manager may keep another.
    void set_window_rect(int x, int y, int width, int height, std::uint32_t flags) override;
    // The geometry last set, or the place and size the window system gave
    // the window from outside once its message came.
    void get_window_rect(int& x, int& y, int& width, int& height) const override;
    void set_window_fullscreen() override;
    void set_keyboard_focus() override;
    bool is_visible() const override;
    bool is_iconic() const override;
    bool window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam) override;

    const std::string& get_title() const { return title_; }
    void set_title(const std::string& title);
    // The window's icon from RGBA pixels, rows top to bottom.
    bool set_icon(const std::uint8_t* rgba, int width, int height);

    // A pixel format for a context type, probed on a hidden dummy window;
    // -1 for type 0 (the window's own) or when there is none.
    static int choose_pixel_format(int context_type);

private:
    // The pointer's desktop point at the message being handled, in this
    // window as it was last placed. The window system gives a mouse event's
    // point in the window where it had it then: a move asked for just
    // before may not have reached it, as after a drag let go and at once
    // pressed again on the title bar it carried.
    std::uint64_t point_from_last_place() const;
    // SDL resizes a fixed-size window by also moving it to the place SDL
    // last heard of: SDL and this window first take the desktop's place.
    void take_desktop_place();
    // After a size was asked for: the size the window has. A window manager
    // that keeps its own (a tiling one) leaves SDL believing the asked
    // one, and SDL would keep the pointer inside that: SDL is told too.
    void take_desktop_size();

    std::string title_;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    window_handle handle_ = 0;
    SDL_Window* window_ = nullptr;
    gl_context_sdl context_;
};

}  // namespace kelo::gl
