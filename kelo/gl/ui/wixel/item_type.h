#pragma once

#include <cstdint>

namespace kelo::wixel {

class item;

// The type code every item class returns from item::type(): events,
// searches and the containers' typed getters recognise widgets by it.
namespace item_type {
inline constexpr std::int32_t any = 0;  // in searches: every type
inline constexpr std::int32_t button = 2;
inline constexpr std::int32_t toggle = 3;
inline constexpr std::int32_t slider = 4;
inline constexpr std::int32_t slider_ltc = 5;
inline constexpr std::int32_t pan_zoom_slider = 7;
inline constexpr std::int32_t widget = 9;
inline constexpr std::int32_t tab_widget = 10;
inline constexpr std::int32_t combo = 12;
inline constexpr std::int32_t list = 13;
inline constexpr std::int32_t list_item = 14;
inline constexpr std::int32_t slider_2d = 15;
inline constexpr std::int32_t widget_gl = 17;
inline constexpr std::int32_t color_picker = 18;
inline constexpr std::int32_t message_box = 20;
inline constexpr std::int32_t label = 21;
inline constexpr std::int32_t line = 22;
inline constexpr std::int32_t menu = 24;
inline constexpr std::int32_t sub_menu_toggle = 25;
inline constexpr std::int32_t contextual_menu = 26;
// Tested by the framework, returned by no class: no new class may take them.
inline constexpr std::int32_t reserved_menu_entry = 27;
inline constexpr std::int32_t menu_button = 28;
inline constexpr std::int32_t icon = 29;
inline constexpr std::int32_t menu_toggle = 30;
inline constexpr std::int32_t time_bar_widget = 34;
inline constexpr std::int32_t page_container = 37;
inline constexpr std::int32_t pop_up = 39;
inline constexpr std::int32_t checkable = 40;
inline constexpr std::int32_t custom_item = 42;
}  // namespace item_type

// Base types: what item::base_type() returns.
namespace base_type {
inline constexpr std::int32_t item = 1;
inline constexpr std::int32_t container = 2;
}  // namespace base_type

// True when the item is there and of the type. Otherwise false; while the
// "Dev Mode Debug" toggle is on, a mismatch is also logged, at most once in 5 s.
bool verify_item_type(const item* it, std::int32_t expected);

}  // namespace kelo::wixel
