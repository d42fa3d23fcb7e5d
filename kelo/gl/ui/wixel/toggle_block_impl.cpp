// The toggle's block of a layout file.
#include "kelo/gl/ui/wixel/toggle.h"

#include "kelo/gl/ui/wixel/layout_file.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

// Saves the toggle as a tagged text block and loads it back, with the base item's own block nested
// inside. Beyond that block only the value, the mouse-down action and the editable flag are
// written, so the icon and the extra icon are not stored.
void toggle::save(std::ostream& stream)
{
    stream << "<toggle>\n";
    stream << "<toggle_item> ";
    item::save(stream);
    stream << " </toggle_item> ";
    stream << "<value> " << value_ << " </value> ";
    stream << "<action_on_mouse_down> " << action_on_mouse_down_ << " </action_on_mouse_down> ";
    stream << "<editable> " << editable_ << " </editable> ";
    stream << "</toggle>\n";
}

void toggle::load(std::istream& stream)
{
    using namespace layout_file;
    if (!open_block(stream, "<toggle>"))
        return;
    read_block(stream, "<toggle>", [&](const std::string& token) {
        // Fields are matched by tag, so one absent from the block keeps its current value.
        if (token == "<toggle_item>") {
            item::load(stream);
            expect(stream, "</toggle_item>");
        } else if (token == "<value>") {
            read_value(stream, token, value_);
        } else if (token == "<action_on_mouse_down>") {
            read_value(stream, token, action_on_mouse_down_);
        } else if (token == "<editable>") {
            read_value(stream, token, editable_);
        }
    });
}

}  // namespace kelo::wixel
