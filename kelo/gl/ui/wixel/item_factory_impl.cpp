#include "kelo/gl/ui/wixel/item_factory.h"

#include "kelo/gl/ui/wixel/icon.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"

namespace kelo::wixel {

std::map<std::string, item_maker> builtin_item_makers()
{
    // Each widget class adds its entry here, built as the table says
    // (e.g. "<slider>": a slider with value 0, minimum 0, maximum 100).
    return {
        {"<label>", [] { return std::make_unique<label>("", invalid_id); }},
        {"<icon>", [] { return std::make_unique<icon>("", invalid_id); }},
        {"<line>", [] { return std::make_unique<line>("", invalid_id); }},
    };
}

}  // namespace kelo::wixel
