// The toggle's block of a layout file.
#include "kelo/gl/ui/wixel/toggle.h"

#include "kelo/kelo_assert.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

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
    const auto start = stream.tellg();
    std::string token;
    if (!(stream >> token) || token != "<toggle>") {
        stream.clear();
        stream.seekg(start);
        return;
    }
    while (stream >> token && token != "</toggle>") {
        if (token == "<toggle_item>") {
            item::load(stream);
            stream >> token;
            KELO_ASSERT(token == "</toggle_item>");
        } else if (token == "<value>") {
            stream >> value_;
            stream >> token;
            KELO_ASSERT(token == "</value>");
        } else if (token == "<action_on_mouse_down>") {
            stream >> action_on_mouse_down_;
            stream >> token;
            KELO_ASSERT(token == "</action_on_mouse_down>");
        } else if (token == "<editable>") {
            stream >> editable_;
            stream >> token;
            KELO_ASSERT(token == "</editable>");
        }
    }
    KELO_ASSERT(token == "</toggle>");
}

}  // namespace kelo::wixel
