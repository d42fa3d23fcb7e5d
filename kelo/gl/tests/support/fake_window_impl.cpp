/*
 * Stands in for a real window by keeping a handle and a rectangle in memory, and enters and leaves
 * the window manager's list as it is made and destroyed.
 */
#include "kelo/gl/tests/support/fake_window.h"

#include "kelo/gl/gl_window_manager.h"

namespace kelo::test {

fake_window::fake_window(gl::window_handle handle, int x, int y, int width, int height)
    : handle_(handle), x_(x), y_(y), width_(width), height_(height)
{
    gl::gl_window_manager::instance()->add_window(this);
}

fake_window::~fake_window()
{
    destroy();
}

void fake_window::destroy()
{
    // Lets a test call destroy() itself: the destructor's second call then finds no handle and
    // stops.
    if (handle_ == 0)
        return;
    if (gl::gl_window_manager* manager = gl::gl_window_manager::instance())
        manager->remove_window(this);
    // Cleared last, so get_handle() still answers during remove_window.
    handle_ = 0;
}

void fake_window::set_window_rect(int x, int y, int width, int height, std::uint32_t)
{
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
}

void fake_window::get_window_rect(int& x, int& y, int& width, int& height) const
{
    x = x_;
    y = y_;
    width = width_;
    height = height_;
}

bool fake_window::window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam)
{
    if (before_event)
        before_event(message);
    return base_window_event(message, wparam, lparam);
}

}  // namespace kelo::test
