#pragma once

#include "kelo/gl/window_input.h"

#include <string>
#include <vector>

namespace kelo::test {

// A window input that writes down every call as a line of text, so a test
// compares what reached the toolkit with a table: "update_mouse 3 4",
// "mouse_input 3 4 0 4", "keyboard_event 122 1", "treat_char_input 233",
// "focus_lost", "pointer_left".
class input_recorder : public gl::window_input {
public:
    // Registers itself with the window manager; unregisters on destruction.
    input_recorder();
    ~input_recorder() override;

    void update_mouse(int x, int y) override;
    bool mouse_input(int x, int y, int button, int kind) override;
    bool keyboard_event(int key, const int& state) override;
    bool treat_char_input(char c) override;
    void focus_lost() override;
    void pointer_left() override;

    // The calls since the last take().
    std::vector<std::string> take();

private:
    std::vector<std::string> calls_;
};

}  // namespace kelo::test
