#include "kelo/gl/ui/wixel/item_factory.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/icon.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"

namespace kelo::wixel {

std::map<std::string, item_maker> builtin_item_makers()
{
    // Each widget class adds its entry here, built as the table says
    // (e.g. "<slider>": a slider with value 0, minimum 0, maximum 100).
    const item_maker plain_widget = [] {
        return std::make_unique<widget>("", invalid_id, true, false, true, point{0, 0});
    };
    const item_maker default_button = [] { return std::make_unique<button>("default button", invalid_id); };
    return {
        {"<label>", [] { return std::make_unique<label>("", invalid_id); }},
        {"<icon>", [] { return std::make_unique<icon>("", invalid_id); }},
        {"<line>", [] { return std::make_unique<line>("", invalid_id); }},
        {"<button>", default_button},
        // The item base cannot be built itself.
        {"<item>", default_button},
        {"<toggle>", [] { return std::make_unique<toggle>("", invalid_id, false); }},
        {"<widget>", plain_widget},
        // The container base cannot be built itself.
        {"<container>", plain_widget},
        {"<list_item>", [] { return std::make_unique<list_item>("", -1); }},
    };
}

}  // namespace kelo::wixel
