#include "kelo/gl/ui/wixel/item_factory.h"

#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/widget_gl.h"

namespace kelo::wixel {

std::map<std::string, item_maker> builtin_item_makers()
{
    // Each widget class adds its entry here, built as the table says
    // (e.g. "<slider>": a slider with value 0, minimum 0, maximum 100).
    return {
        {"<widget_gl>", [] { return std::make_unique<widget_gl>("", invalid_id, true, true, false, point{0, 0}); }},
    };
}

}  // namespace kelo::wixel
