#pragma once

struct SDL_Window;

namespace kelo::gl::sdl {

// Requests to the window system for a window's place and size. Neither SDL
// nor the caller is told anything: the window system answers, when it
// does, with its notice of where the window is (sdl_window_notices.h).
// SDL's own calls store the request as the answer, and a
// window manager that answers late or refuses would leave SDL (and its
// pointer, which it keeps inside the size it believes) with that.

// Asks for the window's top-left corner at (x, y) on the desktop.
void ask_for_place(SDL_Window* window, int x, int y);

// Asks for that size. A window of fixed size says so to the window manager
// by its least and largest sizes; they become this size first.
void ask_for_size(SDL_Window* window, int width, int height);

}  // namespace kelo::gl::sdl
