#pragma once

// Virtual-key codes: the toolkit's names for keys keep the Win32 numbers.
// Letters and digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).
namespace kelo {

inline constexpr int vk_lbutton = 0x01;
inline constexpr int vk_rbutton = 0x02;
inline constexpr int vk_mbutton = 0x04;
inline constexpr int vk_back = 0x08;
inline constexpr int vk_tab = 0x09;
inline constexpr int vk_clear = 0x0C;
inline constexpr int vk_return = 0x0D;
inline constexpr int vk_shift = 0x10;
inline constexpr int vk_control = 0x11;
inline constexpr int vk_menu = 0x12;
inline constexpr int vk_pause = 0x13;
inline constexpr int vk_capital = 0x14;
inline constexpr int vk_escape = 0x1B;
inline constexpr int vk_space = 0x20;
inline constexpr int vk_prior = 0x21;
inline constexpr int vk_next = 0x22;
inline constexpr int vk_end = 0x23;
inline constexpr int vk_home = 0x24;
inline constexpr int vk_left = 0x25;
inline constexpr int vk_up = 0x26;
inline constexpr int vk_right = 0x27;
inline constexpr int vk_down = 0x28;
inline constexpr int vk_snapshot = 0x2C;
inline constexpr int vk_insert = 0x2D;
inline constexpr int vk_delete = 0x2E;
inline constexpr int vk_0 = 0x30;
inline constexpr int vk_9 = 0x39;
inline constexpr int vk_a = 0x41;
inline constexpr int vk_z = 0x5A;
inline constexpr int vk_lwin = 0x5B;
inline constexpr int vk_rwin = 0x5C;
inline constexpr int vk_apps = 0x5D;
inline constexpr int vk_numpad0 = 0x60;
inline constexpr int vk_numpad1 = 0x61;
inline constexpr int vk_numpad2 = 0x62;
inline constexpr int vk_numpad3 = 0x63;
inline constexpr int vk_numpad4 = 0x64;
inline constexpr int vk_numpad5 = 0x65;
inline constexpr int vk_numpad6 = 0x66;
inline constexpr int vk_numpad7 = 0x67;
inline constexpr int vk_numpad8 = 0x68;
inline constexpr int vk_numpad9 = 0x69;
inline constexpr int vk_multiply = 0x6A;
inline constexpr int vk_add = 0x6B;
inline constexpr int vk_separator = 0x6C;
inline constexpr int vk_subtract = 0x6D;
inline constexpr int vk_decimal = 0x6E;
inline constexpr int vk_divide = 0x6F;
inline constexpr int vk_f1 = 0x70;
inline constexpr int vk_f2 = 0x71;
inline constexpr int vk_f3 = 0x72;
inline constexpr int vk_f4 = 0x73;
inline constexpr int vk_f5 = 0x74;
inline constexpr int vk_f6 = 0x75;
inline constexpr int vk_f7 = 0x76;
inline constexpr int vk_f8 = 0x77;
inline constexpr int vk_f9 = 0x78;
inline constexpr int vk_f10 = 0x79;
inline constexpr int vk_f11 = 0x7A;
inline constexpr int vk_f12 = 0x7B;
inline constexpr int vk_f13 = 0x7C;
inline constexpr int vk_f24 = 0x87;
inline constexpr int vk_numlock = 0x90;
inline constexpr int vk_scroll = 0x91;
inline constexpr int vk_lshift = 0xA0;
inline constexpr int vk_rshift = 0xA1;
inline constexpr int vk_lcontrol = 0xA2;
inline constexpr int vk_rcontrol = 0xA3;
inline constexpr int vk_lmenu = 0xA4;
inline constexpr int vk_rmenu = 0xA5;
inline constexpr int vk_oem_1 = 0xBA;       // ;:
inline constexpr int vk_oem_plus = 0xBB;    // =+
inline constexpr int vk_oem_comma = 0xBC;   // ,<
inline constexpr int vk_oem_minus = 0xBD;   // -_
inline constexpr int vk_oem_period = 0xBE;  // .>
inline constexpr int vk_oem_2 = 0xBF;       // /?
inline constexpr int vk_oem_3 = 0xC0;       // `~
inline constexpr int vk_oem_4 = 0xDB;       // [{
inline constexpr int vk_oem_5 = 0xDC;       // \|
inline constexpr int vk_oem_6 = 0xDD;       // ]}
inline constexpr int vk_oem_7 = 0xDE;       // '"
inline constexpr int vk_oem_102 = 0xE2;     // the extra key beside left Shift

}  // namespace kelo
