// The label's block of a layout file.
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/gl/ui/wixel/layout_file.h"

#include <istream>
#include <ostream>

namespace kelo::wixel {

// Saves and loads a label as a block that wraps the item block and adds the editing switch, the
// laid-out lines and the text mode. Each line is a record of its characters and its width, so
// loading restores the layout without wrapping the text again. load picks the entries by their
// words and leaves the records to load_text_line.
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
    using namespace layout_file;
    if (!open_block(stream, "<label>"))
        return;
    // Cleared only once the block is open, so a missing opening word keeps the present lines. The
    // records are appended one by one and would otherwise follow the old ones.
    label_text_lines_.clear();
    read_block(stream, "<label>", [&](const std::string& token) {
        if (token == "<label_item>") {
            item::load(stream);
            expect(stream, "</label_item>");
        } else if (token == "<label_info_item>") {
            load_text_line(stream);
        } else if (token == "<text_mode>") {
            read_value(stream, token, text_mode_);
        } else if (token == "<editable>") {
            read_value(stream, token, editable_);
        }
    });
}

// Reads name and width as optional parts: token always holds the next unread word, and each part
// that is present moves it on.
void label::load_text_line(std::istream& stream)
{
    using namespace layout_file;
    label_text_line line;
    bool has_width = false;
    std::string token;
    stream >> token;
    if (token == "<label_name>") {
        std::string text;
        bool got = false;
        // The rest of the opening word's line reads as an empty line, so empty lines are skipped.
        // For an empty text, the first line that is not empty is the closing word itself; it is
        // then already consumed and must not be expected again.
        while ((got = read_line(stream, text)) && text.empty()) {
        }
        if (!got) {
            stop(stream, token);
            return;
        }
        if (text != "</label_name>") {
            line.label_string_ = text;
            expect(stream, "</label_name>");
        }
        stream >> token;
    }
    if (token == "<label_width>") {
        if (stream >> line.label_width_) {
            line.label_width_ = clamped(line.label_width_, lengths);
        } else if (!stream.eof()) {
            // An unreadable width counts 0.
            stream.clear();
            line.label_width_ = 0;
        } else {
            stop(stream, token);
            return;
        }
        has_width = true;
        expect(stream, "</label_width>");
        stream >> token;
    }
    if (!stream) {
        stop(stream, "<label_info_item>");
        return;
    }
    // A record without its width is measured in the label's font.
    if (!has_width)
        line.label_width_ = text_width(line.label_string_);
    // Stored before the closing word is checked, so the line is kept whatever that word turns out
    // to be.
    label_text_lines_.push_back(std::move(line));
    check_closing(token, "</label_info_item>");
}

}  // namespace kelo::wixel
