// Editing a label: edit mode, the checks of each mode, insertion, the keys
// and typed characters, and the text event.
#include "kelo/gl/ui/wixel/label.h"

#include "kelo/clipboard_data.h"
#include "kelo/clipboard_manager.h"
#include "kelo/gl/ui/wixel/wixel_interface.h"
#include "kelo/log_stream.h"
#include "kelo/outside_text.h"
#include "kelo/system/cursor_ids.h"
#include "kelo/system/key_utils.h"

#include <algorithm>
#include <exception>
#include <regex>
#include <sstream>

namespace kelo::wixel {

namespace {

std::int32_t string_length(const std::string& s)
{
    // Marker positions are int32 byte offsets into the text, so sizes are converted here once
    // rather than at each use.
    return static_cast<std::int32_t>(s.size());
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits, colons and points, a sign or separator first, three separators at most.
bool is_time_code_text(const std::string& text)
{
    // An empty text passes, so the user can clear the field completely before typing a new time.
    if (text.empty())
        return true;
    std::int32_t separators = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool separator = c == ':' || c == '.';
        const bool allowed = is_digit(c) || separator || (i == 0 && (c == '+' || c == '-'));
        if (!allowed)
            return false;
        separators += separator ? 1 : 0;
    }
    // Three separators are enough for four fields: "+1:02:03:04" passes, while "1:2:3:4:5" has
    // four and is refused.
    return separators <= 3;
}

// Reads the leading number of one time field. Empty, unreadable or overflowing text gives 0, and a
// negative number is raised to 0, so parse_time_code can cast the result to unsigned without
// wrapping.
std::int64_t read_field(const std::string& field)
{
    std::istringstream stream(field);
    std::int64_t value = 0;
    if (!(stream >> value))
        return 0;
    return std::max<std::int64_t>(0, value);
}

}  // namespace

std::int32_t count_char(const std::string& text, char c)
{
    return static_cast<std::int32_t>(std::count(text.begin(), text.end(), c));
}

// Accepts one number, or two numbers parted by a single space. A lone number has to pass because
// insert checks the text after every change, also before the second number has been typed.
bool is_number_pair(const std::string& text)
{
    const std::int32_t spaces = count_char(text, ' ');
    if (spaces > 1)
        return false;
    if (spaces == 0)
        return is_number(text);
    const std::size_t space = text.find(' ');
    return is_number(text.substr(0, space)) && is_number(text.substr(space + 1));
}

// An empty pattern means no restriction. Otherwise the whole text must match, not just a part of
// it. std::regex throws on a malformed pattern, so a caller has to be ready to catch, as insert
// does.
bool validate_regex(const std::string& text, const std::string& pattern)
{
    if (pattern.empty())
        return true;
    const std::regex expression(pattern, std::regex::ECMAScript);
    return std::regex_match(text, expression);
}

// Reads a time into value, which is both input and output: with a leading sign the parsed time is
// added to or subtracted from what value already holds, without one it replaces it. Only an empty
// text returns false and leaves value alone; fields that cannot be read count as 0.
bool parse_time_code(const std::string& text, kelo::time& value)
{
    if (text.empty())
        return false;
    std::string rest = text;
    const char sign = rest[0] == '+' || rest[0] == '-' ? rest[0] : 0;
    if (sign)
        rest.erase(0, 1);
    // Frames, seconds, minutes, hours: read from the right.
    std::int64_t fields[4] = {0, 0, 0, 0};
    // With a colon present, each pass takes what follows the last colon and cuts it off. "1:02:03"
    // gives fields 3, 2, 1 and 0, that is 1 minute, 2 seconds, 3 frames. Whatever is left after
    // four fields is ignored.
    if (rest.find(':') != std::string::npos) {
        for (std::int32_t k = 0; k < 4; ++k) {
            const std::size_t colon = rest.rfind(':');
            if (colon == std::string::npos) {
                fields[k] = read_field(rest);
                break;
            }
            fields[k] = read_field(rest.substr(colon + 1));
            rest.erase(colon);
        }
    } else {
        // Without colons the digits are taken in pairs from the right: "12345" splits into 45
        // frames, 23 seconds and 1 minute. The count is capped at what remains, so a short text
        // yields empty parts, which read_field turns into 0. The hours get all that is left.
        const auto take = [&rest](std::size_t count) {
            const std::size_t n = std::min(count, rest.size());
            std::string part = rest.substr(rest.size() - n);
            rest.erase(rest.size() - n);
            return part;
        };
        fields[0] = read_field(take(2));
        fields[1] = read_field(take(2));
        fields[2] = read_field(take(2));
        fields[3] = read_field(rest);
    }
    const kelo::time parsed(static_cast<std::uint64_t>(fields[3]), static_cast<std::uint64_t>(fields[2]),
                            static_cast<std::uint64_t>(fields[1]), static_cast<std::uint64_t>(fields[0]));
    if (sign == '+')
        value += parsed;
    else if (sign == '-')
        value -= parsed;
    else
        value = parsed;
    return true;
}

void label::set_editable(bool editable)
{
    const bool changed = editable != editable_;
    editable_ = editable;
    cursor_ = editable ? cursor_id::text_beam : cursor_id::arrow;
    // Text beyond ASCII is read another way now (shown_text): measured again.
    const bool beyond_ascii =
        std::any_of(label_.begin(), label_.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // While an edit is open the layout is left alone here; set_edit_enable(false) lays the text
    // out again when the edit ends.
    if (changed && beyond_ascii && !edit_enable_)
        layout_label(label_);
}

// Clamps both markers into the text but keeps their order: start may lie behind end. The start is
// the fixed side of a selection and the end the side that normally moves, so code that needs a
// range takes the minimum and maximum itself.
void label::set_markers(std::int32_t start, std::int32_t end)
{
    const std::int32_t n = string_length(label_);
    marker_start_ = std::clamp(start, 0, n);
    marker_end_ = std::clamp(end, 0, n);
}

// Opens or closes an edit. Opening stores the current text for a later cancel and selects it;
// closing settles the text, lays it out and throws the value change. Asking for the state already
// in force does nothing, so one edit is not reported twice on closing.
void label::set_edit_enable(bool on)
{
    if (edit_enable_ == on)
        return;
    text_scroll_ = 0;
    if (on) {
        // Lines read from a file need not match the text: the markers walk both.
        ensure_layout();
        edit_enable_ = true;
        // Typed characters are refused until key_event has seen a key during this edit, so a
        // character still on its way when the edit opens does not replace the selected text.
        ignore_char_ = true;
        previous_label_ = label_;
        restart_blink();
        marker_start_ = 0;
        marker_end_ = string_length(label_);
        // With two numbers only the first starts out selected: "10 20" gets markers 0 and 2.
        if (text_mode_ == 4) {
            const std::size_t space = label_.find(' ');
            if (space != std::string::npos)
                marker_end_ = static_cast<std::int32_t>(space);
        }
        mouse_selecting_ = false;
        return;
    }
    edit_enable_ = false;
    mouse_selecting_ = false;
    // A signed entry is relative to the time before the edit: after "00:00:10:00", typing "+5:00"
    // adds five seconds. The old text must therefore be parsed into value first, with a zero time
    // as the base if it was empty. An empty new text fails to parse and stays as it is.
    if (text_mode_ == 6) {
        kelo::time value;
        if (!parse_time_code(previous_label_, value))
            value = kelo::time();
        if (parse_time_code(label_, value))
            label_ = value.to_string();
    }
    layout_label(label_);
    set_cursor_shape(cursor_id::arrow);
    // Thrown last, when edit_enable_ is already false and the text is final, so a handler that
    // closes the edit again returns at once.
    throw_value_changed();
}

void label::throw_value_changed()
{
    throw_event(value_changed_event());
}

// s_value carries the present text and s_data the text stored when the edit was opened, so a
// receiver can compare the two.
event label::value_changed_event() const
{
    event e;
    e.type = static_cast<std::uint32_t>(type());
    e.event_type = 7;
    e.id = id_;
    e.s_value = label_;
    e.s_data = previous_label_;
    return e;
}

// Replaces the selection with text, or inserts at the marker if nothing is selected. The change is
// built in a copy and checked as a whole, so a refused input leaves label, selection and blink
// untouched. In "12 34" with markers 3 and 5, inserting "7" gives "12 7" and puts both markers at
// 4.
void label::insert(const std::string& text)
{
    if (text.empty())
        return;
    const std::int32_t n = string_length(label_);
    const std::int32_t a = std::clamp(marker_start_, 0, n);
    const std::int32_t b = std::clamp(marker_end_, 0, n);
    const std::int32_t p = std::min(a, b);
    std::string result = label_;
    result.erase(static_cast<std::size_t>(p), static_cast<std::size_t>(std::abs(a - b)));
    std::string converted = text;
    const auto convert = [&converted](char from, char to) { std::replace(converted.begin(), converted.end(), from, to); };
    bool accepted = true;
    // Adapts the input to the mode before the check: line breaks become spaces in modes 0, 1 and
    // 7, commas become points in the number modes, and points become colons in mode 6, where
    // parse_time_code splits on colons only. A mode not listed takes no input.
    switch (text_mode_) {
    case 0:
    case 1:
    case 7:
        convert('\n', ' ');
        break;
    case 2:
    case 8:
        break;
    case 3:
    case 4:
    case 5:
        convert(',', '.');
        break;
    case 6:
        convert('.', ':');
        break;
    default:
        return;
    }
    result.insert(static_cast<std::size_t>(p), converted);
    // The check sees the complete text after each insertion, so a pattern in mode 7 must also
    // accept the steps on the way: "[0-9]{3}" would refuse the first digit typed into an empty
    // label.
    switch (text_mode_) {
    case 3:
        accepted = is_number(result);
        break;
    case 4:
        accepted = is_number_pair(result);
        break;
    case 6:
        accepted = is_time_code_text(result);
        break;
    case 7:
        // A bad pattern refuses the input; it must not leave the frame loop.
        try {
            accepted = validate_regex(result, validation_regex_);
        } catch (const std::exception& error) {
            ERROR << "Exception in validate_regex() - " << exception_text(error);
            accepted = false;
        }
        break;
    default:
        break;
    }
    if (!accepted)
        return;
    layout_label(result);
    marker_start_ = marker_end_ = p + string_length(converted);
    restart_blink();
    // Mode 1 reports every accepted change at once; the other modes report when the edit closes.
    if (text_mode_ == 1)
        throw_value_changed();
}

// Cuts the bytes from from up to, but not including, to. The end is clamped to be no lower than
// the start, so a reversed range removes nothing. Both markers are put at the cut before the
// layout runs, where they are valid for the shorter text too.
void label::remove_range(std::int32_t from, std::int32_t to)
{
    const std::int32_t n = string_length(label_);
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    std::string result = label_;
    result.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    marker_start_ = marker_end_ = from;
    layout_label(result);
}

// Removal does not pass through insert, so the immediate report of mode 1 has to be made here,
// after remove_range.
void label::after_removal()
{
    if (text_mode_ == 1)
        throw_value_changed();
}

// Takes one typed character. True means it is used up, even if nothing was inserted; false leaves
// it to the caller, when no edit is open or no key has been seen yet.
bool label::treat_char(char c)
{
    if (!editable_ || !edit_enable_ || ignore_char_)
        return false;
    if (mouse_selecting_)
        return true;
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state keys = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    // Ctrl or Alt alone marks a shortcut, not text. Both together pass, because AltGr is reported
    // as Ctrl+Alt on some systems and is needed to type certain characters.
    if (keys.ctrl != keys.alt)
        return true;
    // Control characters are swallowed; handle_key does the work of such keys. Without the
    // unsigned cast, bytes from 0x80 up would be negative where char is signed and would be
    // dropped as well.
    if (static_cast<unsigned char>(c) < 32)
        return true;
    insert(std::string(1, c));
    return true;
}

void label::process_event(const event& e)
{
    // The same event type and text field that value_changed_event fills are read here, so a value
    // change thrown under this label's id sets its text.
    if (e.event_type == 7 && e.id == id_)
        set_label(e.s_value);
}

void label::focus_out(item* new_focus)
{
    // Whether a menu or a box only borrows the focus is the interface's to
    // say: the edit then waits for it to come back, and the label is told
    // again once it will not.
    wixel_interface* ui = wixel_interface::current();
    if (new_focus != this && !(ui && ui->lends_focus(this, new_focus)))
        set_edit_enable(false);
    item::focus_out(new_focus);
}

// The base class gets the key first, and a key it takes is not handled again. During an edit the
// result tells the caller whether the key is spent, which includes keys that will arrive as text
// through treat_char.
bool label::key_event(std::int32_t key, const std::int32_t& key_state)
{
    const bool taken = item::key_event(key, key_state);
    if (!editable_ || !edit_enable_)
        return taken;
    if (mouse_selecting_ || taken)
        return true;
    ignore_char_ = false;
    const std::uint64_t remembered = blink_start_ms_;
    restart_blink();
    if (key_state != 1 && key_state != 2)
        return true;
    // The text may have been replaced since the last key. handle_key uses the markers as offsets
    // for cutting and copying, so they are brought back into range first.
    set_markers(marker_start_, marker_end_);
    wixel_interface* ui = wixel_interface::current();
    const key_modifiers_state keys = ui ? ui->platform().modifier_keys() : key_modifiers_state{};
    if (handle_key(key, keys))
        return true;
    // The key did nothing here, so the blink goes on from where it was. The key still counts as
    // taken if it translates to text.
    blink_start_ms_ = remembered;
    return !key_utils::translate(key, keys).empty();
}

void label::restart_blink()
{
    wixel_interface* ui = wixel_interface::current();
    blink_start_ms_ = ui ? ui->platform().now_ms() : 0;
}

std::uint64_t label::blink_elapsed_ms()
{
    wixel_interface* ui = wixel_interface::current();
    // Without an interface the start time stands in for the clock, and the elapsed time is 0.
    const std::uint64_t now = ui ? ui->platform().now_ms() : blink_start_ms_;
    // A clock that went back starts the blink again.
    if (now < blink_start_ms_)
        blink_start_ms_ = now;
    return now - blink_start_ms_;
}

std::int32_t label::first_line_end() const
{
    return label_text_lines_.empty() ? 0 : string_length(label_text_lines_.front().label_string_);
}

std::int32_t label::move_back(std::int32_t pos, bool ctrl) const
{
    std::int32_t line = 0;
    std::int32_t index = 0;
    pos_to_line_index(pos, line, index);
    if (label_text_lines_.empty())
        return pos;
    // At the start of a line a plain step goes to the end of the line before; at the very first
    // position it stays.
    if (!ctrl) {
        if (index > 0)
            --index;
        else if (line > 0)
            index = string_length(label_text_lines_[static_cast<std::size_t>(--line)].label_string_);
    } else if (index > 0) {
        const std::string& s = label_text_lines_[static_cast<std::size_t>(line)].label_string_;
        // Goes to just behind the previous separator, or onto it if already there: in "ab cd" the
        // positions run 5, 3, 2, 0. The search starts at index - 1, which the test for index > 0
        // keeps from going negative. A ctrl step stays within its line.
        const std::size_t found = s.rfind(text_mode_ == 6 ? ':' : ' ', static_cast<std::size_t>(index - 1));
        std::int32_t t = found == std::string::npos ? 0 : static_cast<std::int32_t>(found) + 1;
        if (t == index)
            --t;
        index = std::max(0, t);
    }
    std::int32_t result = 0;
    line_index_to_pos(line, index, result);
    return result;
}

std::int32_t label::move_forward(std::int32_t pos, bool ctrl) const
{
    std::int32_t line = 0;
    std::int32_t index = 0;
    pos_to_line_index(pos, line, index);
    if (label_text_lines_.empty())
        return pos;
    const std::string& s = label_text_lines_[static_cast<std::size_t>(line)].label_string_;
    const std::int32_t length = string_length(s);
    if (!ctrl) {
        if (index + 1 <= length)
            ++index;
        else if (static_cast<std::size_t>(line) + 1 < label_text_lines_.size()) {
            ++line;
            index = 0;
        } else
            index = length;
    } else {
        // Mirrors move_back: stops before the next separator, then behind it, so "ab cd" gives 0,
        // 2, 3, 5. Without another separator it goes to the end of the line.
        const std::size_t found = s.find(text_mode_ == 6 ? ':' : ' ', static_cast<std::size_t>(index));
        std::int32_t p = found == std::string::npos ? length : static_cast<std::int32_t>(found);
        if (found != std::string::npos && p == index)
            ++p;
        index = std::min(p, length);
    }
    std::int32_t result = 0;
    line_index_to_pos(line, index, result);
    return result;
}

// Selects the next or previous field between colons and wraps round at the ends. k counts the
// colons before marker_start_ and so is the number of the current field. In "01:02:03:04" with the
// start at 6, k is 2: forward selects 9 to 11, backward 3 to 5.
void label::tab_fields(bool backward)
{
    std::vector<std::int32_t> colons;
    for (std::size_t i = 0; i < label_.size(); ++i)
        if (label_[i] == ':')
            colons.push_back(static_cast<std::int32_t>(i));
    const auto n = static_cast<std::int32_t>(colons.size());
    const auto k = static_cast<std::int32_t>(
        std::count_if(colons.begin(), colons.end(), [this](std::int32_t c) { return c < marker_start_; }));
    const auto at = [&colons](std::int32_t i) { return colons[static_cast<std::size_t>(i)]; };
    if (!backward) {
        if (k < n)
            set_markers(at(k) + 1, k + 1 < n ? at(k + 1) : first_line_end());
        else
            set_markers(0, n > 0 ? at(0) : first_line_end());
    } else if (k == 0) {
        set_markers(n > 0 ? at(n - 1) + 1 : 0, first_line_end());
    } else if (k == 1) {
        set_markers(0, at(0));
    } else {
        set_markers(at(k - 2) + 1, at(k - 1));
    }
}

// Carries out one key of an open edit and returns true if it was used. key_event has clamped the
// markers beforehand. False lets key_event restore the blink and decide whether the key stands for
// text.
bool label::handle_key(std::int32_t key, const key_modifiers_state& keys)
{
    const bool ctrl_only = keys.ctrl && !keys.shift && !keys.alt;
    const bool selection = marker_start_ != marker_end_;
    const std::int32_t low = std::min(marker_start_, marker_end_);
    const std::int32_t high = std::max(marker_start_, marker_end_);
    const std::int32_t length = string_length(label_);
    const std::size_t first_space = label_.find(' ');
    const auto is_first_space = [first_space](std::int32_t i) {
        return first_space != std::string::npos && static_cast<std::size_t>(i) == first_space;
    };
    switch (key) {
    case 27:
        // Cancels the edit by putting the stored text back before closing. set_edit_enable(false)
        // still lays it out and throws a value change, now with the restored text.
        label_ = previous_label_;
        ++label_revision_;
        displayed_label_ = previous_label_;
        previous_label_.clear();
        set_edit_enable(false);
        return true;
    case 13:
        if (keys.ctrl && modes_with_paragraphs())
            insert("\n");
        else
            set_edit_enable(false);
        return true;
    case 65:
        if (ctrl_only)
            set_markers(0, length);
        // Without ctrl alone the key is reported as unused, so the plain letter can still reach
        // treat_char.
        return ctrl_only;
    case 67:
        if (ctrl_only && selection)
            clipboard_manager::instance()->set_data(
                clipboard_data::from_text(label_.substr(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low))));
        return ctrl_only;
    case 86:
        if (ctrl_only) {
            const clipboard_data& data = clipboard_manager::instance()->get_data();
            if (data.type == clipboard_data::text_type) {
                const std::string text = data.get_text();
                if (!text.empty())
                    insert(text);
            }
        }
        return ctrl_only;
    case 46:
        if (selection) {
            remove_range(low, high);
            after_removal();
        } else if (marker_end_ < length && !(text_mode_ == 4 && is_first_space(marker_end_))) {
            remove_range(marker_end_, marker_end_ + 1);
            after_removal();
        }
        return true;
    case 8:
        if (selection) {
            remove_range(low, high);
            after_removal();
        } else if (marker_end_ > 0 && keys.ctrl && text_mode_ != 4) {
            const std::size_t cut = label_.find_last_of("\\/:,.; \t");
            remove_range(cut == std::string::npos ? 0 : static_cast<std::int32_t>(cut), length);
            after_removal();
        } else if (marker_end_ > 0 && !(text_mode_ == 4 && is_first_space(marker_end_ - 1))) {
            remove_range(marker_end_ - 1, marker_end_);
            after_removal();
        }
        return true;
    case 9:
        // Switches between the two numbers: in "10 20" a start at 0 selects 3 to 5, and a start at
        // 3 selects 0 to 2.
        if (text_mode_ == 4) {
            if (first_space == std::string::npos)
                set_markers(0, first_line_end());
            else if (marker_start_ <= static_cast<std::int32_t>(first_space))
                set_markers(static_cast<std::int32_t>(first_space) + 1, first_line_end());
            else
                set_markers(0, static_cast<std::int32_t>(first_space));
        } else if (text_mode_ == 6) {
            tab_fields(keys.shift);
        }
        return true;
    case 32:
        // Jumps from the first number to the second. If a space is then typed over that selection,
        // "10 20" would become "10" with two spaces, which is_number_pair refuses, so the text is
        // kept.
        if (text_mode_ == 4 && first_space != std::string::npos &&
            marker_start_ <= static_cast<std::int32_t>(first_space))
            set_markers(static_cast<std::int32_t>(first_space) + 1, first_line_end());
        return true;
    case 36:  // Home
    case 35:  // End
    {
        const std::int32_t target = key == 36 ? 0 : length;
        if (!selection) {
            // Already at the target with nothing selected, the key is returned unused.
            if (marker_end_ == target)
                return false;
            marker_end_ = target;
            if (!keys.shift)
                marker_start_ = target;
        } else if (!keys.shift) {
            marker_start_ = marker_end_ = target;
        } else {
            // The lower marker goes to the start, the higher to the end.
            std::int32_t& moving = (marker_start_ < marker_end_) == (key == 36) ? marker_start_ : marker_end_;
            moving = target;
        }
        return true;
    }
    case 38:  // Up
    case 40:  // Down
    {
        const bool up = key == 38;
        if (!selection) {
            const std::int32_t target = up ? 0 : length;
            if (marker_end_ == target)
                return false;
            marker_end_ = target;
            if (!keys.shift)
                marker_start_ = target;
        } else if (!keys.shift) {
            marker_start_ = marker_end_ = up ? low : high;
        } else {
            std::int32_t line = 0;
            std::int32_t index = 0;
            pos_to_line_index(marker_end_, line, index);
            const std::int32_t last = std::max(0, static_cast<std::int32_t>(label_text_lines_.size()) - 1);
            // Moves the end marker one line while keeping its column, cut to the length of a
            // shorter line. The clamp holds it on the first or last line, and last is 0 when there
            // are no lines.
            line = std::clamp(line + (up ? -1 : 1), 0, last);
            if (!label_text_lines_.empty())
                index = std::min(index, string_length(label_text_lines_[static_cast<std::size_t>(line)].label_string_));
            line_index_to_pos(line, index, marker_end_);
        }
        return true;
    }
    case 37:  // Left
    case 39:  // Right
        // Without shift a selection collapses to its left or right edge and the marker takes no
        // further step. With shift only marker_end_ moves, so marker_start_ stays as the anchor.
        if (selection && !keys.shift) {
            marker_start_ = marker_end_ = key == 37 ? low : high;
        } else {
            marker_end_ = key == 37 ? move_back(marker_end_, keys.ctrl) : move_forward(marker_end_, keys.ctrl);
            if (!keys.shift)
                marker_start_ = marker_end_;
        }
        return true;
    default:
        return false;
    }
}

}  // namespace kelo::wixel
