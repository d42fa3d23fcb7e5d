#pragma once

#include <SDL.h>

namespace kelo::gl::sdl {

// The virtual-key code of an SDL key, or 0 for keys the program has no code
// for. Letters and digits follow the keyboard layout, as virtual keys do;
// the other keys their position. Modifier keys give the side-less codes
// (vk::shift, vk::control, vk::alt); the keypad follows Num Lock.
int virtual_key_of(const SDL_Keysym& key);

// True for keys Win32 marks as extended in a key message.
bool is_extended_key(SDL_Scancode scancode);

}  // namespace kelo::gl::sdl
