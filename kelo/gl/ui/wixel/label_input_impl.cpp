// The pointer over a label: placing the markers, words, the search field.
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/system/cursor_ids.h"

#include <algorithm>

namespace kelo::wixel {

namespace {

std::int32_t text_length(const std::string& s)
{
    return static_cast<std::int32_t>(s.size());
}

}  // namespace

// Gives the index of the gap between characters nearest to x. It measures the text before each
// character, so the cost grows with the length of the line.
std::int32_t label::hit_index(std::int32_t line_index, std::int32_t x) const
{
    if (line_index < 0 || static_cast<std::size_t>(line_index) >= label_text_lines_.size())
        return 0;
    const std::string& s = label_text_lines_[static_cast<std::size_t>(line_index)].label_string_;
    const std::int32_t offset = x - line_left(line_index);
    std::int32_t count = 0;
    while (count < text_length(s)) {
        const std::int32_t counted = text_width(s.substr(0, static_cast<std::size_t>(count)));
        const std::int32_t next = text_width(s.substr(static_cast<std::size_t>(count), 1));
        // Past the middle of the next character.
        if (2 * offset < 2 * counted + next)
            break;
        ++count;
    }
    return count;
}

// Sets the markers around the word under x. On a delimiter it takes the word before the run of
// delimiters: in "ab  cd", index 3 goes back to 2 and selects "ab".
void label::select_word(std::int32_t line_index, std::int32_t x)
{
    if (line_index < 0 || static_cast<std::size_t>(line_index) >= label_text_lines_.size())
        return;
    const std::string& s = label_text_lines_[static_cast<std::size_t>(line_index)].label_string_;
    const char delimiter = text_mode_ == 6 ? ':' : ' ';
    const std::int32_t length = text_length(s);
    const std::int32_t c = std::min(hit_index(line_index, x), length);
    std::int32_t begin = 0;
    std::int32_t end = length;
    const auto word_start_before = [&s, delimiter](std::int32_t i) {
        if (i <= 0)
            return 0;
        // The search starts before i, so a delimiter at i itself is not found; the word begins one
        // past the delimiter, or at 0 when there is none.
        const std::size_t found = s.rfind(delimiter, static_cast<std::size_t>(i - 1));
        return found == std::string::npos ? 0 : static_cast<std::int32_t>(found) + 1;
    };
    // The length is tested first, because an index at the end of the line has no character to
    // read. An empty line gets two equal markers.
    if (c >= length || s[static_cast<std::size_t>(c)] != delimiter) {
        begin = word_start_before(c);
        const std::size_t found = s.find(delimiter, static_cast<std::size_t>(c));
        end = found == std::string::npos ? length : static_cast<std::int32_t>(found);
    } else {
        std::int32_t run = c;
        while (run > 0 && s[static_cast<std::size_t>(run - 1)] == delimiter)
            --run;
        begin = word_start_before(run);
        end = run;
    }
    line_index_to_pos(line_index, begin, marker_start_);
    line_index_to_pos(line_index, end, marker_end_);
}

bool label::mouse_event(mouse_state& m)
{
    // The font check also protects the division by line_height() below, which is 0 without a font.
    if (!has_font() || !editable_)
        return false;
    if (!edit_enable_) {
        if (m.state != mouse_state::pressed)
            return false;
        if (skin_type_ == search_field_skin)
            return click_search_field(m);
        set_cursor_shape(cursor_id::text_beam);
        set_edit_enable(true);
        return true;
    }
    const std::int32_t last = std::max(0, static_cast<std::int32_t>(label_text_lines_.size()) - 1);
    const std::int32_t line = std::clamp(m.local_position.y / line_height(), 0, last);
    const std::int32_t x = m.local_position.x;
    switch (m.state) {
    case mouse_state::pressed: {
        if (skin_type_ == search_field_skin)
            click_search_field(m);
        std::int32_t pos = 0;
        // The click above may have emptied the text after line was computed; hit_index gives 0 for
        // a line that no longer exists, and line_index_to_pos keeps the position within the text.
        line_index_to_pos(line, hit_index(line, x), pos);
        marker_start_ = marker_end_ = pos;
        restart_blink();
        // A press on the clear icon has ended editing: no drag selects after it.
        mouse_selecting_ = edit_enable_;
        return true;
    }
    case mouse_state::double_click:
        select_word(line, x);
        return true;
    case mouse_state::released:
    case mouse_state::dragged: {
        // Without a press that began a selection here, a drag or release is left to others.
        if (!mouse_selecting_)
            return false;
        std::int32_t lower = 0;
        std::int32_t upper = label_text_lines_.empty()
                                 ? 0
                                 : text_length(label_text_lines_[static_cast<std::size_t>(line)].label_string_);
        if (text_mode_ == 4 && !label_text_lines_.empty()) {
            // A drag stays inside the number it started in.
            const std::size_t space = label_text_lines_[static_cast<std::size_t>(line)].label_string_.find(' ');
            // In "12 34" the blank is at 2: a drag from position 4 is held between 3 and 5, one
            // from position 1 between 0 and 2.
            if (space != std::string::npos) {
                if (marker_start_ > static_cast<std::int32_t>(space))
                    lower = static_cast<std::int32_t>(space) + 1;
                else
                    upper = static_cast<std::int32_t>(space);
            }
        }
        // Only the end marker follows the pointer. The start marker stays where the press was, so
        // after a drag to the left the end lies before the start.
        line_index_to_pos(line, std::clamp(hit_index(line, x), lower, upper), marker_end_);
        if (m.state == mouse_state::released)
            mouse_selecting_ = false;
        return true;
    }
    default:
        return false;
    }
}

// Gives 1 over the clear icon, 2 over the search icon and 3 elsewhere. With a width of 200 and
// both icons 16 wide, 1 covers x from 161 to 183 and 2 from 182 to 199; where they overlap, the
// clear icon wins as it is tested first.
std::int32_t label::search_field_part_at(std::int32_t x, std::int32_t y) const
{
    const wixel_interface* ui = wixel_interface::current();
    const auto clear_icon = ui ? ui->get_skin_tile_size(clear_icon_skin, 1) : std::nullopt;
    const auto search_icon = ui ? ui->get_skin_tile_size(search_icon_skin, 1) : std::nullopt;
    // Without both icon sizes the whole field acts as text.
    if (!clear_icon || !search_icon)
        return 3;
    const std::int32_t w = size_.width;
    const bool inside_y = 0 < y && y < size_.height;
    if (inside_y && w - 8 - search_icon->width - clear_icon->width < x && x < w - search_icon->width)
        return 1;
    if (inside_y && w - 3 - search_icon->width < x && x < w)
        return 2;
    return 3;
}

bool label::click_search_field(const mouse_state& m)
{
    switch (search_field_part_at(m.local_position.x, m.local_position.y)) {
    case 1:
        clear_text();
        return true;
    case 3:
        set_edit_enable(true);
        return true;
    // A press on the search icon is not handled here, and editing does not start.
    default:
        return false;
    }
}

void label::clear_text()
{
    // Calls layout_label directly, because set_label ignores a new text during editing. The change
    // is announced while the edit state is still as it was; editing ends after that.
    layout_label("");
    throw_value_changed();
    set_edit_enable(false);
}

void label::mouse_on(const point& local)
{
    hover_ = true;
    if (cursor_ != cursor_id::arrow)
        set_cursor_shape(cursor_);
    // Comes after the general cursor so that the part under the pointer decides: a text beam over
    // the text, an arrow over the icons.
    if (skin_type_ == search_field_skin) {
        hovered_part_ = search_field_part_at(local.x, local.y);
        set_cursor_shape(hovered_part_ == 3 ? cursor_id::text_beam : cursor_id::arrow);
    }
}

void label::mouse_out()
{
    hover_ = false;
    if (cursor_ != cursor_id::arrow)
        set_cursor_shape(cursor_id::arrow);
    if (skin_type_ == search_field_skin) {
        hovered_part_ = 0;
        set_cursor_shape(cursor_id::arrow);
    }
}

}  // namespace kelo::wixel
