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
    // Asks the window system for the place (unless swp_nomove) and the
    // size (unless swp_nosize); a resize alone leaves the window where the
    // desktop has it. The window's rect stays what the window system last
    // said until it answers: a window manager may answer late, keep
    // another size or refuse.
    void set_window_rect(int x, int y, int width, int height, std::uint32_t flags) override;
    // The place and size the window system last gave the window, by its
    // notices (the window's move and size messages), whoever asked; before
    // its first notice, the place and size it was made with.
    void get_window_rect(int& x, int& y, int& width, int& height) const override;
    // A move is handled here; a size message goes on (returns false) only
    // when it brings a new size, not for a minimise or a size it has.
    bool window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam) override;
    void set_window_fullscreen() override;
    void set_keyboard_focus() override;
    bool is_visible() const override;
    bool is_iconic() const override;

    const std::string& get_title() const { return title_; }
    void set_title(const std::string& title);
    // The window's icon from RGBA pixels, rows top to bottom.
    bool set_icon(const std::uint8_t* rgba, int width, int height);

    // A pixel format for a context type, probed on a hidden dummy window;
    // -1 for type 0 (the window's own) or when there is none.
    static int choose_pixel_format(int context_type);

private:
    // The pointer's desktop point at the message being handled, in this
    // window where the window system had it then: its notices come in
    // order with the pointer's events.
    std::uint64_t point_from_last_place() const;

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
