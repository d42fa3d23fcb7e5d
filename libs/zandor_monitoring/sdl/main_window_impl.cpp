#include "libs/zandor_monitoring/sdl/main_window.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_assert.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/log_stream.h"
#include "kelo/system/win32_messages.h"

namespace kelo {

main_window::main_window(const std::string& title, int x, int y, int width, int height, std::uint32_t style)
    : gl_window_sdl(title, x, y, width, height, style, true)
{
}

bool main_window::init(const std::string& skin_folder)
{
    if (!is_valid())
        return false;
    if (!gl_window_sdl::init(true, 0, true))
        return false;
    gl::gl_context* context = get_context();
    if (!context->make_current())
        return false;
    const window_rect rect = get_rect();
    wixel::wixel_interface* ui = wixel::wixel_interface::instance();
    if (ui == nullptr)
        return false;
    ui->set_screen_size(rect.width, rect.height);
    ui->initialize(skin_folder);
    context->swap_buffers();
    return true;
}

void main_window::render()
{
    // Out of sight nothing is drawn; the frame loop rests instead.
    if (!is_shown())
        return;
    gl::gl_context* context = get_context();
    context->make_current();
    const window_rect rect = get_rect();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The size the window system gave, which may not be the one asked for.
    glViewport(0, 0, viewport_side(rect.width), viewport_side(rect.height));
    KELO_GL_ASSERT();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, rect.width, 0.0, rect.height, -100.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    KELO_GL_ASSERT();
    if (wixel::wixel_interface* ui = wixel::wixel_interface::current())
        ui->draw();
    context->swap_buffers();
}

bool main_window::is_shown() const
{
    return is_visible() && !is_iconic();
}

window_rect main_window::get_rect() const
{
    window_rect rect;
    get_window_rect(rect.x, rect.y, rect.width, rect.height);
    return rect;
}

void main_window::move_to(const desktop_point& place)
{
    set_window_rect(place.x, place.y, 0, 0, swp_nosize);
}

void main_window::resize_to(int width, int height)
{
    set_window_rect(0, 0, width, height, swp_nomove);
}

void main_window::minimize()
{
    show(static_cast<int>(sw_minimize));
}

bool main_window::window_event(std::uint32_t message, std::uint64_t wparam, std::uint64_t lparam)
{
    if (message == wm_size && wparam != size_minimized)
        size_notices_.push_back({low_word(lparam), high_word(lparam)});
    // Whatever else the window is told (input, exposure, focus) may change
    // what it shows, or need it drawn again. A move shows nothing new: what
    // it uncovers, the window system asks to be drawn (an exposure); a new
    // size asks for its frame as it is laid out.
    if (wixel::wixel_interface* ui = wixel::wixel_interface::current(); ui != nullptr && message != wm_move &&
                                                                          message != wm_size)
        ui->request_frame();
    if (gl_window_sdl::window_event(message, wparam, lparam))
        return true;
    if (message != wm_size)
        return false;
    const int width = low_word(lparam);
    const int height = high_word(lparam);
    glViewport(0, 0, viewport_side(width), viewport_side(height));
    if (wixel::wixel_interface* ui = wixel::wixel_interface::current())
        ui->set_screen_size(width, height);
    return true;
}

}  // namespace kelo
