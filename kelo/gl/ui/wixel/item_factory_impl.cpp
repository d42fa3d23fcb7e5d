#include "kelo/gl/ui/wixel/item_factory.h"

#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/slider.h"

namespace kelo::wixel {

std::map<std::string, item_maker> builtin_item_makers()
{
    // Each widget class adds its entry here, built as it is before reading its block.
    return {
        {"<slider>", [] { return std::make_unique<slider>("", invalid_id, 0.0, 0.0, 100.0); }},
    };
}

}  // namespace kelo::wixel
