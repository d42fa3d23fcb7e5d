#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kelo::wixel {

class item;

// Builds the item for a child block of a layout file from the block's first
// word. The application may give the interface one for blocks of its own
// kinds; the built-in one builds nothing.
class item_factory {
public:
    virtual ~item_factory() = default;
    virtual std::unique_ptr<item> make_item(const std::string& tag) = 0;
};

// Builds one item of a known child kind, before it reads its block.
using item_maker = std::function<std::unique_ptr<item>()>;

// The first words of the child blocks the containers know themselves.
inline constexpr std::array<const char*, 19> layout_child_tags{
    "<button>",  "<label>",        "<icon>",   "<combo>",       "<list>",        "<slider_2d>", "<toggle>",
    "<slider_ltc>", "<pan_zoom_slider>", "<color_picker>", "<slider>", "<line>", "<widget>", "<widget_gl>",
    "<tab_widget>", "<list_item>", "<time_bar_widget>", "<container>", "<item>"};

// The widget classes' makers for those tags, filled in as the widgets exist;
// a tag without one is read like a block of another kind.
std::map<std::string, item_maker> builtin_item_makers();

}  // namespace kelo::wixel
