#include "kelo/gl/ui/wixel/item_factory.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/widget_gl.h"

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
        {"<button>", default_button},
        // The item base cannot be built itself.
        {"<item>", default_button},
        {"<toggle>", [] { return std::make_unique<toggle>("", invalid_id, false); }},
        {"<widget>", plain_widget},
        // The container base cannot be built itself.
        {"<container>", plain_widget},
        {"<list>", [] { return std::make_unique<list>("", invalid_id, true, false, true, point{0, 0}); }},
        {"<list_item>", [] { return std::make_unique<list_item>("", -1); }},
        {"<widget_gl>", [] { return std::make_unique<widget_gl>("", invalid_id, true, true, false, point{0, 0}); }},
    };
}

}  // namespace kelo::wixel
