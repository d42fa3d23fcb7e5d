/*
 * Constants for window messages and their parameters, with functions that pack two 16-bit values
 * into one parameter and take them out again. The low half sits in bits 0 to 15 and the high half
 * in bits 16 to 31. Reading needs the right pair of functions: the signed ones for coordinates and
 * wheel turns, the plain ones for sizes. Some groups are bit flags to be combined with |, others
 * are consecutive numbers to be compared whole.
 */
#pragma once

#include <cstdint>

// The toolkit's window vocabulary keeps the Win32 numbers: message kinds,
// mouse-key flags, show commands, position flags and window styles. The
// platform layer translates its own events into these at the edge.
namespace kelo {

// Message kinds.
inline constexpr std::uint32_t wm_null = 0x0000;
inline constexpr std::uint32_t wm_create = 0x0001;
inline constexpr std::uint32_t wm_destroy = 0x0002;
inline constexpr std::uint32_t wm_move = 0x0003;
inline constexpr std::uint32_t wm_size = 0x0005;
inline constexpr std::uint32_t wm_activate = 0x0006;
inline constexpr std::uint32_t wm_setfocus = 0x0007;
inline constexpr std::uint32_t wm_killfocus = 0x0008;
inline constexpr std::uint32_t wm_settext = 0x000C;
inline constexpr std::uint32_t wm_paint = 0x000F;
inline constexpr std::uint32_t wm_close = 0x0010;
inline constexpr std::uint32_t wm_quit = 0x0012;
inline constexpr std::uint32_t wm_showwindow = 0x0018;
inline constexpr std::uint32_t wm_seticon = 0x0080;
inline constexpr std::uint32_t wm_keydown = 0x0100;
inline constexpr std::uint32_t wm_keyup = 0x0101;
inline constexpr std::uint32_t wm_char = 0x0102;
// The three system-key kinds are the plain key kinds plus 4: 0x0100 and 0x0104 for key down, for
// example. Code that handles a key regardless of Alt has to look at both.
inline constexpr std::uint32_t wm_syskeydown = 0x0104;
inline constexpr std::uint32_t wm_syskeyup = 0x0105;
inline constexpr std::uint32_t wm_syschar = 0x0106;
inline constexpr std::uint32_t wm_mousemove = 0x0200;
// Button kinds come in threes, down, up and double click, from 0x0201 for the left button. The
// wheel at 0x020A interrupts the run, so the x buttons start at 0x020B.
inline constexpr std::uint32_t wm_lbuttondown = 0x0201;
inline constexpr std::uint32_t wm_lbuttonup = 0x0202;
inline constexpr std::uint32_t wm_lbuttondblclk = 0x0203;
inline constexpr std::uint32_t wm_rbuttondown = 0x0204;
inline constexpr std::uint32_t wm_rbuttonup = 0x0205;
inline constexpr std::uint32_t wm_rbuttondblclk = 0x0206;
inline constexpr std::uint32_t wm_mbuttondown = 0x0207;
inline constexpr std::uint32_t wm_mbuttonup = 0x0208;
inline constexpr std::uint32_t wm_mbuttondblclk = 0x0209;
inline constexpr std::uint32_t wm_mousewheel = 0x020A;
inline constexpr std::uint32_t wm_xbuttondown = 0x020B;
inline constexpr std::uint32_t wm_xbuttonup = 0x020C;
inline constexpr std::uint32_t wm_xbuttondblclk = 0x020D;
inline constexpr std::uint32_t wm_mousehwheel = 0x020E;
inline constexpr std::uint32_t wm_mousehover = 0x02A1;
inline constexpr std::uint32_t wm_mouseleave = 0x02A3;

// Mouse-key flags in the wparam of mouse messages.
inline constexpr std::uint32_t mk_lbutton = 0x0001;
// These are single bits and several can be set at once, so test them with &, not with ==.
inline constexpr std::uint32_t mk_rbutton = 0x0002;
inline constexpr std::uint32_t mk_shift = 0x0004;
inline constexpr std::uint32_t mk_control = 0x0008;
inline constexpr std::uint32_t mk_mbutton = 0x0010;
inline constexpr std::uint32_t mk_xbutton1 = 0x0020;
inline constexpr std::uint32_t mk_xbutton2 = 0x0040;

// The wheel turns in steps of this many units.
inline constexpr int wheel_delta = 120;

// wparam of wm_size.
inline constexpr std::uint32_t size_restored = 0;
inline constexpr std::uint32_t size_minimized = 1;
inline constexpr std::uint32_t size_maximized = 2;

// Key-message lparam bits.
inline constexpr std::uint32_t kf_extended = 1u << 24;
inline constexpr std::uint32_t kf_altdown = 1u << 29;
inline constexpr std::uint32_t kf_repeat = 1u << 30;
// The unsigned literal matters for bit 31, which lies outside the positive range of a 32-bit int.
inline constexpr std::uint32_t kf_up = 1u << 31;

// Show commands.
inline constexpr int sw_hide = 0;
// Show commands are consecutive numbers, not flags: sw_showminimized | sw_shownormal would be
// sw_maximize.
inline constexpr int sw_shownormal = 1;
inline constexpr int sw_showminimized = 2;
inline constexpr int sw_maximize = 3;
inline constexpr int sw_shownoactivate = 4;
inline constexpr int sw_show = 5;
inline constexpr int sw_minimize = 6;
inline constexpr int sw_showminnoactive = 7;
inline constexpr int sw_showna = 8;
inline constexpr int sw_restore = 9;
inline constexpr int sw_showdefault = 10;
inline constexpr int sw_forceminimize = 11;

// Position flags.
inline constexpr std::uint32_t swp_nosize = 0x0001;
inline constexpr std::uint32_t swp_nomove = 0x0002;
inline constexpr std::uint32_t swp_nozorder = 0x0004;
inline constexpr std::uint32_t swp_noactivate = 0x0010;
inline constexpr std::uint32_t swp_showwindow = 0x0040;
inline constexpr std::uint32_t swp_hidewindow = 0x0080;

// Window styles.
inline constexpr std::uint32_t ws_overlapped = 0x00000000;
// ws_overlapped above is zero, so no & test can find it; it means that the other bits are absent.
inline constexpr std::uint32_t ws_popup = 0x80000000;
inline constexpr std::uint32_t ws_minimize = 0x20000000;
inline constexpr std::uint32_t ws_visible = 0x10000000;
inline constexpr std::uint32_t ws_clipsiblings = 0x04000000;
inline constexpr std::uint32_t ws_clipchildren = 0x02000000;
inline constexpr std::uint32_t ws_maximize = 0x01000000;
// Two bits, 0x00800000 and 0x00400000. A test for a caption must compare (style & ws_caption) with
// ws_caption, as a nonzero result may come from one bit alone.
inline constexpr std::uint32_t ws_caption = 0x00C00000;
inline constexpr std::uint32_t ws_thickframe = 0x00040000;
// Contains ws_caption and ws_thickframe, plus the bits 0x000B0000, which have no names here.
inline constexpr std::uint32_t ws_overlappedwindow = 0x00CF0000;

// Packing of two 16-bit values into a message parameter, as Win32 does.
constexpr std::uint64_t make_lparam(int low, int high)
{
    // The cast to 16 bits comes first so that a negative low value cannot spread its sign over the
    // high half: make_lparam(-5, 10) is 0x000AFFFB.
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(low)) |
           (static_cast<std::uint64_t>(static_cast<std::uint16_t>(high)) << 16);
}
constexpr std::uint64_t make_wparam(std::uint32_t low, std::uint32_t high)
{
    // Bits above the lower 16 of either argument are cut off. A wheel turn of -120, converted to
    // unsigned, is stored as 0xFF88, which signed_high_word reads back as -120.
    return static_cast<std::uint64_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
// Signed coordinates out of a parameter (GET_X_LPARAM, GET_Y_LPARAM, GET_WHEEL_DELTA_WPARAM).
constexpr int signed_low_word(std::uint64_t value)
{
    // Going through int16_t restores the sign: 0xFFFB becomes -5, as for a point left of the
    // origin.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}
constexpr int signed_high_word(std::uint64_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFFu));
}
// Sizes out of a parameter (LOWORD, HIWORD of wm_size).
constexpr int low_word(std::uint64_t value)
{
    // The result is 0 to 65535. A width of 40000 stays 40000 here, where signed_low_word would
    // give -25536.
    return static_cast<int>(value & 0xFFFFu);
}
constexpr int high_word(std::uint64_t value)
{
    return static_cast<int>((value >> 16) & 0xFFFFu);
}

}  // namespace kelo
