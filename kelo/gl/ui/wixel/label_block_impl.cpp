// The label's block of a layout file.
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/kelo_assert.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

void label::save(std::ostream& stream)
{
    stream << "<label>\n";
    stream << "<label_item> ";
    item::save(stream);
    stream << " </label_item> ";
    stream << "<editable> " << editable_ << " </editable> ";
    for (const label_text_line& line : label_text_lines_) {
        stream << "<label_info_item>\n";
        stream << "\n<label_name>\n" << line.label_string_ << "\n</label_name>\n";
        stream << "\n<label_width>\n" << line.label_width_ << " </label_width> ";
        stream << "</label_info_item>\n";
    }
    stream << "<text_mode> " << text_mode_ << " </text_mode> ";
    stream << "</label>\n";
}

void label::load(std::istream& stream)
{
    const auto start = stream.tellg();
    std::string token;
    if (!(stream >> token) || token != "<label>") {
        stream.clear();
        stream.seekg(start);
        return;
    }
    label_text_lines_.clear();
    while (stream >> token && token != "</label>") {
        if (token == "<label_item>") {
            item::load(stream);
            stream >> token;
            KELO_ASSERT(token == "</label_item>");
        } else if (token == "<label_info_item>") {
            label_text_line line;
            bool has_width = false;
            stream >> token;
            if (token == "<label_name>") {
                std::string text;
                while (std::getline(stream, text) && text.empty()) {
                }
                if (text != "</label_name>") {
                    line.label_string_ = text;
                    stream >> token;
                    KELO_ASSERT(token == "</label_name>");
                }
                stream >> token;
            }
            if (token == "<label_width>") {
                if (!(stream >> line.label_width_)) {
                    stream.clear();
                    line.label_width_ = 0;
                }
                has_width = true;
                stream >> token;
                KELO_ASSERT(token == "</label_width>");
                stream >> token;
            }
            // A record without its width is measured in the label's font.
            if (!has_width)
                line.label_width_ = text_width(line.label_string_);
            label_text_lines_.push_back(std::move(line));
            KELO_ASSERT(token == "</label_info_item>");
        } else if (token == "<text_mode>") {
            stream >> text_mode_;
            stream >> token;
            KELO_ASSERT(token == "</text_mode>");
        } else if (token == "<editable>") {
            stream >> editable_;
            stream >> token;
            KELO_ASSERT(token == "</editable>");
        }
    }
    KELO_ASSERT(token == "</label>");
}

}  // namespace kelo::wixel
