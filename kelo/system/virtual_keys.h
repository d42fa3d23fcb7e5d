/*
 * Names for key and mouse-button codes, plus small functions that compute a code from a digit,
 * letter or function-key number. The functions rely on runs of consecutive codes and check no
 * range, so a bad argument yields the code of some other key. All of it is constexpr, so the names
 * work as case labels, and inline lets many sources include the header without duplicate
 * definitions.
 */
#pragma once

// Virtual-key codes: the key vocabulary of the toolkit, shortcut records and
// key names. They are the Windows numbers, which stored shortcuts and event
// texts already carry; the input layer translates the platform's keys to them
// at the edge.
namespace kelo::vk {

inline constexpr int left_button = 0x01;
inline constexpr int right_button = 0x02;
inline constexpr int cancel = 0x03;  // Ctrl+Break
// The button codes are not one run: cancel, a key, sits at 0x03 between the right and middle
// buttons.
inline constexpr int middle_button = 0x04;
inline constexpr int x_button_1 = 0x05;
inline constexpr int x_button_2 = 0x06;

inline constexpr int back = 0x08;
inline constexpr int tab = 0x09;
inline constexpr int clear = 0x0C;  // number pad 5 without Num Lock
inline constexpr int enter = 0x0D;
inline constexpr int shift = 0x10;
inline constexpr int control = 0x11;
inline constexpr int alt = 0x12;
inline constexpr int pause = 0x13;
inline constexpr int caps_lock = 0x14;
inline constexpr int escape = 0x1B;
inline constexpr int space = 0x20;
inline constexpr int page_up = 0x21;
inline constexpr int page_down = 0x22;
inline constexpr int end = 0x23;
inline constexpr int home = 0x24;
inline constexpr int left = 0x25;
inline constexpr int up = 0x26;
inline constexpr int right = 0x27;
inline constexpr int down = 0x28;
inline constexpr int select = 0x29;
inline constexpr int print = 0x2A;
inline constexpr int execute = 0x2B;
inline constexpr int print_screen = 0x2C;
inline constexpr int insert = 0x2D;
// Shortened because delete is a C++ keyword.
inline constexpr int del = 0x2E;
inline constexpr int help = 0x2F;

// "0" to "9" and "A" to "Z" are their ASCII codes.
inline constexpr int key_0 = 0x30;
inline constexpr int key_9 = 0x39;
inline constexpr int key_a = 0x41;
inline constexpr int key_z = 0x5A;
// Takes 0 to 9: digit(7) is 0x30 + 7 = 0x37, the code of the character '7'.
constexpr int digit(int n) { return key_0 + n; }
// Needs an upper-case letter: letter('C') is 0x41 + 2 = 0x43. A lower-case 'c' would give 0x63,
// which is numpad_3.
constexpr int letter(char upper_case) { return key_a + (upper_case - 'A'); }

inline constexpr int left_windows = 0x5B;
inline constexpr int right_windows = 0x5C;
inline constexpr int apps = 0x5D;
inline constexpr int sleep = 0x5F;

inline constexpr int numpad_0 = 0x60;
inline constexpr int numpad_1 = 0x61;
inline constexpr int numpad_2 = 0x62;
inline constexpr int numpad_3 = 0x63;
inline constexpr int numpad_4 = 0x64;
inline constexpr int numpad_5 = 0x65;
inline constexpr int numpad_6 = 0x66;
inline constexpr int numpad_7 = 0x67;
inline constexpr int numpad_8 = 0x68;
inline constexpr int numpad_9 = 0x69;
// Takes 0 to 9: numpad(5) is 0x65. An argument of 10 would already give multiply. The number pad's
// digits differ from the codes of the top row, so a shortcut on digit(5) does not match numpad(5).
constexpr int numpad(int n) { return numpad_0 + n; }
inline constexpr int multiply = 0x6A;
inline constexpr int add = 0x6B;
inline constexpr int separator = 0x6C;
inline constexpr int subtract = 0x6D;
inline constexpr int decimal = 0x6E;
inline constexpr int divide = 0x6F;

// F1 to F24.
inline constexpr int f1 = 0x70;
inline constexpr int f2 = 0x71;
inline constexpr int f3 = 0x72;
inline constexpr int f4 = 0x73;
inline constexpr int f5 = 0x74;
inline constexpr int f6 = 0x75;
inline constexpr int f7 = 0x76;
inline constexpr int f8 = 0x77;
inline constexpr int f9 = 0x78;
inline constexpr int f10 = 0x79;
inline constexpr int f11 = 0x7A;
inline constexpr int f12 = 0x7B;
inline constexpr int f13 = 0x7C;
// F14 to F23 have no constant of their own; function_key reaches them, and f24 equals
// function_key(24), 0x70 + 23.
inline constexpr int f24 = 0x87;
// Counts from 1, as the key caps do: function_key(1) is f1 and function_key(14) is 0x7D. With 0 it
// would give divide.
constexpr int function_key(int n) { return f1 + (n - 1); }

inline constexpr int num_lock = 0x90;
inline constexpr int scroll_lock = 0x91;
// The sided modifiers are separate numbers from shift, control and alt above. A comparison with
// shift does not match left_shift, so code that accepts either side has to test for all the forms
// it may receive.
inline constexpr int left_shift = 0xA0;
inline constexpr int right_shift = 0xA1;
inline constexpr int left_control = 0xA2;
inline constexpr int right_control = 0xA3;
inline constexpr int left_alt = 0xA4;
inline constexpr int right_alt = 0xA5;

inline constexpr int browser_back = 0xA6;
inline constexpr int browser_forward = 0xA7;
inline constexpr int volume_mute = 0xAD;
inline constexpr int volume_down = 0xAE;
inline constexpr int volume_up = 0xAF;
inline constexpr int media_next_track = 0xB0;
inline constexpr int media_previous_track = 0xB1;
inline constexpr int media_stop = 0xB2;
inline constexpr int media_play_pause = 0xB3;

// Punctuation keys of a US layout, named by their unshifted character.
inline constexpr int semicolon = 0xBA;      // ; :
inline constexpr int equals = 0xBB;         // = +
inline constexpr int comma = 0xBC;          // , <
inline constexpr int minus = 0xBD;          // - _
inline constexpr int period = 0xBE;         // . >
inline constexpr int slash = 0xBF;          // / ?
inline constexpr int grave = 0xC0;          // ` ~
// The punctuation codes jump from 0xC0 to 0xDB here, so they cannot be treated as one range.
inline constexpr int left_bracket = 0xDB;   // [ {
inline constexpr int backslash = 0xDC;      // \ |
inline constexpr int right_bracket = 0xDD;  // ] }
inline constexpr int apostrophe = 0xDE;     // ' "
inline constexpr int oem_8 = 0xDF;
inline constexpr int oem_102 = 0xE2;  // the extra key of ISO keyboards

}  // namespace kelo::vk
