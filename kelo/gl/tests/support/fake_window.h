#pragma once

#include "kelo/gl/gl_window.h"

#include <cstdint>
#include <functional>

namespace kelo::test {

// A GL window without a platform window: the window procedure's table runs
// against it as against a real one. It is listed with the window manager
// under its handle while it lives.
class fake_window : public gl::gl_window {
public:
    fake_window(gl::window_handle handle, int x, int y, int width, int height);
    ~fake_window() override;

    void destroy() override;
    bool is_valid() const override { return handle_ != 0; }
    gl::window_handle get_handle() const override { return handle_; }
    bool init(bool, int, bool) override { return false; }
    gl::gl_context* get_context() override { return nullptr; }
    void show(int) override {}
    void show(bool) override {}
    bool is_foreground() const override { return false; }
    bool set_foreground() override { return false; }
    void set_window_rect(int x, int y, int width, int height, std::uint32_t flags) override;
    void get_window_rect(int& x, int& y, int& width, int& height) const override;
    void set_window_fullscreen() override {}
    void set_keyboard_focus() override {}
    bool is_visible() const override { return true; }
    bool is_iconic() const override { return false; }
    // Runs before_event first when set (a test's way to throw), then the base table.
    bool window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam) override;

    std::function<void(std::uint32_t message)> before_event;

private:
    gl::window_handle handle_ = 0;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace kelo::test
