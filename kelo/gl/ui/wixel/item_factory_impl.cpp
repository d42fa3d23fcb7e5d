/*
 * Supplies the makers that turn the first word of a layout block into a new widget, ready to read
 * the rest of its block. A caller looks a tag up in the map and runs its maker, and each run gives
 * a separate widget that the caller owns. The arguments are only starting values.
 */
#include "kelo/gl/ui/wixel/item_factory.h"

#include "kelo/gl/ui/wixel/button.h"
#include "kelo/gl/ui/wixel/color_picker.h"
#include "kelo/gl/ui/wixel/combo.h"
#include "kelo/gl/ui/wixel/icon.h"
#include "kelo/gl/ui/wixel/item.h"
#include "kelo/gl/ui/wixel/label.h"
#include "kelo/gl/ui/wixel/line.h"
#include "kelo/gl/ui/wixel/list.h"
#include "kelo/gl/ui/wixel/list_item.h"
#include "kelo/gl/ui/wixel/pan_zoom_slider.h"
#include "kelo/gl/ui/wixel/slider.h"
#include "kelo/gl/ui/wixel/slider_2d.h"
#include "kelo/gl/ui/wixel/slider_ltc.h"
#include "kelo/gl/ui/wixel/tab_widget.h"
#include "kelo/gl/ui/wixel/time_bar_widget.h"
#include "kelo/gl/ui/wixel/toggle.h"
#include "kelo/gl/ui/wixel/widget.h"
#include "kelo/gl/ui/wixel/widget_gl.h"

namespace kelo::wixel {

// Builds a fresh map on each call and returns it by value, so a caller may add or replace makers
// without changing what others get.
std::map<std::string, item_maker> builtin_item_makers()
{
    // Each widget class adds its entry here, built as it is before reading its block.
    const item_maker plain_widget = [] {
        // make_unique goes through item's operator new, and the resulting unique_ptr to item
        // deletes through item's own delete, as the lifetime rules ask.
        return std::make_unique<widget>("", invalid_id, true, false, true, point{0, 0});
    };
    // Captures nothing, so the copies kept in the map stay valid after this function returns.
    const item_maker default_button = [] { return std::make_unique<button>("default button", invalid_id); };
    // The keys are the 19 words of layout_child_tags, angle brackets included, and must match them
    // exactly. Keep each tag here once, since the map holds one maker per key.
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
        {"<combo>", [] { return std::make_unique<combo>("", invalid_id); }},
        {"<list>", [] { return std::make_unique<list>("", invalid_id, true, false, true, point{0, 0}); }},
        {"<list_item>", [] { return std::make_unique<list_item>("", -1); }},
        {"<slider>", [] { return std::make_unique<slider>("", invalid_id, 0.0, 0.0, 100.0); }},
        {"<slider_2d>",
         [] {
             // The same three numbers as for the plain slider, 0, 0 and 100, each given as a pair.
             return std::make_unique<slider_2d>("", invalid_id, value_pair{0, 0}, value_pair{0, 0},
                                                value_pair{100, 100});
         }},
        {"<slider_ltc>", [] { return std::make_unique<slider_ltc>("", invalid_id, 0.0, 0.0, 100.0); }},
        {"<pan_zoom_slider>", [] { return std::make_unique<pan_zoom_slider>(invalid_id, 0.0, 1.0, 0.0, 1.0); }},
        {"<color_picker>", [] { return std::make_unique<color_picker>("", invalid_id); }},
        {"<time_bar_widget>", [] { return std::make_unique<time_bar_widget>(invalid_id); }},
        {"<tab_widget>",
         [] { return std::make_unique<tab_widget>("", invalid_id, true, true, false, point{0, 0}, false); }},
        {"<widget_gl>", [] { return std::make_unique<widget_gl>("", invalid_id, true, true, false, point{0, 0}); }},
    };
}

}  // namespace kelo::wixel
