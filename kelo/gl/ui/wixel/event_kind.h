#pragma once

#include <cstdint>

// The one table of event kinds (the event's event_type): what happened.
namespace kelo::wixel::event_kind {

inline constexpr std::int32_t none = -1;               // a message box button's own report
inline constexpr std::int32_t activation = 0;          // click, menu entry chosen
inline constexpr std::int32_t gl_press = 1;            // left press in a GL widget
inline constexpr std::int32_t double_click = 5;
inline constexpr std::int32_t shortcut = 6;            // i_value key, a/b/c_data ctrl/alt/shift
inline constexpr std::int32_t text_changed = 7;        // s_value new text, s_data previous text
inline constexpr std::int32_t line_dragged = 8;
inline constexpr std::int32_t geometry_changed = 9;    // a_data, b_data width and height
inline constexpr std::int32_t drop = 10;
inline constexpr std::int32_t value_changed = 12;
inline constexpr std::int32_t selection_changed = 13;
inline constexpr std::int32_t list_changed = 14;
inline constexpr std::int32_t closed = 18;
inline constexpr std::int32_t collapsed = 19;          // also minimised
inline constexpr std::int32_t expanded = 20;           // also restored
inline constexpr std::int32_t help = 21;
inline constexpr std::int32_t popup_closed = 23;
inline constexpr std::int32_t menu_opened = 24;
inline constexpr std::int32_t copy = 28;
inline constexpr std::int32_t paste = 29;
inline constexpr std::int32_t range_moved = 33;
inline constexpr std::int32_t maximize = 37;
inline constexpr std::int32_t entry_highlighted = 41;
inline constexpr std::int32_t unmaximize = 46;

}  // namespace kelo::wixel::event_kind
