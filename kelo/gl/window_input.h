#pragma once

namespace kelo::gl {

// Where the window procedure delivers mouse and keyboard input: the UI
// toolkit's interface implements it and registers itself with the window
// manager. The procedure does not use the results.
class window_input {
public:
    virtual ~window_input() = default;

    // The pointer moved with no button held; window pixels.
    virtual void update_mouse(int x, int y) = 0;
    // A press (kind 0), release (1), double click (4), wheel up (5) or down (6),
    // or a move with a button held (button and kind -1). Buttons: 0 left,
    // 1 middle, 2 right.
    virtual bool mouse_input(int x, int y, int button, int kind) = 0;
    // A virtual key went down (state 1, also when repeated) or up (state 3).
    virtual bool keyboard_event(int key, const int& state) = 0;
    // A typed character of the program's 8-bit text.
    virtual bool treat_char_input(char c) = 0;
    // The window lost the keyboard focus. A button held now keeps its
    // release: the platform reports one that went to another window.
    virtual void focus_lost() {}
    // The pointer left the window: until it moves in again, nothing is
    // under it here.
    virtual void pointer_left() {}
};

}  // namespace kelo::gl
