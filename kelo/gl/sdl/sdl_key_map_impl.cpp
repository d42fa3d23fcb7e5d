/*
 * Turns SDL's key symbols and scancodes into virtual-key codes through a chain of tests in which
 * the first match wins. The symbol is tried first, for letters and digits, so the layout decides
 * those; then the scancode, by arithmetic over consecutive runs and at last by a search of two
 * tables. Keys such as the two Enters or the two Controls come out with one code, and
 * is_extended_key is the separate question that tells them apart. Nothing is remembered between
 * calls: the Num Lock state comes in with the key.
 */
#include "kelo/gl/sdl/sdl_key_map.h"

#include "kelo/system/virtual_keys.h"

namespace kelo::gl::sdl {

namespace {

struct key_entry {
    SDL_Scancode scancode;
    int virtual_key;
};

// Several scancodes may share a virtual key, but each scancode needs a single row, as the search
// stops at the first match. A row for a letter, digit or function key would have no effect here,
// since those return before the search.
constexpr key_entry positional_keys[] = {
    {SDL_SCANCODE_RETURN, vk::enter},
    {SDL_SCANCODE_ESCAPE, vk::escape},
    {SDL_SCANCODE_BACKSPACE, vk::back},
    {SDL_SCANCODE_TAB, vk::tab},
    {SDL_SCANCODE_SPACE, vk::space},
    {SDL_SCANCODE_MINUS, vk::minus},
    {SDL_SCANCODE_EQUALS, vk::equals},
    {SDL_SCANCODE_LEFTBRACKET, vk::left_bracket},
    {SDL_SCANCODE_RIGHTBRACKET, vk::right_bracket},
    {SDL_SCANCODE_BACKSLASH, vk::backslash},
    {SDL_SCANCODE_NONUSHASH, vk::backslash},
    {SDL_SCANCODE_SEMICOLON, vk::semicolon},
    {SDL_SCANCODE_APOSTROPHE, vk::apostrophe},
    {SDL_SCANCODE_GRAVE, vk::grave},
    {SDL_SCANCODE_COMMA, vk::comma},
    {SDL_SCANCODE_PERIOD, vk::period},
    {SDL_SCANCODE_SLASH, vk::slash},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::oem_102},
    {SDL_SCANCODE_CAPSLOCK, vk::caps_lock},
    {SDL_SCANCODE_PRINTSCREEN, vk::print_screen},
    {SDL_SCANCODE_SCROLLLOCK, vk::scroll_lock},
    {SDL_SCANCODE_PAUSE, vk::pause},
    {SDL_SCANCODE_INSERT, vk::insert},
    {SDL_SCANCODE_HOME, vk::home},
    {SDL_SCANCODE_PAGEUP, vk::page_up},
    {SDL_SCANCODE_DELETE, vk::del},
    {SDL_SCANCODE_END, vk::end},
    {SDL_SCANCODE_PAGEDOWN, vk::page_down},
    {SDL_SCANCODE_RIGHT, vk::right},
    {SDL_SCANCODE_LEFT, vk::left},
    {SDL_SCANCODE_DOWN, vk::down},
    {SDL_SCANCODE_UP, vk::up},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::num_lock},
    {SDL_SCANCODE_KP_DIVIDE, vk::divide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::multiply},
    {SDL_SCANCODE_KP_MINUS, vk::subtract},
    {SDL_SCANCODE_KP_PLUS, vk::add},
    {SDL_SCANCODE_KP_ENTER, vk::enter},
    {SDL_SCANCODE_APPLICATION, vk::apps},
    {SDL_SCANCODE_LCTRL, vk::control},
    {SDL_SCANCODE_RCTRL, vk::control},
    {SDL_SCANCODE_LSHIFT, vk::shift},
    {SDL_SCANCODE_RSHIFT, vk::shift},
    {SDL_SCANCODE_LALT, vk::alt},
    {SDL_SCANCODE_RALT, vk::alt},
    {SDL_SCANCODE_LGUI, vk::left_windows},
    {SDL_SCANCODE_RGUI, vk::right_windows},
};

// Keypad keys with Num Lock on, and as the navigation keys they are with it off.
struct keypad_entry {
    SDL_Scancode scancode;
    int with_num_lock;
    int without_num_lock;
};

// With Num Lock off, SDL_SCANCODE_KP_7 gives vk::home just as the Home key does; is_extended_key
// is true for the Home key only.
constexpr keypad_entry keypad_keys[] = {
    {SDL_SCANCODE_KP_0, vk::numpad_0, vk::insert}, {SDL_SCANCODE_KP_1, vk::numpad_1, vk::end},
    {SDL_SCANCODE_KP_2, vk::numpad_2, vk::down},   {SDL_SCANCODE_KP_3, vk::numpad_3, vk::page_down},
    {SDL_SCANCODE_KP_4, vk::numpad_4, vk::left},   {SDL_SCANCODE_KP_5, vk::numpad_5, vk::clear},
    {SDL_SCANCODE_KP_6, vk::numpad_6, vk::right},  {SDL_SCANCODE_KP_7, vk::numpad_7, vk::home},
    {SDL_SCANCODE_KP_8, vk::numpad_8, vk::up},     {SDL_SCANCODE_KP_9, vk::numpad_9, vk::page_up},
    {SDL_SCANCODE_KP_PERIOD, vk::decimal, vk::del},
};

}  // namespace

int virtual_key_of(const SDL_Keysym& key)
{
    // Layout-dependent, like Win32's letter and digit keys.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return vk::key_a + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return vk::key_0 + (key.sym - SDLK_0);

    // Reached when the layout gives the key no plain letter or digit, as with a Cyrillic letter or
    // the unshifted signs of the French top row. The position then decides, so such keys still get
    // a letter or digit code: SDL_SCANCODE_C gives vk::key_a + 2.
    const SDL_Scancode code = key.scancode;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return vk::key_a + (code - SDL_SCANCODE_A);
    // SDL numbers the scancode of 0 after that of 9, so 0 needs its own test: SDL_SCANCODE_3 gives
    // vk::key_0 + 1 + 2.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return vk::key_0 + 1 + (code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0)
        return vk::key_0;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return vk::f1 + (code - SDL_SCANCODE_F1);
    // A second range, because SDL's scancodes for F13 to F24 do not follow F12: Print Screen and
    // the arrows are among those between.
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
        return vk::f13 + (code - SDL_SCANCODE_F13);
    for (const auto& entry : keypad_keys)
        if (entry.scancode == code)
            return (key.mod & KMOD_NUM) != 0 ? entry.with_num_lock : entry.without_num_lock;
    for (const auto& entry : positional_keys)
        if (entry.scancode == code)
            return entry.virtual_key;
    return 0;
}

// Right Shift is not in the list, so the two Shift keys cannot be told apart by virtual key and
// this flag together.
bool is_extended_key(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_APPLICATION:
        return true;
    default:
        return false;
    }
}

}  // namespace kelo::gl::sdl
