/*
 * Turns each input call into a line of text in arrival order, and hands the lines over when the
 * test takes them. While it lives it is the window manager's input, unless another one is set in
 * its place.
 */
#include "kelo/gl/tests/support/input_recorder.h"

#include "kelo/gl/gl_window_manager.h"

namespace kelo::test {

input_recorder::input_recorder()
{
    gl::gl_window_manager::instance()->set_window_input(this);
}

input_recorder::~input_recorder()
{
    // Unregisters only itself: if a later input has taken its place, that one stays.
    if (gl::gl_window_manager* manager = gl::gl_window_manager::instance())
        if (manager->get_window_input() == this)
            manager->set_window_input(nullptr);
}

void input_recorder::update_mouse(int x, int y)
{
    calls_.push_back("update_mouse " + std::to_string(x) + " " + std::to_string(y));
}

bool input_recorder::mouse_input(int x, int y, int button, int kind)
{
    calls_.push_back("mouse_input " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button) +
                     " " + std::to_string(kind));
    return true;
}

bool input_recorder::keyboard_event(int key, const int& state)
{
    calls_.push_back("keyboard_event " + std::to_string(key) + " " + std::to_string(state));
    return true;
}

bool input_recorder::treat_char_input(char c)
{
    // Through unsigned char, byte 0xE9 is written as 233, also where char is signed and would give
    // -23.
    calls_.push_back("treat_char_input " + std::to_string(static_cast<unsigned char>(c)));
    return true;
}

void input_recorder::focus_lost()
{
    calls_.push_back("focus_lost");
}

void input_recorder::pointer_left()
{
    calls_.push_back("pointer_left");
}

std::vector<std::string> input_recorder::take()
{
    std::vector<std::string> taken;
    // The swap leaves calls_ empty for the next take.
    taken.swap(calls_);
    return taken;
}

}  // namespace kelo::test
