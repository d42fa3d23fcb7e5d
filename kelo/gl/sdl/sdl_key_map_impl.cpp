#include "kelo/gl/sdl/sdl_key_map.h"

#include "kelo/system/virtual_keys.h"

namespace kelo::gl::sdl {

namespace {

struct key_entry {
    SDL_Scancode scancode;
    int virtual_key;
};

constexpr key_entry positional_keys[] = {
    {SDL_SCANCODE_RETURN, vk_return},
    {SDL_SCANCODE_ESCAPE, vk_escape},
    {SDL_SCANCODE_BACKSPACE, vk_back},
    {SDL_SCANCODE_TAB, vk_tab},
    {SDL_SCANCODE_SPACE, vk_space},
    {SDL_SCANCODE_MINUS, vk_oem_minus},
    {SDL_SCANCODE_EQUALS, vk_oem_plus},
    {SDL_SCANCODE_LEFTBRACKET, vk_oem_4},
    {SDL_SCANCODE_RIGHTBRACKET, vk_oem_6},
    {SDL_SCANCODE_BACKSLASH, vk_oem_5},
    {SDL_SCANCODE_NONUSHASH, vk_oem_5},
    {SDL_SCANCODE_SEMICOLON, vk_oem_1},
    {SDL_SCANCODE_APOSTROPHE, vk_oem_7},
    {SDL_SCANCODE_GRAVE, vk_oem_3},
    {SDL_SCANCODE_COMMA, vk_oem_comma},
    {SDL_SCANCODE_PERIOD, vk_oem_period},
    {SDL_SCANCODE_SLASH, vk_oem_2},
    {SDL_SCANCODE_NONUSBACKSLASH, vk_oem_102},
    {SDL_SCANCODE_CAPSLOCK, vk_capital},
    {SDL_SCANCODE_PRINTSCREEN, vk_snapshot},
    {SDL_SCANCODE_SCROLLLOCK, vk_scroll},
    {SDL_SCANCODE_PAUSE, vk_pause},
    {SDL_SCANCODE_INSERT, vk_insert},
    {SDL_SCANCODE_HOME, vk_home},
    {SDL_SCANCODE_PAGEUP, vk_prior},
    {SDL_SCANCODE_DELETE, vk_delete},
    {SDL_SCANCODE_END, vk_end},
    {SDL_SCANCODE_PAGEDOWN, vk_next},
    {SDL_SCANCODE_RIGHT, vk_right},
    {SDL_SCANCODE_LEFT, vk_left},
    {SDL_SCANCODE_DOWN, vk_down},
    {SDL_SCANCODE_UP, vk_up},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk_numlock},
    {SDL_SCANCODE_KP_DIVIDE, vk_divide},
    {SDL_SCANCODE_KP_MULTIPLY, vk_multiply},
    {SDL_SCANCODE_KP_MINUS, vk_subtract},
    {SDL_SCANCODE_KP_PLUS, vk_add},
    {SDL_SCANCODE_KP_ENTER, vk_return},
    {SDL_SCANCODE_APPLICATION, vk_apps},
    {SDL_SCANCODE_LCTRL, vk_control},
    {SDL_SCANCODE_RCTRL, vk_control},
    {SDL_SCANCODE_LSHIFT, vk_shift},
    {SDL_SCANCODE_RSHIFT, vk_shift},
    {SDL_SCANCODE_LALT, vk_menu},
    {SDL_SCANCODE_RALT, vk_menu},
    {SDL_SCANCODE_LGUI, vk_lwin},
    {SDL_SCANCODE_RGUI, vk_rwin},
};

// Keypad keys with Num Lock on, and as the navigation keys they are with it off.
struct keypad_entry {
    SDL_Scancode scancode;
    int with_num_lock;
    int without_num_lock;
};

constexpr keypad_entry keypad_keys[] = {
    {SDL_SCANCODE_KP_0, vk_numpad0, vk_insert}, {SDL_SCANCODE_KP_1, vk_numpad1, vk_end},
    {SDL_SCANCODE_KP_2, vk_numpad2, vk_down},   {SDL_SCANCODE_KP_3, vk_numpad3, vk_next},
    {SDL_SCANCODE_KP_4, vk_numpad4, vk_left},   {SDL_SCANCODE_KP_5, vk_numpad5, vk_clear},
    {SDL_SCANCODE_KP_6, vk_numpad6, vk_right},  {SDL_SCANCODE_KP_7, vk_numpad7, vk_home},
    {SDL_SCANCODE_KP_8, vk_numpad8, vk_up},     {SDL_SCANCODE_KP_9, vk_numpad9, vk_prior},
    {SDL_SCANCODE_KP_PERIOD, vk_decimal, vk_delete},
};

}  // namespace

int virtual_key_of(const SDL_Keysym& key)
{
    // Layout-dependent, like Win32's letter and digit keys.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return vk_a + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return vk_0 + (key.sym - SDLK_0);

    const SDL_Scancode code = key.scancode;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return vk_a + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return vk_0 + 1 + (code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0)
        return vk_0;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return vk_f1 + (code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
        return vk_f13 + (code - SDL_SCANCODE_F13);
    for (const auto& entry : keypad_keys)
        if (entry.scancode == code)
            return (key.mod & KMOD_NUM) != 0 ? entry.with_num_lock : entry.without_num_lock;
    for (const auto& entry : positional_keys)
        if (entry.scancode == code)
            return entry.virtual_key;
    return 0;
}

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
